/*
 * Runs an HTTP server on a loopback port in its own thread, for tests of code that talks to a
 * server. A GET or POST is first recorded, then answered with a forced status, a set reply or a
 * file under the root folder, in that order of preference; files can also be cut short, stalled or
 * sent without a length. Test and server threads share the settings, the records and the stop flag
 * under one lock.
 */
#include "support/TestHttpServer.h"

#include <httplib.h>

#include <chrono>
#include <stdexcept>

#include "engine/codec/UrlCodec.h"
#include "engine/core/Log.h"
#include "engine/storage/FileSystem.h"
#include "engine/storage/PathValidator.h"

namespace testsupport {

TestHttpServer::TestHttpServer(std::filesystem::path root)
    : root_(std::move(root)), server_(std::make_unique<httplib::Server>()) {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        handle(req, res);
    };
    server_->Get(".*", handler);
    server_->Post(".*", handler);
    // Binding happens before the thread starts, so the port is known once the constructor returns
    // and a failure can be thrown to the test.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("test server cannot bind");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestHttpServer::~TestHttpServer() {
    {
        std::lock_guard lock(lock_);
        // Set and announced before the server is stopped: a stalled answer sleeps in
        // waitForStop(), and joining would otherwise wait for it to time out.
        stopping_ = true;
    }
    stopped_.notify_all();
    server_->stop();
    thread_.join();
    // Lines the server thread logged (refused names) reach the listeners of this test only.
    engine::Log::deliverPending();
}

std::string TestHttpServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

// Paths start with '/' and carry no query, as they are looked up by the request's path. A setting
// stays in force for later requests until it is replaced.
void TestHttpServer::setBehaviour(const std::string& path, Behaviour behaviour) {
    std::lock_guard lock(lock_);
    behaviours_[path] = behaviour;
}

void TestHttpServer::setReply(const std::string& path, std::string body, int status) {
    std::lock_guard lock(lock_);
    replies_[path] = {status, std::move(body)};
}

// Returns a copy, since server threads may add records while the test reads.
std::vector<TestHttpServer::Recorded> TestHttpServer::requests() const {
    std::lock_guard lock(lock_);
    return recorded_;
}

void TestHttpServer::clearRequests() {
    std::lock_guard lock(lock_);
    recorded_.clear();
}

void TestHttpServer::waitForStop() {
    std::unique_lock lock(lock_);
    // The time limit keeps a server thread from sleeping forever. Once stopping_ is set, later
    // calls return at once.
    stopped_.wait_for(lock, std::chrono::seconds(30), [this] { return stopping_; });
}

// Splits before decoding, so an encoded '&' or '=' stays inside its value. "a=1&b&c=x=y" gives (a,
// 1), (b, empty) and (c, x=y). Order and duplicates are kept, and a trailing '&' adds nothing.
TestHttpServer::Fields TestHttpServer::parseFields(const std::string& encoded) {
    Fields fields;
    std::size_t start = 0;
    while (start < encoded.size()) {
        auto end = encoded.find('&', start);
        if (end == std::string::npos) end = encoded.size();
        auto pair = encoded.substr(start, end - start);
        auto eq = pair.find('=');
        auto name = pair.substr(0, eq);
        auto value = eq == std::string::npos ? std::string() : pair.substr(eq + 1);
        fields.emplace_back(engine::UrlCodec::decode(name), engine::UrlCodec::decode(value));
        start = end + 1;
    }
    return fields;
}

