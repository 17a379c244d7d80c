/*
 * Keeps the registry of the scene's entities and turns data records into them. A new record waits
 * in a queue until a timer call hands it to createFrom(), which picks the entity class by kind and
 * registers the result; delayed removals drain through a second queue the same way. Bulk
 * operations walk a snapshot, so entities may come and go meanwhile. The record host in the first
 * half carries HP changes from the records back to the entities. Cached body boxes, boss-hate
 * pairs and the do-not-collect list are kept here as well.
 */
#include "entities/core/ThingUtil.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "combat/HookControl.h"
#include "core/GlobalVar.h"
#include "core/MsgUtil.h"
#include "core/QOR_FrameTimer.h"
#include "core/QOR_FrameTimerManager.h"
#include "data/JsonUtil.h"
#include "data/QOR_ConfigManager.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "entities/PlayerData.h"
#include "entities/RolePlayer.h"
#include "entities/core/ThingPlayer.h"
#include "entities/living/AnimalPlayer.h"
#include "entities/living/FaQiObject.h"
#include "entities/living/Pet.h"
#include "entities/living/SwordsMan.h"
#include "entities/player/UserPlayer.h"
#include "entities/records/ActorSceneObjType.h"
#include "entities/records/AnKind.h"
#include "entities/records/IFollower.h"
#include "entities/records/PetData.h"
#include "entities/records/QOR_CharData.h"
#include "entities/records/RoleData.h"
#include "entities/records/SceneObjData.h"
#include "entities/records/ThingRecordHost.h"
#include "entities/records/UsData.h"
#include "entities/world_objects/BossDeadThing.h"
#include "entities/world_objects/CollectItemThing.h"
#include "entities/world_objects/DropItemThing.h"
#include "entities/world_objects/NpcPlayer.h"
#include "entities/world_objects/QOR_ExitEffect.h"
#include "entities/world_objects/QOR_SwimBoatThing.h"
#include "entities/world_objects/SceneEffect.h"
#include "world/DupType.h"
#include "world/MapUtil.h"
#include "world/QOR_ExitData.h"

namespace {

// Accepts the text only when the whole of it is a number: "-5" gives -5, while "12a", " 12", an
// empty text or a value beyond 64 bits gives nullopt.
std::optional<std::int64_t> parseDecimal(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// The CharId form: up to 16 hexadecimal digits, two's complement for negative ids.
std::optional<std::int64_t> parseHex(std::string_view text) {
    // Read as unsigned so that the upper half of the range fits: "FFFFFFFFFFFFFFFF" becomes -1
    // after the cast. A minus sign or a "0x" prefix makes the parse fail.
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(value);
}

// The inverse of parseHex(): 255 becomes "FF" and -1 becomes sixteen F. The buffer holds those 16
// digits plus the terminating zero.
std::string hexText(std::int64_t id) {
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%llX",
                  static_cast<unsigned long long>(static_cast<std::uint64_t>(id)));
    return buffer;
}

// Null when the table or the row is missing; the callers then keep their default box. The returned
// pointer shares ownership of the table, so it may be held on its own.
std::shared_ptr<const engine::Json> bodilyRow(const std::string& cid) {
    auto table = QOR_ConfigManager::getInstance().getJsonTable("bodily");
    if (!table) return nullptr;
    const engine::Json* row = JsonUtil::getJsonObject(table.get(), cid);
    if (!row) return nullptr;
    // The row lives as long as the table it belongs to.
    return std::shared_ptr<const engine::Json>(table, row);
}

// The path is dotted, so "size.1" picks entry 1 of the row's size. The values are read as text and
// then parsed.
float bodilyValue(const engine::Json& row, std::string_view path) {
    return JsonUtil::parseFloat(JsonUtil::getString(&row, path).value_or(""));
}

// The entity steps that follow a record's HP change, and the registry's answers to records.
class RegistryRecordHost : public ThingRecordHost {
  public:
    std::shared_ptr<ThingData> recordOf(std::int64_t roleId) override {
        auto thing = ThingUtil::instance().getThingById(roleId);
        return thing ? thing->data() : nullptr;
    }
    RoleData* hero() override { return PlayerData::getInstance().data().get(); }
    void resetAllName() override { ThingUtil::instance().resetAllName(); }

