/*
 * Shows a countdown over a slain boss's tomb. Loading first writes the boss's name and level into
 * the record's nickname, and the frame script then rewrites the label from the record's title plus
 * the time left. Two clocks are in play: real time since start-up paces the refreshes, and server
 * time measures what remains.
 */
#include "entities/world_objects/BossDeadThing.h"

#include <algorithm>
#include <cstdint>

#include "core/GlobalVar.h"
#include "core/ToolUtil.h"
#include "data/PackConfig.h"
#include "data/TextMgr.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "entities/records/RecordRow.h"
#include "entities/records/ThingData.h"
#include "world/DupType.h"
#include "world/MapUtil.h"

namespace {

constexpr engine::Vector3 kHeadPosition{0, 4.5f, 0};

// A translation may use "{0}" where the built-in text has "%s".
std::string fillPlaceholder(std::string text, const std::string& value) {
    // Replaces one occurrence only, and "%s" is tried first. "%s后刷新" with "12" becomes "12后刷新";
    // text with neither mark comes back unchanged.
    for (const std::string_view mark : {"%s", "{0}"}) {
        const std::size_t at = text.find(mark);
        if (at != std::string::npos) return text.replace(at, mark.size(), value);
    }
    return text;
}

}  // namespace

BossDeadThing::~BossDeadThing() {
    BossDeadThing::dispose();
}

bool BossDeadThing::inBossDungeon() {
    const std::int32_t dungeon = GlobalVar::duplicateId;
    return std::ranges::any_of(
        std::initializer_list<DupType>{DupType::eBossDup, DupType::eBossHome, DupType::eBossWild,
                                       DupType::eKFWorldBoss},
        [dungeon](DupType type) { return MapUtil::CheckDupType(dungeon, type); });
}

void BossDeadThing::frameScript() {
    if (!inBossDungeon()) return;
    ThingPlayer::frameScript();
    const double now = engine::Time::realtimeSinceStartup();
    // Only the title is held to this pace; the base class's frame work above still runs each
    // frame.
    if (now - RefreshTimer < kRefreshSeconds || !_data) return;
    RefreshTimer = now;
    // Stops at zero once the time has passed: a RefreshTime of 100 at server time 103 gives 0, not
    // -3.
    const std::int64_t remaining =
        std::max<std::int64_t>(0, _data->RefreshTime - GlobalVar::serverTime());
    UpdateNameTitle(ToolUtil::GetSecondString(static_cast<int>(remaining)));
}

void BossDeadThing::UpdateNameTitle(const std::string& time) {
    engine::Text* label = titleText.get();
    if (!label || !_data) return;
    const std::string refresh = fillPlaceholder(TextMgr::getUITranslation(kRefreshText), time);
    label->setText(_data->titleTxt() + "\n" + refresh);
}

void BossDeadThing::loadBody() {
    if (!_data) return;
    const PackConfig::Row row = PackConfig::getThingConfig(std::to_string(_data->roleId));
    // The nickname has to be set before the body loads. A missing name or level counts as empty
    // text, while the level mark stays.
    _data->nickname(RecordRow::text(row, "name").value_or("") + kLevelMark +
                    RecordRow::text(row, "lvl").value_or(""));
    Thing::loadBody();
}

void BossDeadThing::loadBodyComplete(LoadRequest& request, const std::any& param) {
    ThingPlayer::loadBodyComplete(request, param);
    setPosPoint(_data->px, _data->py);
    engine::GameObject* container = headContainer.get();
    if (!container) return;
    if (engine::Transform* pivot = namepivot()) container->transform()->setParent(pivot, true);
    // Set after the parent changes, because a local position counts from the parent. Without a
    // pivot the offset applies under the present parent.
    container->transform()->setLocalPosition(kHeadPosition);
}

void BossDeadThing::dispose() {
    if (disposed()) return;
    if (engine::GameObject* body = _avatar.get()) engine::Object::destroy(body);
    // The reference is cleared before the base class disposes, so that it no longer finds the
    // destroyed body.
    _avatar = nullptr;
    ThingPlayer::dispose();
}
