/*
 * Turns a name into a plain relative path in two stages. The first works on the text alone: it
 * unifies separators, checks each segment and rebuilds the name. The second joins the result to a
 * root and asks the file system where it really leads. A refusal at either stage is logged with
 * its reason and gives nullopt.
 */
#include "engine/storage/PathValidator.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Returns nullopt so that a caller can return it directly. A NUL is shown as '?' to keep the log
// line whole.
std::optional<std::string> refuse(std::string_view name, const char* why) {
    std::string shown;
    for (char c : name) shown += c == '\0' ? '?' : c;
    Log::error("refused path \"" + shown + "\": " + why);
    return std::nullopt;
}

bool startsWithDrive(std::string_view name) {
    return name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

// Compares whole path components, not characters, so "/data2/x" is not under "/data".
// weakly_canonical follows links in the part that exists and accepts a missing rest, so names of
// new files pass too. An error counts as outside.
bool isUnder(const std::filesystem::path& root, const std::filesystem::path& candidate) {
    std::error_code ec;
    auto base = std::filesystem::weakly_canonical(root, ec);
    if (ec) return false;
    auto full = std::filesystem::weakly_canonical(candidate, ec);
    if (ec) return false;
    auto [rootEnd, unused] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
    return rootEnd == base.end();
}

}  // namespace

std::optional<std::string> PathValidator::normalise(std::string_view name) {
    if (name.empty()) return refuse(name, "empty name");
    if (name.find('\0') != std::string_view::npos) return refuse(name, "NUL in name");
    std::string text(name);
    // Done before the checks below, so "\x" is caught as absolute and "a\..\b" as having a parent
    // segment.
    for (char& c : text)
        if (c == '\\') c = '/';
    if (text.front() == '/') return refuse(name, "absolute name");
    if (startsWithDrive(text)) return refuse(name, "drive letter");

    std::string result;
    std::size_t start = 0;
    // The "<=" gives a trailing slash one more round: "a/" ends in an empty segment and is
    // refused, while "a" stops after one. "a/./b" becomes "a/b".
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string::npos) end = text.size();
        std::string_view segment(text.data() + start, end - start);
        if (segment.empty()) return refuse(name, "empty segment");
        if (segment == "..") return refuse(name, "parent segment");
        if (segment != ".") {
            if (!result.empty()) result += '/';
            result += segment;
        }
        start = end + 1;
    }
    // Reached when the name held only "." segments.
    if (result.empty()) return refuse(name, "no file name");
    return result;
}

std::optional<std::filesystem::path> PathValidator::resolve(const std::filesystem::path& root,
                                                            std::string_view name) {
    auto relative = normalise(name);
    if (!relative) return std::nullopt;
    auto full = root / *relative;
    // Text checks cannot see links: "a/b" looks plain, yet "a" may be a link to a folder
    // elsewhere.
    if (!isUnder(root, full)) {
        refuse(name, "leaves its folder");
        return std::nullopt;
    }
    return full;
}

}  // namespace engine
