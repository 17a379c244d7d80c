#pragma once

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace testsupport {

// An HTTP server on 127.0.0.1 with an ephemeral port. GET serves files of a folder (with byte
// ranges); a path can be given a behaviour (delay, status, short body, stall, ranges ignored or
// misplaced) or a fixed reply; every request is recorded.
class TestHttpServer {
  public:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    struct Behaviour {
        int delayMs = 0;
        // Answer this status with an empty body instead of serving (404, 500...).
        int status = 0;
        // Announce the full length but close the connection after this many body bytes.
        std::optional<std::size_t> cutAfter;
        // Announce the full length, send this many body bytes, then nothing until the server stops.
        std::optional<std::size_t> stallAfter;
        // Answer 200 with the whole file even when a range was asked for.
        bool ignoreRange = false;
        // Answer a range with 206 from the file's first byte, whatever start was asked for.
        bool rangeFromStart = false;
        // Send the whole file chunked, announcing no length.
        bool noLength = false;

        static Behaviour delay(int ms) {
            return make([&](Behaviour& b) { b.delayMs = ms; });
        }
        static Behaviour fail(int status) {
            return make([&](Behaviour& b) { b.status = status; });
        }
        static Behaviour cutAt(std::size_t bytes) {
            return make([&](Behaviour& b) { b.cutAfter = bytes; });
        }
        static Behaviour stallAt(std::size_t bytes) {
            return make([&](Behaviour& b) { b.stallAfter = bytes; });
        }
        static Behaviour rangeAtStart() {
            return make([](Behaviour& b) { b.rangeFromStart = true; });
        }
        static Behaviour wholeFile() {
            return make([](Behaviour& b) { b.ignoreRange = true; });
        }
        static Behaviour chunked() {
            return make([](Behaviour& b) { b.noLength = true; });
        }

      private:
        template <typename Fn>
        static Behaviour make(Fn set) {
            Behaviour b;
            set(b);
            return b;
        }
    };

    struct Recorded {
        std::string method;
        std::string path;
        std::string query;
        Fields queryFields;
        // Fields of a form-encoded body, in the order sent.
        Fields formFields;
        std::string body;
        std::string contentType;
        std::string range;
    };

    explicit TestHttpServer(std::filesystem::path root = {});
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:port/"
    std::string baseUrl() const;
    std::string url(const std::string& path) const { return baseUrl() + path; }

    void setBehaviour(const std::string& path, Behaviour behaviour);
    // A fixed reply for any method on the path.
    void setReply(const std::string& path, std::string body, int status = 200);
    std::vector<Recorded> requests() const;
    void clearRequests();

    static Fields parseFields(const std::string& encoded);

  private:
    void handle(const httplib::Request& request, httplib::Response& response);
    void serveFile(const httplib::Request& request, httplib::Response& response,
                   const Behaviour& behaviour);
    void waitForStop();

    std::filesystem::path root_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex lock_;
    std::map<std::string, Behaviour> behaviours_;
    std::map<std::string, std::pair<int, std::string>> replies_;
    std::vector<Recorded> recorded_;
    // Set as the server stops: releases the answers that stall.
    bool stopping_ = false;
    std::condition_variable stopped_;
};

}  // namespace testsupport