    // Three independent reactions to one HP change: the Lua event, the HP bar of the selected
    // target, and the hero's state at zero HP. A record without a registered entity triggers none
    // of them.
    void onHpChanged(AnData& record) override {
        const auto thing = ThingUtil::instance().getThingById(record.roleId);
        if (!thing) return;
        const std::shared_ptr<ThingData>& shown = thing->data();
        if ((record.kind == AnKind::MONSTER || record.kind == AnKind::PLAYER) &&
            dynamic_cast<AnimalPlayer*>(thing.get()) && shown) {
            // HP, kind and cid come from the changed record, while name, gender and level come
            // from the record the entity is showing.
            MsgUtil::dispatchToLua({engine::Value("ON_MONSTER_HP"), engine::Value(record.hp()),
                                    engine::Value(record.maxHp()), engine::Value(record.kind),
                                    engine::Value(record.cid().value_or("")), engine::Value(1),
                                    engine::Value(record.roleId),
                                    engine::Value(shown->nickname().value_or("")),
                                    engine::Value(shown->gender), engine::Value(shown->lvl())});
        }
        // The bar is touched only while the hero's fight_state is 1 and this entity is the
        // selected one; other entities keep their title and bar as they are.
        PlayerData& player = PlayerData::getInstance();
        if (player.data() && player.data()->fight_state == 1 &&
            player.selectedId() == record.roleId) {
            thing->settitletext(true);
            thing->setHpBarState(true);
            thing->sethp(record.hp(), record.maxHp());
        }
        if (record.hp() == 0) {
            if (auto* hero = dynamic_cast<RolePlayer*>(thing.get())) hero->setState(true);
        }
    }
};

// The host looks up ThingUtil and PlayerData only when one of its methods runs. That is why it can
// be installed during static initialization and from the ThingUtil constructor without calling
// instance() recursively.
void installRecordHost() {
    ThingRecordHost::install(std::make_shared<RegistryRecordHost>());
}

// The records find the registry and the hero as soon as the module is loaded.
const bool recordHostInstalled = (installRecordHost(), true);

// Holds the slot rather than the object, so reset() can swap the instance while the slot itself
// stays put. Being a function-local static, it is ready even for a caller that runs during static
// initialization.
std::unique_ptr<ThingUtil>& instanceSlot() {
    // Never destroyed: entities left at exit must not outlive the timers they unregister from.
    static auto* slot = new std::unique_ptr<ThingUtil>();
    return *slot;
}

}  // namespace

// Both delegates are bound once and kept, because the timer manager is given the same delegate to
// start and to stop a queue.
ThingUtil::ThingUtil()
    : onDelayAdd_(engine::Delegate<void()>::bind(this, &ThingUtil::OnDelayAdd)),
      onDelayRemove_(engine::Delegate<void()>::bind(this, &ThingUtil::OnDelayRemove)) {
    installRecordHost();
}

// Creates the registry on first use and again after the slot has been emptied. There is no locking
// here.
ThingUtil& ThingUtil::instance() {
    auto& slot = instanceSlot();
    if (!slot) slot.reset(new ThingUtil());
    return *slot;
}

// The timers go first, so no queued callback can reach the old instance. The entities are disposed
// while the slot is still filled, so instance() keeps returning the old registry during their
// cleanup.
void ThingUtil::reset() {
    auto& slot = instanceSlot();
    if (slot) {
        auto timer = QOR_FrameTimerManager::getInstance("default");
        timer->remove(slot->onDelayAdd_);
        timer->remove(slot->onDelayRemove_);
        for (const Entity& thing : slot->snapshot()) thing->dispose();
    }
    slot.reset();
    // Without these resets the next registry would reuse old body boxes and go on counting client
    // ids; afterwards CreateClientRoleId() starts at -1 again.
    sizeDic.clear();
    centerDic.clear();
    staticId = 0;
    instance();
}

