/*
 * Gives a resource path its packaged form: the root stays, each directory gains a prefix word, and
 * the last segment becomes scrambled text mixed with words and the version. EncodePath first
 * passes the cases that leave a path alone, then turns key and segment bytes into sums that pick
 * the words, and lastSegment builds the file name. The result depends only on the path, key, root,
 * settings and installed word lists, so a repeated call finds the same name.
 */
#include "resources/ResourcePathScrambler.h"

#include <algorithm>
#include <charconv>

#include "resources/GameConfigParams.h"
#include "resources/UrlManager.h"

namespace {

constexpr std::size_t kAlphabetSize = 63;
constexpr std::size_t kPrefixCount = 88;
constexpr std::size_t kNounCount = 81;

long byteSum(std::string_view text) {
    long sum = 0;
    for (unsigned char c : text) sum += c;
    return sum;
}

// The parts are views into text, which must outlive them. Empty parts are kept and empty text
// still gives one part, so back() on the result is valid.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos;
         at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// A part that is not wholly a number counts as 0. An even sum is divided by four, an odd one kept:
// "1.2.3" gives 6 and then 1, "1.2.4" gives 7.
long versionNumber(std::string_view setting) {
    long sum = 0;
    for (auto part : split(setting, '.')) {
        if (part.empty()) continue;
        long value = 0;
        auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (error != std::errc() || end != part.data() + part.size()) value = 0;
        sum += value;
    }
    return sum % 2 == 0 ? sum >> 2 : sum;
}

// "." and the part after the first '.' up to the next one; none without a '.'.
std::string_view extensionOf(std::string_view segment) {
    auto dot = segment.find('.');
    if (dot == std::string_view::npos) return {};
    auto next = segment.find('.', dot + 1);
    return segment.substr(dot,
                          next == std::string_view::npos ? std::string_view::npos : next - dot);
}

}  // namespace

void ResourcePathScrambler::setWords(Words words) {
    words_ = std::move(words);
}

bool ResourcePathScrambler::wordsReady() {
    // The sizes must match exactly because the modulo indexes use these constants; a shorter list
    // would be read past its end.
    return words_.alphabet.size() == kAlphabetSize && words_.prefixes.size() == kPrefixCount &&
           words_.nouns.size() == kNounCount;
}

std::string ResourcePathScrambler::EncodePath(std::string_view path, std::string_view key,
                                              std::string_view rootpath, bool runtime) {
    const std::string unchanged(path);
    if (!GameConfigParams::hasParam("mixres")) return unchanged;
    if (runtime && path.find(".app") == std::string_view::npos) return unchanged;
    const std::string keyText =
        key.empty() ? GameConfigParams::getParam(GameConfigParams::KEY_PLATFORM) : std::string(key);
    const std::string root =
        rootpath.empty() ? UrlManager::GetInlayFilePath() : std::string(rootpath);
    // substr below would throw for a path shorter than the root.
    if (keyText.empty() || !wordsReady() || path.size() < root.size()) return unchanged;
    auto segments = split(path.substr(root.size()), '/');
    // Each key byte is weighted by its position, so the order matters and the first byte adds
    // nothing: "ab" gives 97*0 + 98*1 = 98.
    long keyWeight = 0;
    for (std::size_t i = 0; i < keyText.size(); ++i) {
        keyWeight += static_cast<unsigned char>(keyText[i]) * static_cast<long>(i);
    }
    const auto& ignore = words_.ignore;
    if (std::find(ignore.begin(), ignore.end(), segments.back()) != ignore.end()) return unchanged;
    const std::string versionText = GameConfigParams::getParam("packversion");
    const long version = versionNumber(versionText);
    if (segments.size() == 1) return unchanged;
    const std::string_view last = segments.back();
    // Matched anywhere in the name, so "a.bytes.png" also stays unchanged.
    for (std::string_view kept : {".bin", ".txt", ".bytes"}) {
        if (last.find(kept) != std::string_view::npos) return unchanged;
    }
    std::string result = root;
    for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
        // With key "ab", the directory "ui" gives 98 + 222 = 320, and 320 % 88 picks prefix 56.
        long h = keyWeight + byteSum(segments[i]);
        result.append(words_.prefixes[h % kPrefixCount]).append("_");
        result.append(segments[i]).append("/");
    }
    return result + lastSegment(last, keyText, keyWeight, version, versionText);
}

std::string ResourcePathScrambler::lastSegment(std::string_view segment, std::string_view key,
                                               long keyWeight, long version,
                                               const std::string& versionText) {
    const long h = keyWeight + byteSum(segment) + version;
    std::string scrambled;
    // The key repeats along the segment. Characters 63 apart, such as '0' and 'o', share a symbol,
    // so a name can be recomputed but not decoded.
    for (std::size_t k = 0; k < segment.size(); ++k) {
        unsigned sum = static_cast<unsigned char>(key[k % key.size()]) +
                       static_cast<unsigned char>(segment[k]);
        scrambled.push_back(words_.alphabet[sum % kAlphabetSize]);
    }
    const std::string& prefix = words_.prefixes[h % kPrefixCount];
    const std::string& noun = words_.nouns[(h / kNounCount) % kNounCount];
    std::string out;
    // The first match wins: h = 6 takes the first form, 9 and 15 the second, 7 the third, 25 the
    // last.
    if (h % 2 == 0) {
        out = prefix + noun + scrambled + "_" + versionText;
    } else if (h % 3 == 0) {
        out = versionText + prefix + scrambled + "_" + noun;
    } else if (h % 5 != 0) {
        out = scrambled + "_" + prefix + "_" + versionText + noun;
    } else {
        out = noun + versionText + scrambled + "_" + prefix;
    }
    return out.append(extensionOf(segment));
}
