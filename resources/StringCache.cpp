/*
 * Keeps built texts in maps keyed by a text, by a pair of numbers, by two texts or by one number.
 * A lookup that misses builds the text, through build or from the number itself, and stores it; a
 * hit returns the stored one. References stay usable while entries are added, because these maps
 * do not move their elements.
 */
#include "resources/StringCache.h"

#include "resources/UrlManager.h"

StringCache& StringCache::getInstance() {
    static StringCache instance;
    return instance;
}

void StringCache::reset() {
    // The assignment drops the old entries, so references handed out earlier must not be used
    // afterwards.
    getInstance() = StringCache();
}

std::string StringCache::build(int linkType, Parts parts) {
    // Without parts, the path and plain cases work on an empty text. An unknown link type is
    // treated like LINK_STR_NONE.
    std::string_view first = parts.empty() ? std::string_view() : parts[0];
    switch (linkType) {
        case LINK_STR_Profile:
            return LanUtil::StringProfile(parts);
        case LINK_STR_Format:
            return LanUtil::formateStr(parts);
        case LINK_AUDIO_URL:
            return UrlManager::GetAudioPath(first);
        case LINK_IMG_URL:
            return UrlManager::GetImagesPath(first);
        default:
            return std::string(first);
    }
}

const std::string& StringCache::memo(TextMap& map, std::string_view key, int linkType, Parts arr) {
    // Only the key is compared: a later call with another link type or other parts still gets the
    // first text. The map's comparator accepts a view, so a hit creates no string.
    auto it = map.find(key);
    if (it == map.end()) {
        it = map.emplace(std::string(key), build(linkType, arr)).first;
    }
    return it->second;
}

const std::string& StringCache::getCacheString(std::string_view key, int linkType, Parts arr) {
    return memo(strTodic, key, linkType, arr);
}

const std::string& StringCache::getCacheString(int type, int subType, int linkType, Parts arr) {
    auto key = std::make_pair(type, subType);
    auto it = intTodic.find(key);
    if (it == intTodic.end()) {
        it = intTodic.emplace(key, build(linkType, arr)).first;
    }
    return it->second;
}

const std::string& StringCache::getCacheString(std::string_view key, std::string_view secondKey,
                                               int linkType, Parts arr) {
    auto outer = dStrTodic.find(key);
    if (outer == dStrTodic.end()) outer = dStrTodic.emplace(std::string(key), TextMap()).first;
    return memo(outer->second, secondKey, linkType, arr);
}

bool StringCache::checkInDstr(std::string_view key, std::string_view secondKey) const {
    auto outer = dStrTodic.find(key);
    return outer != dStrTodic.end() && outer->second.find(secondKey) != outer->second.end();
}

void StringCache::resetString(std::string_view key, std::string_view secondKey,
                              std::string_view target) {
    auto outer = dStrTodic.find(key);
    if (outer == dStrTodic.end()) return;
    auto inner = outer->second.find(secondKey);
    // Assigned in place, so references already handed out show the new text.
    if (inner != outer->second.end()) inner->second.assign(target);
}

const std::string& StringCache::getNumStr(int num) {
    auto it = numStrDic.find(num);
    if (it == numStrDic.end()) it = numStrDic.emplace(num, std::to_string(num)).first;
    return it->second;
}