// The copy holds shared ownership, so callers can loop over it while entities are added to or
// removed from the map. Null entries and the entry under id 0 are left out.
std::vector<ThingUtil::Entity> ThingUtil::snapshot() const {
    std::vector<Entity> things;
    things.reserve(_map.thingDic.size());
    for (const auto& [id, thing] : _map.thingDic) {
        if (id != 0 && thing) things.push_back(thing);
    }
    return things;
}

// Attaches the record but does not register the entity. The caller can still prepare it, as
// addDropThing() does by loading the body, before add() makes it findable.
template <typename T, typename Record>
std::shared_ptr<T> ThingUtil::create(const std::shared_ptr<Record>& record) {
    auto thing = std::make_shared<T>();
    thing->data(record);
    return thing;
}

void ThingUtil::add(const Entity& thing) {
    _map.add(thing);
}

std::shared_ptr<UserPlayer> ThingUtil::addUser(const std::shared_ptr<UsData>& record) {
    auto thing = create<UserPlayer>(record);
    add(thing);
    return thing;
}

std::shared_ptr<AnimalPlayer> ThingUtil::addAnimal(const std::shared_ptr<AnData>& record) {
    auto thing = create<AnimalPlayer>(record);
    add(thing);
    return thing;
}

std::shared_ptr<AnimalPlayer> ThingUtil::addLongMai(const std::shared_ptr<AnData>& record) {
    // Set before the entity exists, so the mark is already on the record when data() hands it
    // over.
    record->ShowLongMaiDi = true;
    return addAnimal(record);
}

std::shared_ptr<NpcPlayer> ThingUtil::addNpc(const std::shared_ptr<AnData>& record) {
    auto thing = create<NpcPlayer>(record);
    add(thing);
    return thing;
}

namespace {

// The entity class and follow ranges of a follow type; null for types 2 and outside 1 to 7.
std::shared_ptr<AnimalPlayer> makeFollower(std::int32_t followType) {
    switch (followType) {
        case PetData::kPet:
        case PetData::kSpiritBeast:
        case PetData::kFairyChild:
            return std::make_shared<Pet>(2, 3);
        case PetData::kEscort:
            return std::make_shared<Pet>(2.7f, 3.7f);
        case PetData::kSwordsman:
            return std::make_shared<SwordsMan>(4, 6);
        case PetData::kMagicItem:
            return std::make_shared<FaQiObject>();
        default:
            return nullptr;
    }
}

}  // namespace

// Returns null without registering anything when the record is no follower or its type has no
// entity class. A missing master does not stop the follower from being added; only the link on the
// master's side is skipped.
std::shared_ptr<AnimalPlayer> ThingUtil::addPet(const std::shared_ptr<AnData>& record) {
    auto* follower = dynamic_cast<IFollower*>(record.get());
    if (!follower) {
        engine::Log::info("addPet: not a follower record " + std::to_string(record->roleId));
        return nullptr;
    }
    const std::int32_t type = follower->followType();
    std::shared_ptr<AnimalPlayer> thing = makeFollower(type);
    if (!thing) return nullptr;
    // Must come before data(), so that the entity receives the record with the shadow already
    // switched on.
    if (type == PetData::kSwordsman) record->showShadow = true;
    thing->data(record);
    if (type == PetData::kEscort || type == PetData::kSwordsman) {
        thing->setRideState(RideState::Mount);
    }
    // Tells the master's record which follower it now has. A master that is not registered, or is
    // not a UserPlayer with a UsData record, leaves the cast null.
    if (auto master = std::dynamic_pointer_cast<UserPlayer>(getThingById(follower->master_id()))) {
        if (auto* masterRecord = dynamic_cast<UsData*>(master->data().get())) {
            // The order follows the follow types from 1: type 3 reads field[2], the escort_id.
            // Type 2 has no field, but makeFollower() has already returned null for it and for
            // types outside 1 to 7, so the index stays within 0 to 6 and never meets the null
            // slot. A new follow type needs an entry both here and there.
            std::int64_t* field[] = {&masterRecord->pet_id,    nullptr,
                                     &masterRecord->escort_id, &masterRecord->wuxia_id,
                                     &masterRecord->faqi_id,   &masterRecord->lingshou_id,
                                     &masterRecord->xianwa_id};
            *field[type - 1] = record->roleId;
        }
    }
    add(thing);
    return thing;
}

