#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Vector3.h"
#include "engine/physics/Ray.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "entities/core/ThingMap.h"

class AnData;
class AnimalPlayer;
class BossDeadThing;
class CollectItemThing;
class DropItemThing;
class NpcPlayer;
class QOR_CharData;
class ScData;
class SceneObjData;
class ThingPlayer;
class UsData;
class UserPlayer;

// The single registry of live entities and the factory that turns records into entities: one
// queued record becomes an entity every third tick of the "default" frame timer, queued
// removals leave one per tick. Around the map it keeps the boss-hate pairs, the scene objects
// the automatic battle must not collect and the counter of client-made ids. Main thread only.
class ThingUtil {
  public:
    using Entity = ThingMap::Entity;

    static constexpr engine::Vector3 Default_Body_Center{0, 0.9f, 0};
    static constexpr engine::Vector3 Default_Body_Size{0.8f, 1.8f, 0.8f};
    static constexpr const char* kLongMaiCid = "500000113";

    // Created on first use; it serves the records as their host.
    static ThingUtil& instance();
    // Disposes every entity and starts afresh, with the counters and caches (tests).
    static void reset();

    void add(const Entity& thing);
    std::shared_ptr<UserPlayer> addUser(const std::shared_ptr<UsData>& record);
    std::shared_ptr<AnimalPlayer> addAnimal(const std::shared_ptr<AnData>& record);
    std::shared_ptr<AnimalPlayer> addLongMai(const std::shared_ptr<AnData>& record);
    std::shared_ptr<NpcPlayer> addNpc(const std::shared_ptr<AnData>& record);
    // Null for follow types 2 and outside 1 to 7, and for a record that is no follower.
    std::shared_ptr<AnimalPlayer> addPet(const std::shared_ptr<AnData>& record);
    std::shared_ptr<CollectItemThing> addCollectThing(const std::shared_ptr<SceneObjData>& record);
    // The drop's body is built before it is added.
    std::shared_ptr<DropItemThing> addDropThing(const std::shared_ptr<SceneObjData>& record);
    std::shared_ptr<BossDeadThing> addBossDeadThing(const std::shared_ptr<QOR_CharData>& record);
    Entity addSwimBoatTing(const std::shared_ptr<QOR_CharData>& record, std::int64_t selfRoleId,
                           std::int64_t otherRoleId);
    Entity addEffect(const std::shared_ptr<ScData>& record);
    Entity addExitEffect(const std::shared_ptr<ScData>& record);

    void addNewObj(const std::shared_ptr<AnData>& record);
    std::shared_ptr<AnData> getInDelayList(std::int64_t id) const;
    void removeDelayObj(std::int64_t id);

    Entity getThingById(std::int64_t id) const { return _map.get(id); }
    // A text that is not a decimal number gives null.
    Entity getThingById(std::string_view id) const;
    const std::unordered_map<std::int64_t, Entity>& getAllThings() const { return _map.thingDic; }
    const ThingMap& map() const { return _map; }
    void remove(const ThingPlayer& thing) { _map.remove(thing); }
    void removeThing(std::int64_t id);
    void delayRemoveThing(std::int64_t id);
    // Everything but the hero.
    void removeAll();

    // The entity under a screen point, through the main camera.
    Entity onMouseDown(engine::Vector3 screenPosition);

    static engine::Vector3 getBodilySize(const std::string& cid);
    static engine::Vector3 getBodilyCenter(const std::string& cid);

    void hideParticls();
    void updateShieldState();
    void resetAllName();
    // Every entity plays its current action again, players after re-applying their states.
    void resetAction();
    void hideZhanQi() {}
    void updateNpcTaskState() {}

    void SetBossHateId(std::int64_t bossId, std::int64_t hateId);
    std::int64_t GetHateIDByBossId(std::int64_t bossId) const;
    std::vector<std::int64_t> GetBossHateListByRoldId(std::int64_t id) const;
    void CloseAllBossHateIcom();

    void AddNotCollectObj(std::int64_t id);
    void SetCannotCollectObjInHook(std::string_view id);
    void RemoveNotCollectObj(std::int64_t id);
    void RemoveNotCollectObj(std::string_view id);
    const std::vector<std::int64_t>& GetNotCollectObjList() const { return NotCollectObjList; }

    // -1, -2, -3 ... for the whole run.
    static std::int64_t CreateClientRoleId();
    void TestDropItem();

    // Boss id -> the id it hates most, in the order the bosses were first stored.
    std::vector<std::pair<std::int64_t, std::int64_t>> BossHateList;
    std::map<std::int32_t, std::int64_t> KBTitleList{{1, 0}, {2, 0}, {3, 0}};
    std::vector<std::int64_t> NotCollectObjList;

    std::vector<std::shared_ptr<AnData>> delayAddList;
    std::vector<std::int64_t> delayRemoveList;
    engine::Ray ray;
    std::optional<engine::RaycastHit> hit;
    engine::Ref<engine::GameObject> target;
    Entity target_player;

  private:
    ThingUtil();

    template <typename T, typename Record>
    std::shared_ptr<T> create(const std::shared_ptr<Record>& record);
    void OnDelayAdd();
    void OnDelayRemove();
    void createFrom(const std::shared_ptr<AnData>& record);
    void createSceneObject(const std::shared_ptr<AnData>& record);
    std::vector<Entity> snapshot() const;

    ThingMap _map;
    engine::Delegate<void()> onDelayAdd_;
    engine::Delegate<void()> onDelayRemove_;

    static inline std::unordered_map<std::string, engine::Vector3> sizeDic;
    static inline std::unordered_map<std::string, engine::Vector3> centerDic;
    static inline std::int64_t staticId = 0;
};
