#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "data/LanUtil.h"

// Process-wide memo of built texts (paths, descriptions, number texts): each is built from its
// parts on the first request and served from the memo afterwards, so a later request makes no
// new text. The first request fixes the text for good. Main thread only.
class StringCache {
  public:
    // How a memo entry is built from its parts.
    static constexpr int LINK_STR_Profile = 1;  // the parts concatenated
    static constexpr int LINK_STR_Format = 2;   // part 0 with {i} replaced by part i
    static constexpr int LINK_STR_NONE = 3;     // part 0
    static constexpr int LINK_AUDIO_URL = 4;    // the audio path of part 0
    static constexpr int LINK_IMG_URL = 5;      // the image path of part 0

    // Categories of the numbered memo.
    static constexpr int PET_SKILL = 1;
    static constexpr int FAQI_SKILL = 2;
    static constexpr int PLAYER_HEAD = 3;
    static constexpr int VIP = 4;
    static constexpr int EXP = 5;
    static constexpr int EQU_SRC = 6;
    static constexpr int EQU_MODEL = 7;
    static constexpr int TARGET_BLOOD = 8;
    static constexpr int SOUND_LEN = 9;
    static constexpr int EXP_VIP_NUM = 10;
    static constexpr int ADD_TO_NUM = 100;

    using Parts = LanUtil::Parts;

    static StringCache& getInstance();
    // Empties every memo (tests).
    static void reset();

    // The returned references stay valid for the whole run.
    const std::string& getCacheString(std::string_view key, int linkType, Parts arr);
    const std::string& getCacheString(int type, int subType, int linkType, Parts arr);
    const std::string& getCacheString(std::string_view key, std::string_view secondKey,
                                      int linkType, Parts arr);
    bool checkInDstr(std::string_view key, std::string_view secondKey) const;
    // Replaces an existing two-level entry; does nothing for an absent one.
    void resetString(std::string_view key, std::string_view secondKey, std::string_view target);
    const std::string& getNumStr(int num);

  private:
    using TextMap = std::map<std::string, std::string, std::less<>>;

    static std::string build(int linkType, Parts parts);
    static const std::string& memo(TextMap& map, std::string_view key, int linkType, Parts arr);

    std::map<std::string, TextMap, std::less<>> dStrTodic;
    std::map<std::pair<int, int>, std::string> intTodic;
    std::unordered_map<int, std::string> numStrDic;
    TextMap strTodic;
};