std::shared_ptr<CollectItemThing> ThingUtil::addCollectThing(
    const std::shared_ptr<SceneObjData>& record) {
    // The order matters: the camp id is converted on the record itself, so applyCampModel() and
    // the entity both see the converted value.
    record->camp_id(CollectItemThing::guildWarCamp(record->camp_id()));
    CollectItemThing::applyCampModel(*record);
    auto thing = create<CollectItemThing>(record);
    add(thing);
    return thing;
}

std::shared_ptr<DropItemThing> ThingUtil::addDropThing(
    const std::shared_ptr<SceneObjData>& record) {
    auto thing = create<DropItemThing>(record);
    // The body load is started before registration, as in addEffect(); the other add methods leave
    // loading to the entity.
    thing->loadBody();
    add(thing);
    return thing;
}

std::shared_ptr<BossDeadThing> ThingUtil::addBossDeadThing(
    const std::shared_ptr<QOR_CharData>& record) {
    auto thing = create<BossDeadThing>(record);
    add(thing);
    return thing;
}

ThingUtil::Entity ThingUtil::addSwimBoatTing(const std::shared_ptr<QOR_CharData>& record,
                                             std::int64_t selfRoleId, std::int64_t otherRoleId) {
    // Built by hand because create() only default-constructs, and the boat needs both role ids in
    // its constructor.
    auto thing = std::make_shared<QOR_SwimBoatThing>(selfRoleId, otherRoleId);
    thing->data(record);
    add(thing);
    return thing;
}

ThingUtil::Entity ThingUtil::addEffect(const std::shared_ptr<ScData>& record) {
    auto thing = create<SceneEffect>(record);
    thing->loadBody();
    add(thing);
    return thing;
}

ThingUtil::Entity ThingUtil::addExitEffect(const std::shared_ptr<ScData>& record) {
    auto thing = create<QOR_ExitEffect>(record);
    add(thing);
    return thing;
}

// Null records are ignored. The timer is started only when the list goes from empty to one entry;
// later records join the running one.
void ThingUtil::addNewObj(const std::shared_ptr<AnData>& record) {
    if (!record) return;
    delayAddList.push_back(record);
    if (delayAddList.size() == 1) {
        QOR_FrameTimerManager::getInstance("default")->add("OnDelayAdd", 3, 0, onDelayAdd_, {}, -1);
    }
}

// Builds one record per timer call, oldest first, which spreads the cost of a crowded scene: five
// queued records take five calls.
void ThingUtil::OnDelayAdd() {
    if (!delayAddList.empty()) {
        // The copied pointer keeps the record alive after the erase. Since it leaves the list
        // first, getInDelayList() no longer reports it while its entity is being built.
        const std::shared_ptr<AnData> record = delayAddList.front();
        delayAddList.erase(delayAddList.begin());
        createFrom(record);
    }
    // Tested after the creation, so records queued by that step keep the timer going. It also ends
    // the timer when removeDelayObj() or removeAll() has emptied the list in between.
    if (delayAddList.empty()) QOR_FrameTimerManager::getInstance("default")->remove(onDelayAdd_);
}

// The kind is only a number on the record, so the cases that need a subclass check the real type
// first. A mismatch breaks out to the log line at the end, a handled record returns, and an
// unknown kind is dropped silently.
void ThingUtil::createFrom(const std::shared_ptr<AnData>& record) {
    switch (record->kind) {
        case AnKind::PLAYER:
            if (auto user = std::dynamic_pointer_cast<UsData>(record)) {
                addUser(user);
                MsgUtil::dispatchToLua({engine::Value("CREATE_USER")});
                return;
            }
            break;
        case AnKind::MONSTER:
            if (record->cid() == kLongMaiCid) {
                addLongMai(record);
            } else {
                addAnimal(record);
            }
            return;
        case AnKind::NPC:
            addNpc(record);
            return;
        case AnKind::PET:
            if (dynamic_cast<IFollower*>(record.get())) {
                addPet(record);
                return;
            }
            break;
        case AnKind::SCENE_OBJ:
            if (dynamic_cast<SceneObjData*>(record.get())) {
                createSceneObject(record);
                return;
            }
            break;
        default:
            return;
    }
    engine::Log::info("OnDelayAdd: record " + std::to_string(record->roleId) + " of kind " +
                      std::to_string(record->kind) + " has the wrong type");
}

