/*
 * Decides whether the hero may take a drop through a chain of tests in which the first that
 * applies settles the answer, so their order matters.
 */
#include "entities/records/SceneObjData.h"

#include "core/GlobalVar.h"
#include "engine/time/Time.h"
#include "entities/records/AnKind.h"
#include "entities/records/DungeonKind.h"
#include "entities/records/RoleData.h"
#include "entities/records/ThingRecordHost.h"

SceneObjData::SceneObjData() {
    kind = AnKind::SCENE_OBJ;
    showShadow = false;
}

bool SceneObjData::canPickup() const {
    if (ownerCharId == 0 || ownerCharId == GlobalVar::roleId) return true;
    const bool bossDungeon =
        DungeonKind::currentIs(DupType::eBossDup) || DungeonKind::currentIs(DupType::eBossHome);
    // Comes before the team and time tests: in these dungeons a PLCount of 0 or less blocks
    // another player's drop even after its protection has ended.
    if (bossDungeon && GlobalVar::PLCount <= 0) return false;
    if ((ownerFlag & kTeamMayPick) != 0 && isTeamMateOfHero()) return true;
    // With protectTime 50 the drop opens from game time 50 on; with 0 it does not open by time.
    return protectTime > 0 && engine::Time::time() >= protectTime;
}

bool SceneObjData::isTeamMateOfHero() const {
    ThingRecordHost* host = ThingRecordHost::current();
    if (!host) return false;
    // An owner who is not registered, or whose record is not a player's, gives null and counts as
    // no team mate.
    const auto owner = std::dynamic_pointer_cast<UsData>(host->recordOf(ownerCharId));
    const RoleData* hero = host->hero();
    // Team 0 means no team, so two players without one do not match.
    return owner && hero && owner->teamId != 0 && owner->teamId == hero->teamId;
}