void TestHttpServer::handle(const httplib::Request& req, httplib::Response& res) {
    Recorded record;
    record.method = req.method;
    record.path = req.path;
    // Taken from the raw target, so `query` keeps its percent encoding while `queryFields` holds
    // decoded text.
    auto mark = req.target.find('?');
    if (mark != std::string::npos) record.query = req.target.substr(mark + 1);
    record.queryFields = parseFields(record.query);
    record.body = req.body;
    record.contentType = req.get_header_value("Content-Type");
    record.range = req.get_header_value("Range");
    // Compared by prefix, as a charset may follow the type.
    if (record.contentType.starts_with("application/x-www-form-urlencoded"))
        record.formFields = parseFields(req.body);

    Behaviour behaviour;
    std::optional<std::pair<int, std::string>> reply;
    {
        std::lock_guard lock(lock_);
        // Recorded before any delay, so a request shows up even if its client gives up waiting.
        recorded_.push_back(record);
        if (auto it = behaviours_.find(req.path); it != behaviours_.end()) behaviour = it->second;
        if (auto it = replies_.find(req.path); it != replies_.end()) reply = it->second;
    }
    // Sleeps outside the lock, so other requests and the test's own calls are not held up. The
    // delay comes before all three kinds of answer.
    if (behaviour.delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(behaviour.delayMs));
    if (behaviour.status) {
        res.status = behaviour.status;
        return;
    }
    if (reply) {
        res.status = reply->first;
        res.set_content(reply->second, "text/plain");
        return;
    }
    serveFile(req, res, behaviour);
}

void TestHttpServer::serveFile(const httplib::Request& req, httplib::Response& res,
                               const Behaviour& behaviour) {
    // The leading '/' is dropped to get a name relative to the root. An empty root or a name that
    // does not resolve ends as 404.
    auto path =
        root_.empty() ? std::nullopt : engine::PathValidator::resolve(root_, req.path.substr(1));
    // Checked first: a read failure would log from this thread.
    auto data = path && engine::FileSystem::isFile(*path) ? engine::FileSystem::readAllBytes(*path)
                                                          : std::nullopt;
    if (!data) {
        res.status = 404;
        return;
    }
    // Shared with the content providers below, which the library calls after this method has
    // returned.
    auto content = std::make_shared<std::string>(data->begin(), data->end());
    // The server library cuts the range out of the whole file itself; asked to ignore ranges,
    // the request simply has none left.
    auto& ranges = const_cast<httplib::Request&>(req).ranges;
    if (behaviour.ignoreRange) ranges.clear();
    // -1 leaves the end open, so a range request is answered as a range that begins at 0, whatever
    // start it asked for. ignoreRange takes precedence, as it has emptied the list by now.
    if (behaviour.rangeFromStart && !ranges.empty()) ranges = {{0, -1}};
    if (behaviour.noLength) {
        ranges.clear();
        // Sent in chunks with no total length. The first call writes the whole file and the next,
        // at its end, finishes; an empty file finishes at once. The cut and stall settings below
        // do not apply here.
        res.set_chunked_content_provider(
            "application/octet-stream", [content](std::size_t offset, httplib::DataSink& sink) {
                if (offset < content->size())
                    sink.write(content->data() + offset, content->size() - offset);
                else
                    sink.done();
                return true;
            });
        return;
    }
    // Provider offsets count from the start of the file, so the limit has to as well. For 100
    // bytes, a range starting at 40 and cutAfter 10, the limit is 50: bytes 40 to 49 are sent.
    std::size_t from = 0;
    if (!req.ranges.empty() && req.ranges.front().first > 0)
        from = static_cast<std::size_t>(req.ranges.front().first);
    std::size_t limit = content->size();
    if (behaviour.cutAfter) limit = std::min(limit, from + *behaviour.cutAfter);
    if (behaviour.stallAfter) limit = std::min(limit, from + *behaviour.stallAfter);
    bool stall = behaviour.stallAfter.has_value();
    // The full size is announced even when the limit is lower, so the client can tell that the
    // body ended early.
    res.set_content_provider(content->size(), "application/octet-stream",
                             [this, content, limit, stall](std::size_t offset, std::size_t length,
                                                           httplib::DataSink& sink) {
                                 if (offset < limit) {
                                     sink.write(content->data() + offset,
                                                std::min(length, limit - offset));
                                     return true;
                                 }
                                 // Keeps the connection open without data until the server is
                                 // destroyed or the wait times out; returning false then abandons
                                 // the body.
                                 if (stall) waitForStop();
                                 return false;
                             });
}

}  // namespace testsupport