// Relies on createFrom() having checked the type with a dynamic_cast, which is why the static cast
// is enough. Subtypes not listed here create nothing.
void ThingUtil::createSceneObject(const std::shared_ptr<AnData>& record) {
    auto sceneObject = std::static_pointer_cast<SceneObjData>(record);
    switch (sceneObject->subType) {
        case ActorSceneObjType::eGate: {
            // A gate is not shown from its own record: a separate exit record is filled from it,
            // with the same role id, so the exit is found and removed under the gate's id.
            auto exit = std::make_shared<QOR_ExitData>();
            exit->roleId = sceneObject->roleId;
            // For a gate the gender field carries the scene id.
            exit->sceneId = sceneObject->gender;
            exit->kind = AnKind::EXIT;
            exit->category("sceneeffect");
            exit->srcCid("chuansong");
            exit->px = sceneObject->px;
            exit->py = sceneObject->py;
            exit->targetX = sceneObject->gateTargetPx;
            exit->targetY = sceneObject->gateTargetPy;
            exit->showShadow = false;
            exit->nickname(JsonUtil::getString(exit->SceneCfg().get(), "name"));
            addExitEffect(exit);
            break;
        }
        case ActorSceneObjType::eDrop:
            addDropThing(sceneObject);
            break;
        case ActorSceneObjType::eCollect:
            addCollectThing(sceneObject);
            break;
        case ActorSceneObjType::eBonfire:
            addAnimal(record);
            break;
        default:
            break;
    }
}

// Finds records that are still waiting and so have no entity yet for getThingById() to return.
// Gives the first match, or null.
std::shared_ptr<AnData> ThingUtil::getInDelayList(std::int64_t id) const {
    for (const auto& record : delayAddList) {
        if (record->roleId == id) return record;
    }
    return nullptr;
}

// Cancels a creation that has not happened yet, taking out the first match only. The timer is left
// alone; OnDelayAdd() stops it on its next call if the list is now empty.
void ThingUtil::removeDelayObj(std::int64_t id) {
    const auto found = std::find_if(delayAddList.begin(), delayAddList.end(),
                                    [id](const auto& record) { return record->roleId == id; });
    if (found != delayAddList.end()) delayAddList.erase(found);
}

// Expects decimal text, unlike the hexadecimal ids of the do-not-collect methods: "1F" gives null
// here.
ThingUtil::Entity ThingUtil::getThingById(std::string_view id) const {
    const auto parsed = parseDecimal(id);
    return parsed ? getThingById(*parsed) : nullptr;
}

// An unknown id does nothing and sends no event, so a repeated removal is harmless.
void ThingUtil::removeThing(std::int64_t id) {
    // This shared pointer keeps the entity alive after the map lets go of it, so dispose() can
    // still run.
    const Entity thing = _map.get(id);
    if (!thing) return;
    if (const auto& record = thing->data()) {
        auto& shown = PlayerData::getInstance().showingList;
        shown.erase(std::remove(shown.begin(), shown.end(), record->roleId), shown.end());
        // Also ends a collection in progress, since it clears the collecting id when that is this
        // entity.
        RemoveNotCollectObj(record->roleId);
    }
    // Out of the map before dispose(), so lookups made during the cleanup no longer find it. Lua
    // is told last, once the entity is gone.
    _map.remove(*thing);
    thing->dispose();
    MsgUtil::dispatchToLua({engine::Value("DESTROY_OBJ")});
}

// The same id may be queued twice; the second removeThing() then finds no entity and returns. As
// with the add queue, only the first entry starts the timer.
void ThingUtil::delayRemoveThing(std::int64_t id) {
    delayRemoveList.push_back(id);
    if (delayRemoveList.size() == 1) {
        QOR_FrameTimerManager::getInstance("default")->add("OnDelayRemove", 1, 0, onDelayRemove_,
                                                           {}, -1);
    }
}

