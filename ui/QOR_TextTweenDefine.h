/*
 * Constant lookup data for building floating combat texts. An attack source picks the column in
 * each table, and a sprite name table and its width table are read with the same index. Code
 * holding a source from elsewhere should ask known first, since indexing an array does not check
 * the range.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// Attack sources, fight text types and the sprite names and pixel widths of the combat number
// atlas that floating texts are made of; every table is indexed by attack source.
class QOR_TextTweenDefine {
  public:
    // Six columns, one for each source. A new source needs a larger size here, a value in every
    // table and a wider range in known; a table left short would compile and be filled with zeros
    // or empty names.
    template <typename T>
    using BySource = std::array<T, 6>;

    // These values are table indexes, so renumbering them means reordering every table.
    static constexpr int OTHER_SOURCE = 0;
    static constexpr int MY_SOURCE = 1;
    static constexpr int FQ_SOURCE = 2;
    static constexpr int PET_SOURCE = 3;
    static constexpr int EXP_SOURCE = 4;
    static constexpr int HUDUN_SOURCE = 5;
    static constexpr float HUNDRED_POINT = 1.0f;

    // Unlike the sources, these are plain tags with a gap up to 11; compare them, never index with
    // them.
    static constexpr int TYPE_NORMAL = 1;
    static constexpr int TYPE_CRITICAL = 2;
    static constexpr int TYPE_DODGE = 3;
    static constexpr int TYPE_JUMP_DODGE = 11;

    // The single names below repeat entries of the tables, as pet_cri does with
    // spriteCriType[PET_SOURCE], so renaming a sprite means changing both places.
    static constexpr std::string_view exp_att = "jy_";
    static constexpr std::string_view exp_att_add = "smhf_+";
    static constexpr std::string_view exp_cri = "jy";
    static constexpr std::string_view fq_att = "wxsh_";
    static constexpr std::string_view fq_att_add = "smhf_+";
    static constexpr std::string_view fq_cri = "wxsh_lb";
    static constexpr std::string_view fq_pre = "wxsh_lb";
    static constexpr std::string_view my_att = "dfsh_";
    static constexpr std::string_view my_att_add = "smhf_+";
    static constexpr std::string_view my_cri = "bjsh_bj";
    static constexpr std::string_view my_doge = "sh_sb";
    static constexpr std::string_view my_hurt = "sh_";
    static constexpr std::string_view my_hurt_add = "smhf_+";
    static constexpr std::string_view my_hurt_reduce = "sh_-";
    static constexpr std::string_view pet_att = "znsh_";
    static constexpr std::string_view pet_att_add = "smhf_+";
    static constexpr std::string_view pet_cri = "znsh_xj";
    static constexpr std::string_view pet_pre = "znsh_xj";
    static constexpr std::string_view target_doge = "dfsh_sb";
    static constexpr std::string_view target_addhp = "smhf_";

    static constexpr BySource<std::string_view> spriteAddType{"smhf_+", "smhf_+", "smhf_+",
                                                              "smhf_+", "smhf_+", "smhf_+"};
    static constexpr BySource<std::string_view> spriteReduceType{"sh_-", "", "", "", "", ""};
    // FQ_SOURCE and HUDUN_SOURCE share "wxsh_", so the source cannot be told back from the name.
    static constexpr BySource<std::string_view> spriteAttType{"sh_",   "dfsh_", "wxsh_",
                                                              "znsh_", "jy_",   "wxsh_"};
    // Digits of OTHER_SOURCE, "sh_", are 18 wide; those of the other sources are 25.
    static constexpr BySource<int> spriteAttWidth{18, 25, 25, 25, 25, 25};
    static constexpr BySource<std::string_view> spriteAddHpType{"smhf_", "smhf_", "smhf_",
                                                                "smhf_", "smhf_", "smhf_"};
    static constexpr BySource<std::string_view> spriteCriType{"",        "bjsh_bj", "wxsh_lb",
                                                              "znsh_xj", "jy",      "hdcri"};
    // PET_SOURCE reads "znsh_xj" above and 64 here.
    static constexpr BySource<int> spriteCriWidth{0, 75, 64, 64, 46, 140};
    static constexpr BySource<std::string_view> spriteDogeType{"sh_sb",   "dfsh_sb", "dfsh_sb",
                                                               "dfsh_sb", "dfsh_sb", "dfsh_sb"};
    // Only OTHER_SOURCE has its own dodge sprite, 48 wide against 73 for the rest.
    static constexpr BySource<int> spriteDogeWidth{48, 73, 73, 73, 73, 73};
    static constexpr BySource<std::string_view> spriteJumpDogeType{
        "tiaoshan", "tiaoshan", "tiaoshan", "tiaoshan", "tiaoshan", "tiaoshan"};
    // Sprite and width are the same for all sources, yet kept as tables so that they are read like
    // the others.
    static constexpr BySource<int> spriteJumpDogeWidth{46, 46, 46, 46, 46, 46};
    static constexpr BySource<std::string_view> spritePreType{"",        "dfsh_", "wxsh_lb",
                                                              "znsh_xj", "",      ""};
    // Not interchangeable with spriteCriWidth: "wxsh_lb" counts as 123 here and 64 there, so take
    // the width from the table that goes with the sprite's role.
    static constexpr BySource<int> spritePreWidth{73, 73, 123, 98, 73, 73};
    // Declared and never filled: the sign of damage takes its width from spriteAttWidth.
    static constexpr BySource<int> spriteReduceWidth{};

    // Whether the source indexes the tables.
    static constexpr bool known(int attSource) { return attSource >= 0 && attSource < 6; }
};
