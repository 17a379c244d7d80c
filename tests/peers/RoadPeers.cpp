/*
 * Prepares what a client meets on its way to the gateway: update files written under the folder
 * given to http_, and fixed HTTP replies, among them a server list with the port of road_. The
 * launch configuration points at the address of http_, and the server list served there leads on
 * to the gateway. The constructor does all of this, so files and replies are in place once the
 * object exists.
 */
#include "peers/RoadPeers.h"

#include "engine/codec/Md5.h"
#include "engine/codec/Zlib.h"
#include "engine/storage/FileSystem.h"

namespace peers {

namespace {

void write(const std::filesystem::path& path, std::string_view text) {
    // Callers name nested paths in a folder that may still be empty, so the missing levels are
    // made first.
    std::filesystem::create_directories(path.parent_path());
    engine::FileSystem::writeAllText(path, text);
}

void write(const std::filesystem::path& path, engine::ByteView bytes) {
    std::filesystem::create_directories(path.parent_path());
    engine::FileSystem::writeAllBytes(path, bytes);
}

}  // namespace

RoadPeers::RoadPeers(const std::filesystem::path& folder, const std::filesystem::path& package)
    : http_(folder) {
    writeUpdate(folder, package, changedFiles());
    // The port is copied into the reply here, so road_ must have its final port by now.
    http_.setReply("/api/server/_list", serverList(road_.port()).dump());
    // No notice to show; the regulatory plate under the login scene carries the edition's text.
    http_.setReply("/api/notice/_login", R"({"display": "0"})");
    http_.setReply("/api/apicopyright/_info", "Sample edition, approval 0001");
    // Editions with a channel SDK verify their account here; the sample edition has none.
    http_.setReply("/api/Login/default", R"({"error_code": 0, "uid": "p03", "token": "t03"})");
}

std::string RoadPeers::address() const {
    std::string base = http_.baseUrl();
    // The last character is cut off unseen, so the base URL must not be empty and must end in one
    // that can be spared.
    base.pop_back();
    return base;
}

std::string RoadPeers::launchConfig() const {
    return launchConfig(address(), "api_ip," + address() + "\n");
}

const RoadPeers::Files& RoadPeers::changedFiles() {
    // Built once, on the first call, so the returned reference stays valid for later callers.
    static const Files files = {{"f1.txt", "first changed file"},
                                {"f2.txt", "second changed file"}};
    return files;
}

void RoadPeers::writeUpdate(const std::filesystem::path& root, const std::filesystem::path& package,
                            const Files& files) {
    write(root / "MMOResources/Android/res_path.txt", "sample,ch1,1\n");
    auto module = engine::FileSystem::readAllText(package / "version").value_or("");
    // Drops the first line, which the version written below replaces: "a\nb" leaves "b". Without a
    // line break find gives npos, and npos + 1 wraps to 0, so the whole text is kept; a missing
    // file gives an empty text.
    std::string moduleLine = module.substr(module.find('\n') + 1);
    const std::filesystem::path resources = root / "ch1/MMOResources/Android";
    write(resources / "version.bytes", "1.0.1.5\n" + moduleLine);
    std::string list = "5\n";
    for (const auto& [name, content] : files) {
        write(resources / name, content);
        // Each line holds the name, the MD5 of the content and its size in bytes, so a name must
        // not contain a comma. The line for f1.txt ends in 18. The hash is taken from the very
        // bytes written above; only the list itself is deflated.
        list += name + "," + engine::Md5::hex(engine::asBytes(content)) + "," +
                std::to_string(content.size()) + "\n";
    }
    write(root / "ch1/MMOResources/Android_All/update_config_5.bytes",
          *engine::Zlib::deflate(engine::asBytes(list)));
}

engine::Json RoadPeers::serverList(int gatewayPort) {
    engine::Json gate = {{"server_id", 1},
                         {"name", "Loopback"},
                         {"zone", 1},
                         {"flag", 0},
                         {"status", 1},
                         {"server_addr", "127.0.0.1"},
                         {"server_port", gatewayPort},
                         {"domain", ""},
                         {"max_online", 0},
                         {"online", 0},
                         {"sign", "sg1"}};
    // The ids must agree: the gate's zone is the zoneId listed here, and default_server is its
    // server_id, all of them 1.
    return {{"zone", engine::Json::array({{{"zoneId", 1}, {"zoneName", "Z1"}}})},
            {"server", engine::Json::array({gate})},
            {"lastLogin", engine::Json::array()},
            {"default_server", 1}};
}

std::string RoadPeers::launchConfig(const std::string& updateServer,
                                    const std::string& extraLines) {
    // extraLines is appended as it stands, so it has to bring its own line ends, as the api_ip
    // line does.
    return "platform,sample\nlang,en\nmarket,sample\nresversion,1\nupdateserver," + updateServer +
           "\n" + extraLines;
}

}  // namespace peers