void ThingUtil::OnDelayRemove() {
    if (!delayRemoveList.empty()) {
        const std::int64_t id = delayRemoveList.front();
        // Taken off before the removal, so ids queued by the cleanup land behind it and keep the
        // timer running.
        delayRemoveList.erase(delayRemoveList.begin());
        removeThing(id);
    }
    if (delayRemoveList.empty()) {
        QOR_FrameTimerManager::getInstance("default")->remove(onDelayRemove_);
    }
}

// Empties the scene but keeps the hero, the RolePlayer. The ids are collected first and each goes
// through removeThing(), so the lists and the Lua event are handled as for a single removal.
void ThingUtil::removeAll() {
    std::vector<std::int64_t> ids;
    for (const Entity& thing : snapshot()) {
        if (!dynamic_cast<RolePlayer*>(thing.get()))
            ids.push_back(thing->data() ? thing->data()->roleId : 0);
    }
    for (std::int64_t id : ids) removeThing(id);
    // Cleared after the removals, so anything queued while entities were being disposed is dropped
    // too. The queue timers stop themselves on their next call, when they find an empty list.
    delayAddList.clear();
    delayRemoveList.clear();
    HookControl::Instance().gCurClientCount = 0;
}

// Returns the entity under a screen point, and stores the ray, the hit and the object struck along
// the way. No camera or no hit gives null and leaves the remembered entity unchanged.
ThingUtil::Entity ThingUtil::onMouseDown(engine::Vector3 screenPosition) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) {
        engine::Log::error("相机或者点为空");
        return nullptr;
    }
    ray = camera->screenPointToRay(screenPosition);
    hit = engine::Physics::raycast(ray);
    if (!hit) return nullptr;
    engine::GameObject* object = hit->collider ? hit->collider->gameObject() : hit->object;
    target = object;
    if (!object) return target_player;
    // The name of a struck object is read as a decimal role id. If it is not a number,
    // target_player keeps its earlier value and that one is returned.
    if (const auto id = parseDecimal(object->name())) target_player = _map.get(*id);
    return target_player;
}

// The box size for a cid, from the bodily table or the default. The default is cached too, so each
// cid is looked up in the table once until reset() clears the cache.
engine::Vector3 ThingUtil::getBodilySize(const std::string& cid) {
    if (const auto found = sizeDic.find(cid); found != sizeDic.end()) return found->second;
    engine::Vector3 size = Default_Body_Size;
    if (const auto row = bodilyRow(cid)) {
        size = {bodilyValue(*row, "size.0"), bodilyValue(*row, "size.1"),
                bodilyValue(*row, "size.2")};
    }
    sizeDic.emplace(cid, size);
    return size;
}

engine::Vector3 ThingUtil::getBodilyCenter(const std::string& cid) {
    if (const auto found = centerDic.find(cid); found != centerDic.end()) return found->second;
    engine::Vector3 center = Default_Body_Center;
    if (const auto row = bodilyRow(cid)) {
        if (JsonUtil::getJsonObject(row.get(), "center")) {
            center = {bodilyValue(*row, "center.0"), bodilyValue(*row, "center.1"),
                      bodilyValue(*row, "center.2")};
        } else {
            // Without a center of its own, the box is raised by half its height so that it stands
            // on the origin: a size.1 of 2.4 gives the center (0, 1.2, 0).
            center = {0, bodilyValue(*row, "size.1") / 2, 0};
        }
    }
    centerDic.emplace(cid, center);
    return center;
}

void ThingUtil::hideParticls() {
    for (const Entity& thing : snapshot()) thing->hideParticls();
}

void ThingUtil::updateShieldState() {
    for (const Entity& thing : snapshot()) thing->hideShield();
}

void ThingUtil::resetAllName() {
    for (const Entity& thing : snapshot()) thing->refreshName();
}

