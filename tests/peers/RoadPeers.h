#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "engine/codec/JsonReader.h"
#include "peers/RoadServer.h"
#include "support/TestHttpServer.h"

namespace peers {

// Every peer of the whole road on 127.0.0.1: the update server (resource version 5 with two
// changed files) and the account service on one HTTP peer serving a folder, and the game
// server behind the loopback gateway.
class RoadPeers {
  public:
    using Files = std::map<std::string, std::string>;

    // The update server's files are written under folder; its version names the game module
    // of the package the client runs on.
    RoadPeers(const std::filesystem::path& folder, const std::filesystem::path& package);

    bool ok() const { return road_.gateway().ok() && http_.port() > 0; }
    testsupport::TestHttpServer& http() { return http_; }
    RoadServer& road() { return road_; }
    // "http://127.0.0.1:port", the update server and the account service alike.
    std::string address() const;
    // The client's launch configuration naming these peers.
    std::string launchConfig() const;

    static const Files& changedFiles();
    // The update server's side under root: the channel's path file, the version and the list of
    // the files, which are written beside it.
    static void writeUpdate(const std::filesystem::path& root, const std::filesystem::path& package,
                            const Files& files);
    // The account service's server list with the one loopback gateway.
    static engine::Json serverList(int gatewayPort);
    // The sample edition at resource version 1 with the given update server; further lines are
    // appended as they are.
    static std::string launchConfig(const std::string& updateServer, const std::string& extraLines);

  private:
    testsupport::TestHttpServer http_;
    RoadServer road_;
};

}  // namespace peers
