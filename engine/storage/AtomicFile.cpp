/*
 * Writes a full copy of the data beside the target, then swaps it in with a rename. The overload
 * that takes a failure string does the work; the other two end in it, and its message is logged on
 * their behalf. Once the temporary name is chosen, a failed step deletes the copy before
 * returning.
 */
#include "engine/storage/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Process id and counter keep concurrent writers off each other's copies, as in
// "prefs.json.tmp4711_0".
std::string temporaryName(const fs::path& path) {
    static std::atomic<unsigned> counter{0};
    return path.string() + ".tmp" + std::to_string(::getpid()) + "_" +
           std::to_string(counter.fetch_add(1));
}

bool writeAndSync(const std::string& name, ByteView bytes) {
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    while (done < bytes.size()) {
        auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // The sync comes before the rename, so the real name does not pass to bytes still waiting in
    // memory.
    bool ok = done == bytes.size() && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

}  // namespace

bool AtomicFile::replace(const fs::path& path, ByteView bytes) {
    std::string failure;
    if (replace(path, bytes, failure)) return true;
    Log::error(failure);
    return false;
}

bool AtomicFile::replace(const fs::path& path, ByteView bytes, std::string& failure) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    auto temp = temporaryName(path);
    if (!writeAndSync(temp, bytes)) {
        // The message is built before unlink, which may change errno.
        failure = "cannot write " + temp + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        failure = "cannot replace " + path.string() + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool AtomicFile::replace(const fs::path& path, std::string_view text) {
    return replace(path, asBytes(text));
}

}  // namespace engine
