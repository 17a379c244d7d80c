/*
 * Wraps the standard file streams and std::filesystem so that errors come back as results, not
 * exceptions. Writers share one path: make the parent folder, open in the wanted mode, write,
 * flush, check. Errors that are reported go through one helper, which logs and returns false so
 * that a caller can return it directly. The class holds no state, so calls need no order among
 * themselves.
 */
#include "engine/storage/FileSystem.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

bool fail(const char* what, const fs::path& path, const std::error_code& ec = {}) {
    std::string text = std::string(what) + " " + path.string();
    if (ec) text += ": " + ec.message();
    Log::error(text);
    return false;
}

// A bare name such as "log.txt" has no parent and needs no folder; a folder that already exists is
// no error.
bool makeParent(const fs::path& path) {
    if (!path.has_parent_path()) return true;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    return !ec || fail("cannot create folder for", path, ec);
}

bool writeWithMode(const fs::path& path, std::string_view data, std::ios::openmode mode) {
    if (!makeParent(path)) return false;
    std::ofstream out(path, std::ios::binary | mode);
    if (!out) return fail("cannot open for writing", path);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Flushed before the check, because a full disk may show only when buffered bytes are handed
    // to the system.
    out.flush();
    return out.good() || fail("cannot write", path);
}

}  // namespace

std::optional<Bytes> FileSystem::readAllBytes(const Path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fail("cannot open for reading", path);
        return std::nullopt;
    }
    in.seekg(0, std::ios::end);
    auto size = in.tellg();
    in.seekg(0);
    // tellg gives -1 on failure; cast to an unsigned size, that would ask for an enormous buffer.
    if (size < 0) {
        fail("cannot size", path);
        return std::nullopt;
    }
    Bytes bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    // Fewer bytes than measured means the file shrank or a read failed; a partial result is not
    // returned.
    if (in.gcount() != size) {
        fail("short read of", path);
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> FileSystem::readAllText(const Path& path) {
    auto bytes = readAllBytes(path);
    if (!bytes) return std::nullopt;
    std::string_view text = asText(*bytes);
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return std::string(text);
}

bool FileSystem::writeAllBytes(const Path& path, ByteView bytes) {
    return writeWithMode(path, asText(bytes), std::ios::trunc);
}

bool FileSystem::writeAllText(const Path& path, std::string_view text) {
    return writeWithMode(path, text, std::ios::trunc);
}

bool FileSystem::appendLine(const Path& path, std::string_view line) {
    // Line and newline are joined first so that both go out in one write call.
    std::string text(line);
    text += '\n';
    return writeWithMode(path, text, std::ios::app);
}

// An error while looking, such as a folder that may not be searched, also reads as false and is
// not logged. The two checks below behave the same way.
bool FileSystem::exists(const Path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool FileSystem::isFile(const Path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool FileSystem::isDirectory(const Path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::int64_t FileSystem::length(const Path& path) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    return ec ? -1 : static_cast<std::int64_t>(size);
}

// Recursive: a folder goes with everything in it.
bool FileSystem::remove(const Path& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    return !ec || fail("cannot delete", path, ec);
}

bool FileSystem::makeDirectories(const Path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    return !ec || fail("cannot create folder", path, ec);
}

std::vector<std::string> FileSystem::listFolders(const Path& path, bool includeHidden) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code forms of the constructor and increment keep the loop from throwing. An error
    // ends the walk, and the names gathered so far are still returned.
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_directory(ec)) continue;
        auto name = it->path().filename().string();
        if (!includeHidden && name.starts_with('.')) continue;
        names.push_back(std::move(name));
    }
    if (ec) fail("cannot list", path, ec);
    std::sort(names.begin(), names.end());
    return names;
}

std::unique_ptr<std::fstream> FileSystem::openShared(const Path& path) {
    if (!makeParent(path)) return nullptr;
    auto mode = std::ios::binary | std::ios::in | std::ios::out;
    auto stream = std::make_unique<std::fstream>(path, mode);
    // Opening for both reading and writing does not create a file, so a missing one fails the
    // first try. Only this second try truncates; a file that opened the first time keeps its
    // contents.
    if (!*stream) stream = std::make_unique<std::fstream>(path, mode | std::ios::trunc);
    if (!*stream) {
        fail("cannot open", path);
        return nullptr;
    }
    return stream;
}

}  // namespace engine
