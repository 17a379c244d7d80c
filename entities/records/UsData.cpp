/*
 * Works out how a player character looks and reads from the values in its record: the model to
 * load, the colour of the name and the rich text over the head. Apart from the weapon record,
 * which is built when its id is set, these answers are derived anew at each call, so a changed
 * camp, ride or faction shows at the next request. The title is joined from a partner line, a
 * faction line, the camp and the name. Nickname and partner name are escaped before they enter the
 * marked-up text.
 */
#include "entities/records/UsData.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "core/GlobalVar.h"
#include "data/CommonConfig.h"
#include "data/JsonUtil.h"
#include "data/LanUtil.h"
#include "data/QOR_FontConfig.h"
#include "data/TextMgr.h"
#include "engine/codec/Strings.h"
#include "entities/core/QOR_AnUtil.h"
#include "entities/records/ActorScript.h"
#include "entities/records/AnKind.h"
#include "entities/records/DungeonKind.h"

namespace {

constexpr std::int32_t kGuildWarBlueCamp = 98;
constexpr std::int32_t kFirstGVGCCamp = 20;
constexpr std::int32_t kLastGVGCCamp = 70;

// Only opens the tag. Whoever joins the text has to add the closing one, as nameLine and titleTxt
// do.
std::string colorTag(std::string_view color) {
    return "<color=#" + std::string(color) + ">";
}

// Player names are typed by players: a '<' of theirs must not open a colour tag.
std::string plainName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    // Going byte by byte is sound for UTF-8 text, because the byte of '<' never occurs inside a
    // multi-byte character.
    for (char c : name) {
        if (c == '<') {
            out += "\xEF\xBC\x9C";  // full-width less-than
        } else {
            out += c;
        }
    }
    return out;
}

// Needs at least three comma-separated numbers: "0,2.5,0" gives a vector, "0,2.5" gives nothing,
// and parts after the third are ignored.
std::optional<engine::Vector3> parseNamePos(const std::string& text) {
    const std::vector<std::string_view> parts = engine::Strings::split(text, ',');
    if (parts.size() < 3) return std::nullopt;
    try {
        return engine::Vector3{JsonUtil::parseFloat(parts[0]), JsonUtil::parseFloat(parts[1]),
                               JsonUtil::parseFloat(parts[2])};
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

}  // namespace

UsData::UsData() {
    category("roles");
    kind = AnKind::PLAYER;
}

void UsData::shenbing_id(std::int32_t id) {
    _shenbing_id = id;
    // Each call with a non-zero id builds a new record, even for the same id. Holders of the
    // earlier shared pointer keep the old one.
    _weaponData = id != 0 ? std::make_shared<RoleSysData>(id, kWeaponResType) : nullptr;
}

// Serves both modelSrc and srcCid, each passing its own stored value. The first rule that matches
// wins, so swimming hides the clothes; ride 1 with gender 2 gives "roleswim2".
ThingData::Text UsData::modelName(const Text& stored) {
    if (stored) return stored;
    if (mountsData == kSwimRide) return "roleswim" + std::to_string(gender);
    if (clotheId != 0) {
        Text clothes = ActorScript::GetConfText(
            {"clothes_menu_cfg", "oldclothes", clotheId, "model_name", gender});
        // Clothes with no model configured for this gender fall through to the default body.
        if (clothes) return clothes;
    }
    return QOR_AnUtil::getDefaultCId(career, gender);
}

ThingData::Text UsData::deadSound() {
    return gender == 2 ? "player_dead_female" : "player_dead_male";
}

float UsData::volume() {
    // Follows the player volume setting alone; a value given to the setter does not enter here.
    return static_cast<float>(CommonConfig::getPlayerVolume()) * 0.3f;
}

std::string UsData::nameColor() {
    const std::int32_t camp = camp_id();
    // The kill battle flag is tested before the dungeon kind, so it decides the colour wherever it
    // is set.
    if (GlobalVar::isKillBattleFighting) {
        return colorTag(camp == heroCamp() ? QOR_FontConfig::Blue_Text_str
                                           : QOR_FontConfig::Red_Text_str);
    }
    if (DungeonKind::currentIs(DupType::eGuildWar)) {
        // Compared with a fixed camp, not with the hero's, so one side has the same colour for
        // every viewer.
        return colorTag(camp == kGuildWarBlueCamp ? QOR_FontConfig::Blue_Text2_str
                                                  : QOR_FontConfig::Red_Text_str);
    }
    if (DungeonKind::currentIs(DupType::eGVGC)) {
        // The hero is blue whatever the camp number, hence the test before the range.
        if (isHero()) return colorTag(QOR_FontConfig::Blue_Text2_str);
        // Both ends count: camps 20 and 70 are coloured by side, while 19 and 71 fall through to
        // the base colour.
        if (camp >= kFirstGVGCCamp && camp <= kLastGVGCCamp) {
            return colorTag(camp == heroCamp() ? QOR_FontConfig::Blue_Text2_str
                                               : QOR_FontConfig::Red_Text_str);
        }
    }
    return AnData::nameColor();
}

std::string UsData::GetCampName(std::int32_t camp) {
    static constexpr std::string_view names[] = {"仙", "魔", "人"};
    if (camp < 1 || camp > 3) return "  ";
    // Camps count from 1 and the array from 0, so camp 2 reads names[1].
    return TextMgr::getUITranslation(names[camp - 1]) + "  ";
}

engine::Vector3 UsData::GetNamePos(bool isSwim) {
    const std::optional<engine::Value::Array> results =
        ActorScript::GetConf({"role_cfg", gender, isSwim ? "swim_name_pos" : "normal_name_pos"});
    if (!results || results->empty() || results->front().kind() != engine::ValueKind::Text) {
        return {0, 0, 0};
    }
    // Text that does not parse gives the same zero offset as a missing entry.
    return parseNamePos(results->front().asText()).value_or(engine::Vector3{0, 0, 0});
}

std::string UsData::partnerTemplate() const {
    // The text id names a template of the text table; without one the name stands alone
    // rather than the id's digits.
    const std::string key = std::to_string(kPartnerTextId + gender);
    const std::string pattern = LanUtil::getValue(std::string_view(key));
    // The fallback holds only the placeholder for the name, which is the second entry of the list
    // partnerLine passes on.
    if (pattern.empty() || pattern == key) return "{1}";
    return TextMgr::getUITranslation(pattern);
}

std::string UsData::partnerLine() {
    const std::string partner = partner_name();
    // Returns no line break either, so a player without a partner gets no blank line at the top.
    if (partner.empty()) return "";
    return LanUtil::formateStr({partnerTemplate(), plainName(partner)}) + "\n";
}

std::string UsData::nameLine() {
    const std::string name = plainName(nickname().value_or(""));
    // A non-zero pk_num turns the name red right here, without asking nameColor.
    if (pk_num == 0) return titleOf(name);
    return LanUtil::StringProfile({colorTag(QOR_FontConfig::Red_Text_str), name, "</color>\n"});
}

std::string UsData::titleTxt() {
    const std::string partner = partnerLine();
    const std::string camp = GetCampName(camp_id());
    const std::string name = nameLine();
    if (!factionVo.hasFaction()) return LanUtil::StringProfile({partner, camp, name});
    const std::string faction =
        colorTag(QOR_FontConfig::Green_Text_str) + factionVo.factionTitleName() + "</color>\n";
    // The partner and faction pieces bring their own line breaks, while the camp ends in spaces
    // and so shares a line with the name.
    return LanUtil::StringProfile({partner, faction, camp, name});
}