// Makes every entity run its current action again, forced so that it is not skipped for being the
// one already set. Users whose record is a UsData get setState(true) first.
void ThingUtil::resetAction() {
    for (const Entity& thing : snapshot()) {
        if (dynamic_cast<UsData*>(thing->data().get())) {
            if (auto* user = dynamic_cast<UserPlayer*>(thing.get())) user->setState(true);
        }
        thing->forceUpdate(thing->curAction(), true, -1, 0, false);
    }
}

// Keeps one pair per boss: setting boss 7 to 100 and then to 200 leaves only (7, 200). Lua
// receives both ids in the hexadecimal form.
void ThingUtil::SetBossHateId(std::int64_t bossId, std::int64_t hateId) {
    const auto found = std::find_if(BossHateList.begin(), BossHateList.end(),
                                    [bossId](const auto& pair) { return pair.first == bossId; });
    if (found != BossHateList.end()) {
        found->second = hateId;
    } else {
        BossHateList.emplace_back(bossId, hateId);
    }
    MsgUtil::dispatchToLua({engine::Value("DESTROY_OBJ"), engine::Value(hexText(bossId)),
                            engine::Value(hexText(hateId))});
}

// Gives 0 when the boss has no pair, so 0 stands for no target.
std::int64_t ThingUtil::GetHateIDByBossId(std::int64_t bossId) const {
    for (const auto& [boss, hate] : BossHateList) {
        if (boss == bossId) return hate;
    }
    return 0;
}

// The reverse lookup: one entity can be the target of several bosses, so the answer is a list,
// empty when there are none.
std::vector<std::int64_t> ThingUtil::GetBossHateListByRoldId(std::int64_t id) const {
    std::vector<std::int64_t> bosses;
    for (const auto& [boss, hate] : BossHateList) {
        if (hate == id) bosses.push_back(boss);
    }
    return bosses;
}

// The icon is switched off only on the hero, and only if he is still registered, but the pairs of
// all holders are dropped.
void ThingUtil::CloseAllBossHateIcom() {
    for (const auto& [boss, hate] : BossHateList) {
        const Entity holder = _map.get(hate);
        if (holder && dynamic_cast<RolePlayer*>(holder.get())) holder->SetBossHateImg(false);
    }
    BossHateList.clear();
}

// Duplicates are refused, which lets RemoveNotCollectObj() erase a single entry and be done.
void ThingUtil::AddNotCollectObj(std::int64_t id) {
    if (std::find(NotCollectObjList.begin(), NotCollectObjList.end(), id) ==
        NotCollectObjList.end()) {
        NotCollectObjList.push_back(id);
    }
}

// The text is a hexadecimal id, so "1F" means 31; text that does not parse is ignored.
void ThingUtil::SetCannotCollectObjInHook(std::string_view id) {
    if (const auto parsed = parseHex(id)) AddNotCollectObj(*parsed);
}

void ThingUtil::RemoveNotCollectObj(std::int64_t id) {
    const auto found = std::find(NotCollectObjList.begin(), NotCollectObjList.end(), id);
    if (found != NotCollectObjList.end()) NotCollectObjList.erase(found);
    // Runs even when the id was not on the list, because removeThing() relies on it to end the
    // collection of an entity that disappears. -1 means nothing is being collected.
    if (id == GlobalVar::m_CollectingId) GlobalVar::m_CollectingId = -1;
}

void ThingUtil::RemoveNotCollectObj(std::string_view id) {
    if (const auto parsed = parseHex(id)) RemoveNotCollectObj(*parsed);
}

// Counts down from -1, then -2 and so on. The increment comes first, so 0 is not handed out;
// snapshot() skips that id.
std::int64_t ThingUtil::CreateClientRoleId() {
    return -++staticId;
}

// Puts a fixed sample drop at the hero's feet, directly and without the add queue. With no hero
// the position keeps the record's initial values.
void ThingUtil::TestDropItem() {
    auto record = std::make_shared<SceneObjData>();
    record->subType = ActorSceneObjType::eDrop;
    record->roleId = 999999;
    record->kind = AnKind::SCENE_OBJ;
    record->cid("10405");
    record->amount = 99;
    if (RolePlayer* hero = RolePlayer::hero()) {
        record->px = hero->currentPoint().x;
        record->py = hero->currentPoint().y;
    }
    addDropThing(record);
}
