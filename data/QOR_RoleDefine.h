/*
 * Holds parallel constant tables that are joined by position alone. One group is indexed by
 * upgrade system: index 1, for example, pairs "fun_mount" with "role_upgrade_zq", "mount_ability",
 * "mount_growth", text id 102803 and pack 10. The other group is indexed by attribute, with twelve
 * entries in each array. Inserting or reordering an entry in one array therefore means the same
 * change in the others of its group.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

// The hero's upgrade systems by index (their tables, text ids and fixed numbers) and the role
// attributes with their labels and fight rates.
class QOR_RoleDefine {
  public:
    static constexpr std::int32_t ROLE_INFO = 0;
    static constexpr std::int32_t ZHANQI_INFO = 1;
    static constexpr std::int32_t SHENBING_INFO = 2;
    static constexpr std::int32_t FAQI_INFO = 3;
    static constexpr std::int32_t XINAYU_INFO = 4;
    static constexpr std::int32_t LINGCHONG_INFO = 5;
    static constexpr std::int32_t LINGWU_INFO = 6;
    static constexpr std::int32_t LINGQI_INFO = 7;
    static constexpr std::int32_t LINGYU_INFO = 8;
    static constexpr std::int32_t LINGMAO_INFO = 9;
    static constexpr std::int32_t TIANGANG_INFO = 10;
    static constexpr std::int32_t MALE = 1;
    static constexpr std::int32_t FEMALE = 2;

    // Eleven entries, 0 to 10, like the other per-system arrays without a closing "no"; the three
    // config_name arrays have twelve, so an index valid there can be past the end here.
    static constexpr std::array<std::int32_t, 11> idList{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    static constexpr std::array<std::string_view, 11> funList{
        "role",           "fun_mount",     "fun_god_equip",   "fun_magic",
        "fun_wing",       "fun_beast",     "fun_beast_equip", "fun_beast_mount",
        "fun_beast_wing", "fun_beast_mao", "fun_tian_gang"};
    // Level tables; the last entry names no table.
    static constexpr std::array<std::string_view, 12> config_name_lvs{"",
                                                                      "role_upgrade_zq",
                                                                      "role_upgrade_sb",
                                                                      "role_upgrade_fq",
                                                                      "role_upgrade_xy",
                                                                      "role_upgrade_lc",
                                                                      "role_upgrade_lw",
                                                                      "role_upgrade_lq",
                                                                      "role_upgrade_ly",
                                                                      "role_upgrade_lm",
                                                                      "role_upgrade_tg",
                                                                      "no"};
    static constexpr std::array<std::string_view, 12> config_name_ab{
        "",           "mount_ability", "sb_ability", "fq_ability", "xy_ability", "lc_ability",
        "lw_ability", "lq_ability",    "ly_ability", "lm_ability", "tg_ability", "no"};
    static constexpr std::array<std::string_view, 12> config_name_gr{
        "",          "mount_growth", "dsb_growth", "fq_growth", "xy_growth", "lc_growth",
        "lw_growth", "lq_growth",    "ly_growth",  "lm_growth", "tg_growth", "no"};
    static constexpr std::array<std::int32_t, 11> lanList{
        102802, 102803, 102804, 102805, 102806, 102807, 102808, 102809, 102810, 102811, 102812};
    // The skill a system grants from level 1.
    static constexpr std::array<std::int32_t, 11> baseSkillList{0, 0, 0, 0, 0, 400070001,
                                                                0, 0, 0, 0, 0};
    static constexpr std::array<bool, 11> hideCheckBox{false, true, true, false, true, false,
                                                       false, true, true, true,  true};
    // Ten times the index, except that index 0 holds 1: system 3 gives 30.
    static constexpr std::array<std::int32_t, 11> config_packs{1,  10, 20, 30, 40, 50,
                                                               60, 70, 80, 90, 100};
    // A hundred times the index plus one: system 3 gives 301, and index 0 gives 1 by the same
    // rule.
    static constexpr std::array<std::int32_t, 11> config_parts{1,   101, 201, 301, 401, 501,
                                                               601, 701, 801, 901, 1001};
    // The numbers follow no order that could be computed from the index. Being a vector, the list
    // is built when the program runs, unlike the constexpr arrays around it.
    static inline const std::vector<std::int32_t> config_sub_type{0,  18, 22, 20, 19, 21,
                                                                  23, 24, 25, 26, 27};

    static constexpr std::array<std::string_view, 12> paramList{
        "attack",     "defence",      "health",          "hit",    "dodge",    "crit", "toughness",
        "crit_multi", "damage_multi", "reduction_multi", "damage", "reduction"};
    // Two labels are used twice: "damage_multi" at 8 and "damage" at 10 share 104909,
    // "reduction_multi" at 9 and "reduction" at 11 share 104910. A label id therefore does not
    // identify one attribute; use the index.
    static constexpr std::array<std::int32_t, 12> paramLanList{104901, 104902, 104903, 104904,
                                                               104905, 104906, 104907, 104908,
                                                               104909, 104910, 104909, 104910};
    // Health at index 2 has rate 0.5, hit to toughness have 15, and the five from index 7 on have
    // 0.
    static constexpr std::array<float, 12> paramFightRateList{5,  5, 0.5f, 15, 15, 15,
                                                              15, 0, 0,    0,  0,  0};
};
