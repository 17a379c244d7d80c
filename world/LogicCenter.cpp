/*
 * Turns server messages into changes to actor records and live entities, and sends the login and
 * character requests. An actor arrives in parts: onSyncActorDesc finds or creates a pending record
 * by id, later description messages fill that record, and onSyncDataEnd hands it to the ThingUtil
 * registry and drops it from the pending map. Handlers for moves, stops and value updates then act
 * on the live entity, or on a record where no entity exists yet. getActorData is the shared lookup
 * behind this, and it depends on localPlayerId, which onSyncSelfGlobalId sets. Init must run
 * before messages can reach the handlers, and each handler must read its fields in wire order.
 */
#include "world/LogicCenter.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <vector>

#include "combat/HookControl.h"
#include "combat/battle/FightControl.h"
#include "core/AppFacade.h"
#include "core/GlobalVar.h"
#include "core/MsgUtil.h"
#include "core/QOR_MathUtil.h"
#include "data/CommonConfig.h"
#include "data/PackConfig.h"
#include "engine/core/Log.h"
#include "engine/time/Time.h"
#include "entities/PlayerData.h"
#include "entities/core/ThingUtil.h"
#include "entities/living/Pet.h"
#include "entities/player/UserPlayer.h"
#include "entities/records/ActorSceneObjType.h"
#include "entities/records/AnKind.h"
#include "entities/records/MonsterData.h"
#include "entities/records/MorvathData.h"
#include "entities/records/PetData.h"
#include "entities/records/QOR_WingData.h"
#include "entities/records/RecordRow.h"
#include "entities/records/RoleData.h"
#include "entities/records/S2CUpdateDescCmd.h"
#include "entities/records/SceneObjData.h"
#include "entities/records/UsData.h"
#include "interp/host/ScriptManager.h"
#include "net/ByteBuffer.h"
#include "net/Clt2LogicRpcMsg.h"
#include "net/MessageDispatcher.h"
#include "net/NetStreamWriterPool.h"
#include "resources/GameConfigParams.h"
#include "resources/ServerConfig.h"
#include "world/QOR_MapConfig.h"

namespace {

// The pointer is returned by reference so that Instance() can fill it and reset() can empty it.
// Being a function-local static, it is built on first use, whatever the start-up order of other
// globals.
std::unique_ptr<LogicCenter>& current() {
    static std::unique_ptr<LogicCenter> center;
    return center;
}

// Positions travel as world units times 100.
float position(std::int32_t wire) {
    // 1250 on the wire becomes 12.5. The signed and unsigned overloads are chosen by the Read call
    // at the call site, so exchanging ReadInt and ReadUInt there also changes how a word with its
    // top bit set is understood.
    return static_cast<float>(wire) / 100.0f;
}

float position(std::uint32_t wire) {
    return static_cast<float>(wire) / 100.0f;
}

// Gives speed as a multiple of the base speed: with a base of 200, a wire value of 300 becomes
// 1.5. Taking a double keeps integer callers from dividing as integers.
double speedFactor(double wire) {
    return wire / CommonConfig::getBaseSpeed();
}

ThingUtil& registry() {
    return ThingUtil::instance();
}

// Null when the id is not registered, and also when it belongs to an entity of another class, so
// callers need one test for both cases.
std::shared_ptr<AnimalPlayer> liveAnimal(std::int64_t id) {
    return std::dynamic_pointer_cast<AnimalPlayer>(registry().getThingById(id));
}

// Null for a player who has a record but no entity yet; updates that must survive until then have
// to go to the record from getActorData.
std::shared_ptr<UserPlayer> livePlayer(std::int64_t id) {
    return std::dynamic_pointer_cast<UserPlayer>(registry().getThingById(id));
}

// Handlers that would stop the game on zeros (hero 0, scene 0) drop a short body instead.
bool holds(const ByteBuffer& buffer, int bytes, const char* message) {
    // Compares the unread remainder, not the whole body, and consumes nothing, so it belongs
    // before the first read and needs the total size of the fields to come.
    if (buffer.UnReadCount() >= bytes) return true;
    engine::Log::warning(std::string(message) + ": body of " +
                         std::to_string(buffer.UnReadCount()) + " bytes, " + std::to_string(bytes) +
                         " needed; dropped");
    return false;
}

std::string readText(ByteBuffer& buffer) {
    // The 16-bit prefix counts bytes, not characters. The length is read in its own statement
    // because it must leave the buffer before the text does.
    const std::uint16_t length = buffer.ReadUShort();
    const std::vector<std::uint8_t> bytes = buffer.ReadBytes(length);
    return {bytes.begin(), bytes.end()};
}

// The prefix is a single byte, so the block holds at most 255 bytes. loadChar writes a uid in the
// same shape.
std::vector<std::uint8_t> readShortBytes(ByteBuffer& buffer) {
    return buffer.ReadBytes(buffer.ReadByte());
}

// UTF-16 code units of a UTF-8 text: one per character, two above the basic plane.
std::size_t utf16Length(const std::string& text) {
    std::size_t units = 0;
    // Iterating as unsigned char matters: with a signed char, bytes of 0xF0 and above would be
    // negative and the comparison below would fail.
    for (unsigned char c : text) {
        // Bytes of the form 10xxxxxx continue a character already counted by its lead byte.
        if ((c & 0xC0) == 0x80) continue;
        // A lead byte from 0xF0 up starts a four-byte sequence, which needs a surrogate pair. A
        // text of one ASCII letter, one two-byte letter and one four-byte symbol is 7 bytes long
        // and counts 1 + 1 + 2 = 4.
        units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

std::string hexId(std::int64_t id) {
    // Sixteen hex digits for 64 bits plus the terminator. There are no leading zeros: 255 gives
    // "FF", while -1 gives sixteen F digits because the id is printed as unsigned.
    char text[17];
    std::snprintf(text, sizeof text, "%llX",
                  static_cast<unsigned long long>(static_cast<std::uint64_t>(id)));
    return text;
}

}  // namespace

LogicCenter& LogicCenter::Instance() {
    // Also builds a fresh center after reset(), with no pending records carried over.
    if (!current()) current() = std::make_unique<LogicCenter>();
    return *current();
}

// Destroys the center, so a reference kept from an earlier Instance() call is no longer valid.
void LogicCenter::reset() {
    current().reset();
}

void LogicCenter::Init() {
    ++initCount;
    // Clearing has to come before both registrations. Uninit empties the dispatcher's tables, so
    // running it later would remove the handlers just added; running it first also lets Init be
    // repeated.
    Uninit();
    ScriptManager::Instance().RegisterNetHandler();
    registerHandlers();
}

// Clears the handlers of the whole dispatcher, including those registered by other classes, not
// just the ones bound in registerHandlers.
void LogicCenter::Uninit() {
    MessageDispatcher::UnregisterAllHandlers();
    MessageDispatcher::UnregisterAllLuaPacketHandlers();
}

void LogicCenter::registerHandlers() {
    using P = Logic2CltProtocol;
    using Handler = void (LogicCenter::*)(ByteBuffer&);
    // Pairs a protocol id with a member function. The handlers share one signature, so a new
    // message of this family needs one more row in the table and no other registration code.
    struct Entry {
        P id;
        Handler handler;
    };
    static constexpr Entry raw[] = {
        {P::eSyncSelfGlobalId, &LogicCenter::onSyncSelfGlobalId},
        {P::eCreateStaticActor, &LogicCenter::onSyncCreateStaticActor},
        {P::eCreateMovingActor, &LogicCenter::onSyncMovingActor},
        {P::eDestroyActor, &LogicCenter::onDestroyActor},
        {P::eReadyForRun, &LogicCenter::onReadyForRun},
        {P::eAbility, &LogicCenter::onSyncAbility},
        {P::eActorDesc, &LogicCenter::onSyncActorDesc},
        {P::ePlayerExtDesc, &LogicCenter::onSyncPlayerDesc},
        {P::eFighterExtDesc, &LogicCenter::onSyncBattleData},
        {P::eBattleCmd, &LogicCenter::onSyncBattleCommand},
        {P::eSyncDataEnd, &LogicCenter::onSyncDataEnd},
        {P::eMoveBegin, &LogicCenter::onMoveBegin},
        {P::eMoveEnd, &LogicCenter::onMoveEnd},
        {P::eStopMove, &LogicCenter::onStopMove},
        {P::eChangePath, &LogicCenter::onChangePath},
        {P::eSetPos, &LogicCenter::onPositionChanged},
        {P::eChangeDirction, &LogicCenter::onChangeDirction},
        {P::eUpdateDesc, &LogicCenter::onUpdateDesc},
        {P::eSceneObjExtDesc, &LogicCenter::onSyncSceneObjExtDesc},
        {P::eFollowerExtDesc, &LogicCenter::onSyncFollowerExtDesc},
        {P::eAdvancedSkill, &LogicCenter::onAdvancedSkill},
        {P::eHighestHateId, &LogicCenter::onHighestHateId},
        {P::eQiPao, &LogicCenter::onPopBossTalk},
        {P::eExtraHp, &LogicCenter::onExtraHp},
    };
    for (const Entry& entry : raw) {
        MessageDispatcher::RegisterHandler(
            entry.id, MessageDispatcher::MessageHandle::bind(this, entry.handler));
    }
    // These two messages are keyed by Logic2CltRpcMsg and go into the separate Lua packet table,
    // so they cannot be rows of the table above.
    MessageDispatcher::RegisterLuaPacketHandler(
        Logic2CltRpcMsg::SwitchScene,
        MessageDispatcher::MessageHandle::bind(this, &LogicCenter::onSwitchScene));
    MessageDispatcher::RegisterLuaPacketHandler(
        Logic2CltRpcMsg::SyncDupMonsterPos,
        MessageDispatcher::MessageHandle::bind(this, &LogicCenter::syncDupMonsterPos));
}

// ---- login and characters

void LogicCenter::login(std::string name, const std::string& password) {
    const std::string edition = GameConfigParams::getParam("platform");
    engine::Log::info("LogicCenter.login:" + name + "   " + edition);
    // The account name is sent as name&platform: "bob" on platform "x" becomes "bob&x". A name
    // that already contains '&' passes unchanged, so a caller can choose the suffix itself.
    if (name.find('&') == std::string::npos) name += "&" + edition;
    MsgUtil::dispatchToLua(
        {engine::Value("START_LOGIN"), engine::Value(name), engine::Value(password)});
}

// The request has no payload; its message id says everything.
void LogicCenter::queryCharList() {
    NetStreamWriter::SendToLua(
        NetStreamWriterPool::Get(static_cast<std::uint16_t>(Clt2LogicRpcMsg::QueryCharList)));
}

void LogicCenter::createChar(const std::string& name, std::uint8_t job) {
    auto writer = NetStreamWriterPool::Get(static_cast<std::uint16_t>(Clt2LogicRpcMsg::CreateChar));
    // The length is counted in UTF-16 units although the bytes that follow are UTF-8. A single
    // three-byte character is sent as the count 1, its three bytes and then the closing zero, so
    // the count must not be used as a byte length.
    writer->WriteByte(static_cast<std::uint8_t>(utf16Length(name)));
    writer->WriteBytes({reinterpret_cast<const std::uint8_t*>(name.data()), name.size()});
    writer->WriteByte(0);
    writer->WriteByte(job);
    NetStreamWriter::SendToLua(std::move(writer));
}

// The uid is opaque here: the bytes received in a character reply go back as they came, behind a
// one-byte length.
void LogicCenter::loadChar(std::span<const std::uint8_t> uid) {
    auto writer = NetStreamWriterPool::Get(static_cast<std::uint16_t>(Clt2LogicRpcMsg::LoadChar));
    writer->WriteByte(static_cast<std::uint8_t>(uid.size()));
    writer->WriteBytes(uid);
    NetStreamWriter::SendToLua(std::move(writer));
}

void LogicCenter::onUserLoginRet(ByteBuffer& buffer) {
    // A result of 0 moves the login on to the character list; another value ends the sequence here
    // without a further request.
    if (buffer.ReadUInt() == 0) queryCharList();
}

void LogicCenter::onQueryCharListRet(ByteBuffer& buffer) {
    // With a zero first byte there is no character to load, so one is created with the user id as
    // its name and job 1. onCreateCharRet then continues with the load.
    if (buffer.ReadByte() == 0) {
        createChar(ServerConfig::userID(), 1);
        return;
    }
    // Just the first uid in the reply is read, so that character is the one entered. The temporary
    // vector lives until the call returns, which keeps the span in loadChar valid.
    loadChar(readShortBytes(buffer));
}

void LogicCenter::onCreateCharRet(ByteBuffer& buffer) {
    loadChar(readShortBytes(buffer));
}

// ---- records

std::shared_ptr<AnData> LogicCenter::getActorData(std::int64_t id) const {
    // The order of the lookups matters. The hero's record belongs to PlayerData and is found
    // whether or not an entity exists. A pending record comes before a live one, so an actor being
    // described again under the same id is filled in the new record. The delay list comes last,
    // for actors handed over but not yet built.
    if (id == localPlayerId) return PlayerData::getInstance().data();
    if (const auto pending = m_dicPreCreateData.find(id); pending != m_dicPreCreateData.end()) {
        return pending->second;
    }
    if (const ThingUtil::Entity thing = registry().getThingById(id)) {
        return std::dynamic_pointer_cast<AnData>(thing->data());
    }
    return registry().getInDelayList(id);
}

std::shared_ptr<AnData> LogicCenter::addPreCreateData(std::int64_t id, std::int32_t type) {
    // A second description of a pending id gets the same record back, even if the type differs, so
    // fields already filled are kept.
    if (const auto pending = m_dicPreCreateData.find(id); pending != m_dicPreCreateData.end()) {
        return pending->second;
    }
    std::shared_ptr<AnData> record;
    // The class chosen here decides which later messages apply: onSyncPlayerDesc needs a UsData,
    // onSyncSceneObjExtDesc a SceneObjData and onSyncFollowerExtDesc a PetData, and each ignores a
    // record of another class.
    switch (type) {
        case AnKind::PLAYER:
            record = std::make_shared<UsData>();
            break;
        case AnKind::MONSTER:
            record = std::make_shared<MonsterData>();
            break;
        case AnKind::NPC:
            // The server's NPCs read their row and stand alive as the spawn table's do.
            record = std::make_shared<MonsterData>();
            record->kind = AnKind::NPC;
            record->maxHp(1);
            record->hp(1);
            break;
        case AnKind::SCENE_OBJ:
            record = std::make_shared<SceneObjData>();
            break;
        case AnKind::PET:
            record = std::make_shared<PetData>();
            break;
        default:
            engine::Log::warning("actor " + std::to_string(id) + " of kind " +
                                 std::to_string(type) + " has no record class");
            // Nothing is stored for an unknown kind, so the later messages for this id find no
            // record and are ignored.
            return nullptr;
    }
    // onSyncDataEnd passes the record to the registry without a separate id, so the record must
    // carry it.
    record->roleId = id;
    m_dicPreCreateData[id] = record;
    return record;
}

void LogicCenter::onSyncSelfGlobalId(ByteBuffer& buffer) {
    if (!holds(buffer, sizeof(std::int64_t), "self global id")) return;
    // getActorData, the move filters and the Lua notifications compare ids with localPlayerId, so
    // this message has to come before those about the hero. The id is kept in three places that
    // must agree.
    localPlayerId = buffer.ReadLong();
    PlayerData::getInstance().data()->roleId = localPlayerId;
    GlobalVar::roleId = localPlayerId;
}

void LogicCenter::onSyncActorDesc(ByteBuffer& buffer) {
    const std::int64_t id = buffer.ReadLong();
    const std::uint8_t kind = buffer.ReadByte();
    // Bytes with no use here are still read, because skipping one would shift every later field.
    buffer.ReadByte();
    const std::uint16_t level = buffer.ReadUShort();
    const std::uint16_t speed = buffer.ReadUShort();
    const std::uint32_t configId = buffer.ReadUInt();
    const std::int8_t dirX = buffer.ReadSByte();
    const std::int8_t dirY = buffer.ReadSByte();
    buffer.ReadByte();
    const std::uint8_t camp = buffer.ReadByte();

    std::shared_ptr<AnData> record = getActorData(id);
    // Creates the pending record on first contact. The other description handlers look a record up
    // and give up when there is none, so this message must come first for a new actor.
    if (!record) record = addPreCreateData(id, kind);
    if (!record) return;
    record->gender = static_cast<std::int32_t>(configId);
    record->lvl(level);
    record->spd(speedFactor(speed));
    // The direction travels as a signed x, y pair and is kept as a whole number of degrees, with
    // the fraction cut off.
    record->dir = static_cast<std::int32_t>(
        QOR_MathUtil::Vector2Degree({static_cast<float>(dirX), static_cast<float>(dirY)}));
    // A config id of 0 leaves cid as it was. onSyncFollowerExtDesc later parses this decimal text
    // back into a number.
    if (configId != 0) record->cid(std::to_string(configId));
    record->camp_id(camp);
}

void LogicCenter::onSyncPlayerDesc(ByteBuffer& buffer) {
    const std::int64_t id = buffer.ReadLong();
    // The cast also filters: an id whose record is not a player's is ignored before its fields are
    // read.
    const auto record = std::dynamic_pointer_cast<UsData>(getActorData(id));
    if (!record) return;
    record->mountsData = buffer.ReadInt();
    const std::int32_t wingId = buffer.ReadInt();
    // Id 0 leaves the present wing data in place rather than clearing it; the morvath id below is
    // treated the same way.
    if (wingId != 0)
        record->wingData = std::make_shared<QOR_WingData>(wingId, S2CUpdateDescCmd::Wing);
    record->shenbing_id(buffer.ReadInt());
    // Tests one bit of the state word: 6 has it set, 3 does not. A clear bit leaves fight_state
    // unchanged.
    if ((buffer.ReadInt() & 4) != 0) record->fight_state = 1;
    record->pk_state = buffer.ReadByte();
    record->guildId = buffer.ReadULong();
    record->teamId = buffer.ReadULong();
    // The title is one byte in this message but a full int in the Title update, so the two reads
    // are not interchangeable.
    record->titleId = buffer.ReadByte();
    // The field takes eight bytes on the wire though the record keeps 32 bits; reading fewer would
    // misplace the fields after it.
    record->clotheId = static_cast<std::int32_t>(buffer.ReadULong());
    const std::int32_t morvathId = buffer.ReadInt();
    if (morvathId != 0) record->morvathData = std::make_shared<MorvathData>(morvathId);
    record->xianwuStage = buffer.ReadInt();
    record->pk_num = buffer.ReadUInt();
    record->serverId = static_cast<std::int32_t>(buffer.ReadUInt());
    record->halo_id = static_cast<std::int32_t>(buffer.ReadUInt());
    engine::Log::info(
        "player " + std::to_string(id) + " mount:" + std::to_string(record->mountsData) +
        " wing:" + std::to_string(wingId) + " weapon:" + std::to_string(record->shenbing_id()) +
        " fight:" + std::to_string(record->fight_state) +
        " clothes:" + std::to_string(record->clotheId) + " worn:" + std::to_string(morvathId) +
        " halo:" + std::to_string(record->halo_id));
}

void LogicCenter::onSyncBattleData(ByteBuffer& buffer) {
    const std::shared_ptr<AnData> record = getActorData(buffer.ReadLong());
    if (!record) return;
    // Current hp comes before the maximum on the wire, so these two lines cannot be swapped.
    record->hp(buffer.ReadInt());
    record->maxHp(buffer.ReadInt());
}

void LogicCenter::onSyncCreateStaticActor(ByteBuffer& buffer) {
    const std::shared_ptr<AnData> record = getActorData(buffer.ReadLong());
    if (!record) return;
    record->px = position(buffer.ReadInt());
    record->py = position(buffer.ReadInt());
}

void LogicCenter::onSyncMovingActor(ByteBuffer& buffer) {
    const std::int64_t id = buffer.ReadLong();
    const std::shared_ptr<AnData> record = getActorData(id);
    if (!record) return;
    // Each coordinate gets its own statement because C++ leaves the evaluation order of function
    // arguments open. The speed can be read inside the call below since it is the sole read there.
    const float sx = position(buffer.ReadInt());
    const float sy = position(buffer.ReadInt());
    const float dx = position(buffer.ReadInt());
    const float dy = position(buffer.ReadInt());
    record->SetPreWalkData(id, sx, sy, dx, dy, buffer.ReadUShort());
}

void LogicCenter::onSyncAbility(ByteBuffer& buffer) {
    buffer.ReadUShort();
    buffer.ReadByte();
    const std::int64_t id = buffer.ReadLong();
    const std::shared_ptr<AnData> record = getActorData(id);
    if (!record) return;
    record->hp(buffer.ReadInt());
    const std::uint8_t count = buffer.ReadByte();
    // An attribute's index is its place in the list; no ids are sent with the values.
    for (std::int32_t i = 0; i < count; ++i) record->setAttrValue(i, buffer.ReadInt());
    // Maximum hp is the attribute at index 3, the fourth value sent. It must be copied after the
    // loop; a list of fewer than four values leaves the maximum to what the record already held
    // there.
    record->maxHp(record->getAttrValue(3));
    record->fightPower = buffer.ReadInt();
    if (id == localPlayerId) MsgUtil::dispatchToLua({engine::Value("CS2LUA_UPDATE_ATTRIBUTE")});
}

void LogicCenter::onSyncSceneObjExtDesc(ByteBuffer& buffer) {
    buffer.ReadUShort();
    const std::uint8_t subType = buffer.ReadByte();
    const auto record = std::dynamic_pointer_cast<SceneObjData>(getActorData(buffer.ReadLong()));
    if (!record) return;
    record->subType = static_cast<ActorSceneObjType>(subType);
    // The subtype decides the layout of the rest of the body: drops and gates have their own
    // tails, and for other subtypes nothing more is read.
    if (record->subType == ActorSceneObjType::eDrop) {
        record->ownerFlag = buffer.ReadUInt();
        record->amount = buffer.ReadUShort();
        const std::uint16_t seconds = buffer.ReadUShort();
        // The remaining protection is turned into a moment on the game clock: 30 received at time
        // 100 is stored as 130. Zero leaves protectTime untouched.
        if (seconds != 0) record->protectTime = static_cast<float>(engine::Time::time() + seconds);
        record->ownerCharId = buffer.ReadLong();
    } else if (record->subType == ActorSceneObjType::eGate) {
        record->gateTargetPx = position(buffer.ReadInt());
        record->gateTargetPy = position(buffer.ReadInt());
    }
}

void LogicCenter::onSyncFollowerExtDesc(ByteBuffer& buffer) {
    const std::int64_t id = buffer.ReadLong();
    const auto record = std::dynamic_pointer_cast<PetData>(getActorData(id));
    if (!record) return;
    const std::uint8_t followType = buffer.ReadByte();
    const std::int64_t masterId = buffer.ReadLong();
    // The meaning of these four numbers depends on followType, so they are read under neutral
    // names and given a use in the switch below.
    const auto first = static_cast<std::int32_t>(buffer.ReadUInt());
    const auto second = static_cast<std::int32_t>(buffer.ReadUInt());
    const auto third = static_cast<std::int32_t>(buffer.ReadUInt());
    const auto colour = static_cast<std::int32_t>(buffer.ReadUInt());
    record->followType(followType);
    record->master_id(masterId);
    // The cid was set by onSyncActorDesc, so that message must come before this one for the beast
    // id to be known.
    const std::string cid = record->cid().value_or("");
    std::int32_t beast = 0;
    const auto [end, error] = std::from_chars(cid.data(), cid.data() + cid.size(), beast);
    // The whole text must be a number. "1203" gives 1203, while "12a" parses as 12 but stops early
    // and is rejected, as is an empty cid; both end as 0 with a warning.
    if (error != std::errc() || end != cid.data() + cid.size() || cid.empty()) {
        engine::Log::warning("follower " + std::to_string(id) + " has no numeric cid '" + cid +
                             "'");
        beast = 0;
    }
    record->beast_id(beast);
    // Followers are made as living entities; their display parts wait in the record.
    switch (followType) {
        case PetData::kSwordsman:
            record->category("roles/hero");
            record->colorId = colour;
            // For this type the third number is the back display and the first is the disc it
            // rides. The second is just logged.
            record->UpdateDisplay(S2CUpdateDescCmd::BeiShi, static_cast<std::uint32_t>(third));
            record->mount_shape(first);
            record->mountType(static_cast<std::int32_t>(S2CUpdateDescCmd::FeiPan));
            engine::Log::info("follower " + std::to_string(id) + " back:" + std::to_string(third));
            engine::Log::info("follower " + std::to_string(id) + " disc:" + std::to_string(first));
            engine::Log::info("follower " + std::to_string(id) + " seat:" + std::to_string(second));
            break;
        case PetData::kEscort:
            record->category("beauty");
            record->mount_shape(first);
            record->mountType(static_cast<std::int32_t>(S2CUpdateDescCmd::FeiPan));
            break;
        case PetData::kMagicItem:
            record->category("roles/lingbao");
            break;
        case PetData::kSpiritBeast:
            record->category("roles/pet");
            break;
        case PetData::kFairyChild:
            record->category("roles/child");
            break;
        // An unlisted type keeps the ids set above and gets no category.
        default:
            break;
    }
}

void LogicCenter::onSyncDataEnd(ByteBuffer& buffer) {
    const std::int64_t id = buffer.ReadLong();
    const std::shared_ptr<AnData> record = getActorData(id);
    if (!record) return;
    if (const auto player = std::dynamic_pointer_cast<UsData>(record)) {
        engine::Log::info("创建的对象:" + std::to_string(id) +
                          "坐骑状态:" + std::to_string(player->mountsData) +
                          "战斗状态:" + std::to_string(player->fight_state));
    }
    // The registry takes the record before the pending entry goes. From then on getActorData
    // reaches it through the live entity or the delay list, and later updates write to this same
    // object.
    registry().addNewObj(record);
    delPreCreateData(id);
}

void LogicCenter::onDestroyActor(ByteBuffer& buffer) {
    const std::int64_t id = buffer.ReadLong();
    // A live entity removes itself through disappear(). Without one, the actor may still be
    // queued, and taking it off the delay list keeps it from appearing after its removal.
    if (const ThingUtil::Entity thing = registry().getThingById(id)) {
        thing->disappear();
        return;
    }
    registry().removeDelayObj(id);
}

void LogicCenter::onReadyForRun(ByteBuffer& /*buffer*/) {
    // The spelling is the name the script function is called by, so it can change only together
    // with the script.
    MsgUtil::callFunc("loadRoleFinised");
}

void LogicCenter::onSyncBattleCommand(ByteBuffer& buffer) {
    // FightControl receives the buffer with its cursor just past these two bytes and reads on from
    // there.
    buffer.ReadUShort();
    FightControl::OnBattleCmd(buffer);
}

void LogicCenter::onSwitchScene(ByteBuffer& buffer) {
    // Four 32-bit fields, 16 bytes in all, must be present before the hero or the globals are
    // touched.
    if (!holds(buffer, 4 * sizeof(std::int32_t), "scene switch")) return;
    const std::int32_t sceneId = buffer.ReadInt();
    const auto dungeonId = static_cast<std::int32_t>(buffer.ReadUInt());
    const std::int32_t x = buffer.ReadInt();
    const std::int32_t y = buffer.ReadInt();
    const std::shared_ptr<RoleData>& hero = PlayerData::getInstance().data();
    hero->dir = 30;
    hero->px = position(x);
    hero->py = position(y);
    hero->scene_id = sceneId;
    hero->hp(100);
    hero->duplicateId = dungeonId;
    hero->maxHp(100);
    // Must run while GlobalVar still holds the previous dungeon id. The argument 1 tells listeners
    // that the dungeon id is unchanged; after the assignment below the test would always succeed.
    if (GlobalVar::duplicateId == dungeonId) {
        AppFacade::getInstance().sendNotification("PLAYER_STOP", std::int32_t{1});
    } else {
        AppFacade::getInstance().sendNotification("PLAYER_STOP");
    }
    // Both global ids are set before sceneChanged is called, so the script sees the new scene.
    GlobalVar::duplicateId = dungeonId;
    GlobalVar::sceneId = sceneId;
    MsgUtil::callFunc("sceneChanged");
    GlobalVar::isArenaFighting = dungeonId == 41;
    GlobalVar::isKillBattleFighting = dungeonId == 42;
    if (dungeonId != 0) {
        // Infinity marks that no hook position is known yet in this dungeon; syncDupMonsterPos
        // supplies one. A zero would look like a real point.
        constexpr float none = std::numeric_limits<float>::infinity();
        HookControl::Instance().dupHookPos = {none, none};
        return;
    }
    // Dungeon id 0 is the world outside dungeons, where the hook stops and the boss hate icons are
    // closed.
    HookControl::Instance().Stop();
    registry().CloseAllBossHateIcom();
}

void LogicCenter::syncDupMonsterPos(ByteBuffer& buffer) {
    // This message is scaled by the map scale, not by 100 like the other positions: with a scale
    // of 20, 400 becomes 20. Converting to float first keeps the fraction.
    const auto scale = static_cast<float>(QOR_MapConfig::scale);
    const float x = static_cast<float>(buffer.ReadInt()) / scale;
    const float y = static_cast<float>(buffer.ReadInt()) / scale;
    HookControl::Instance().SetDupHookPos(x, y);
}

// ---- movement and updates

void LogicCenter::doActorMove(std::int64_t globalId, float /*sx*/, float /*sy*/, float dx, float dy,
                              std::uint16_t speed, const std::string& /*why*/,
                              std::uint32_t /*index*/) {
    // A live actor walks at once; otherwise the move is saved for the time the entity exists. The
    // start point, reason and index arguments are ignored, since the walk begins wherever the
    // actor stands.
    const double factor = speedFactor(speed);
    if (const std::shared_ptr<AnimalPlayer> walker = liveAnimal(globalId)) {
        // The speed is stored before walking() is called, so the new walk finds it in the record.
        if (const std::shared_ptr<AnData> record = walker->anData()) record->spd(factor);
        walker->walking({engine::Vector2{dx, dy}});
        return;
    }
    const std::shared_ptr<AnData> record = getActorData(globalId);
    if (!record) return;
    // The start is the record's own position, and a newer move replaces one still waiting.
    record->m_PreWalkData = PreWalkData{globalId, record->px, record->py, dx, dy, factor};
}

// Expects the cursor at the target: two 32-bit coordinates and a 16-bit speed. Callers whose
// message has other words before the target must skip them first.
void LogicCenter::walkTo(std::int64_t id, ByteBuffer& buffer) {
    const float dx = position(buffer.ReadUInt());
    const float dy = position(buffer.ReadUInt());
    doActorMove(id, 0, 0, dx, dy, buffer.ReadUShort(), {}, 0);
}

void LogicCenter::onMoveBegin(ByteBuffer& buffer) {
    const std::int64_t id = buffer.ReadLong();
    // The hero's own walk is driven by the client.
    if (id == localPlayerId) return;
    // Two words precede the target in this message and are skipped; walkTo would otherwise take
    // them for the destination.
    buffer.ReadUInt();
    buffer.ReadUInt();
    walkTo(id, buffer);
}

void LogicCenter::onChangePath(ByteBuffer& buffer) {
    const std::int64_t id = buffer.ReadLong();
    // Here the target follows the id directly, with nothing to skip. The hero is not filtered out,
    // so a path from the server moves the hero too.
    walkTo(id, buffer);
}

void LogicCenter::onChangeDirction(ByteBuffer& buffer) {
    const std::int64_t id = buffer.ReadLong();
    // Same layout as onMoveBegin, but without its test for the hero.
    buffer.ReadUInt();
    buffer.ReadUInt();
    walkTo(id, buffer);
}

void LogicCenter::onMoveEnd(ByteBuffer& buffer) {
    const std::int64_t id = buffer.ReadLong();
    if (id == localPlayerId) return;
    const ThingUtil::Entity thing = registry().getThingById(id);
    if (!thing) return;
    const float x = position(buffer.ReadInt());
    const float y = position(buffer.ReadInt());
    const engine::Vector2 at = thing->currentPoint();
    const float ox = at.x - x;
    const float oy = at.y - y;
    // Compares the squared distance, so the tolerance is about 0.32 units. An error of 0.3 on one
    // axis gives 0.09 and is left alone; 0.4 gives 0.16 and the actor is placed on the server's
    // point.
    if (ox * ox + oy * oy >= 0.1f) thing->setPosPoint(x, y);
}

void LogicCenter::onStopMove(ByteBuffer& buffer) {
    const std::int64_t id = buffer.ReadLong();
    const float x = position(buffer.ReadUInt());
    const float y = position(buffer.ReadUInt());
    const std::shared_ptr<AnimalPlayer> walker = liveAnimal(id);
    if (!walker) return;
    // The actor is put on the stop point first and then halted. Unlike onMoveEnd there is no
    // tolerance, and the hero is included.
    walker->setPosPoint(x, y);
    walker->stopMove(true, true);
}

void LogicCenter::onPositionChanged(ByteBuffer& buffer) {
    const std::int64_t id = buffer.ReadLong();
    const float x = position(buffer.ReadInt());
    const float y = position(buffer.ReadInt());
    // A live entity of whatever class is moved directly. Without one the record is changed
    // instead, so the actor later appears in the right place.
    if (const ThingUtil::Entity thing = registry().getThingById(id)) {
        thing->setPosPoint(x, y);
        return;
    }
    if (const std::shared_ptr<AnData> record = getActorData(id)) {
        record->px = x;
        record->py = y;
    }
}

void LogicCenter::onUpdateDesc(ByteBuffer& buffer) {
    using C = S2CUpdateDescCmd;
    buffer.ReadUShort();
    const std::int32_t cmd = buffer.ReadByte();
    const std::int64_t id = buffer.ReadLong();
    // The two skipped bytes, the command and the id are common to these updates; what follows
    // depends on the command, so its reader must match the case.
    switch (static_cast<C>(cmd)) {
        case C::Speed: {
            const std::shared_ptr<AnData> record = getActorData(id);
            if (record) record->spd(speedFactor(buffer.ReadInt()));
            return;
        }
        case C::Name: {
            const std::shared_ptr<AnData> record = getActorData(id);
            if (record) record->nickname(readText(buffer));
            return;
        }
        case C::Level: {
            const std::int32_t level = buffer.ReadInt();
            if (id == localPlayerId) {
                // The new level travels in the event itself, because the record is not updated
                // until afterwards.
                MsgUtil::dispatchToLua(
                    {engine::Value("CS2LUA_UPDATE_LEVEL"), engine::Value(level)});
            }
            // The record changes before the name is refreshed, so a label built from it shows the
            // new level.
            if (const std::shared_ptr<AnData> record = getActorData(id)) record->lvl(level);
            if (const ThingUtil::Entity thing = registry().getThingById(id)) thing->refreshName();
            return;
        }
        case C::Camp: {
            const std::shared_ptr<AnimalPlayer> walker = liveAnimal(id);
            if (walker) walker->resetCamp(buffer.ReadByte());
            return;
        }
        case C::FeiPan:
        case C::ZuoYi:
        case C::BeiShi:
            return updateFollowerDisplay(cmd, id, buffer);
        default:
            return updatePlayerValue(cmd, id, buffer);
    }
}

void LogicCenter::updatePlayerValue(std::int32_t cmd, std::int64_t id, ByteBuffer& buffer) {
    using C = S2CUpdateDescCmd;
    // Looks the record up when called, so the cases that need just the live entity do not pay for
    // it. Null if the id has no player record.
    const auto player = [this, id] { return std::dynamic_pointer_cast<UsData>(getActorData(id)); };
    switch (static_cast<C>(cmd)) {
        case C::Mount:
        case C::Wing:
        case C::Weapon:
        case C::Morvath:
        case C::Halo: {
            const std::uint32_t displayId = buffer.ReadUInt();
            // These displays are passed to the live player alone; with no entity the id is read
            // and dropped.
            if (const auto live = livePlayer(id))
                live->UpdateDisplay(static_cast<C>(cmd), displayId);
            return;
        }
        case C::Clothe: {
            const std::int32_t clothes = buffer.ReadInt();
            // The record gets the new clothes before loadBody() rebuilds the body.
            if (const auto record = player()) record->clotheId = clothes;
            if (const auto live = livePlayer(id)) live->loadBody();
            return;
        }
        case C::PlayerState: {
            const std::uint32_t state = buffer.ReadUInt();
            if (const auto live = livePlayer(id)) live->UpdateState(state);
            return;
        }
        case C::PKMode: {
            // The byte is read only when there is a record, but the event below is sent either
            // way.
            if (const auto record = player()) record->pk_state = buffer.ReadByte();
            MsgUtil::dispatchToLua({engine::Value("UPDATE_USER_PKMODE")});
            return;
        }
        case C::Guild:
            if (const auto record = player()) record->guildId = buffer.ReadULong();
            return;
        case C::Team:
            if (const auto record = player()) record->teamId = buffer.ReadULong();
            return;
        case C::Title:
            if (const auto record = player()) {
                record->titleId = buffer.ReadInt();
                if (const auto live = livePlayer(id)) live->setTitle(record->titleId);
            }
            return;
        case C::GuildName:
        case C::SpouseName: {
            // Read once, ahead of both branches, because the record and the live entity each need
            // the text.
            const std::string name = readText(buffer);
            const bool guild = static_cast<C>(cmd) == C::GuildName;
            if (const auto record = player())
                (guild ? record->guildName : record->spouseName) = name;
            if (const auto live = livePlayer(id)) {
                guild ? live->setGuildName(name) : live->setSpouseName(name);
            }
            return;
        }
        case C::XianWuStage: {
            const std::int32_t stage = buffer.ReadInt();
            if (const auto record = player()) record->xianwuStage = stage;
            if (const auto live = livePlayer(id)) live->setXianWuStageIcon(stage);
            return;
        }
        case C::PKNum: {
            const std::uint32_t count = buffer.ReadUInt();
            if (const auto record = player()) record->pk_num = count;
            if (const auto live = livePlayer(id)) live->UpdateGoodEvilNum(count);
            // The player id is sent as upper-case hex text here, while onPopBossTalk sends its id
            // as a number; script code cannot compare the two directly.
            MsgUtil::dispatchToLua({engine::Value("UPDATE_USER_PKNUM"), engine::Value(hexId(id)),
                                    engine::Value(count)});
            return;
        }
        default:
            // Commands outside the table, SkillSpeedup among them.
            return;
    }
}

void LogicCenter::updateFollowerDisplay(std::int32_t cmd, std::int64_t id, ByteBuffer& buffer) {
    const auto record = std::dynamic_pointer_cast<PetData>(getActorData(id));
    engine::Log::info("update des global id is " + std::to_string(id) + ":");
    // An id without a follower record stops here, before the display id is read.
    if (!record) return;
    const auto command = static_cast<S2CUpdateDescCmd>(cmd);
    const std::uint32_t displayId = buffer.ReadUInt();
    // A follower on screen rebuilds its parts; one still queued only keeps the display.
    if (const auto pet = std::dynamic_pointer_cast<Pet>(registry().getThingById(id))) {
        pet->UpdateDisplay(command, displayId);
        return;
    }
    record->UpdateDisplay(command, displayId);
}

void LogicCenter::onAdvancedSkill(ByteBuffer& buffer) {
    const std::int64_t id = buffer.ReadLong();
    const std::shared_ptr<AnimalPlayer> walker = liveAnimal(id);
    if (!walker) return;
    const std::uint32_t skillId = buffer.ReadUInt();
    buffer.ReadUInt();
    // Config rows are looked up by the id as decimal text, and the row's name_icon is what appears
    // over the actor.
    const PackConfig::Row row = PackConfig::getAdvanceSkillConfig(std::to_string(skillId));
    walker->showSkillText(std::nullopt, RecordRow::text(row, "name_icon"), id);
}

void LogicCenter::showBossHate(std::int64_t holder, bool show) const {
    // Does nothing for a holder who has no entity at the moment.
    if (const auto live = livePlayer(holder)) live->SetBossHateImg(show);
}

void LogicCenter::onHighestHateId(ByteBuffer& buffer) {
    const std::int64_t bossId = buffer.ReadLong();
    const std::int64_t holder = buffer.ReadLong();
    const std::int64_t old = registry().GetHateIDByBossId(bossId);
    if (old != holder) {
        // The registry still counts this boss for the old holder, so a size of 1 means it was the
        // last one and the mark goes. With two bosses listed, one remains and the mark stays. Ids
        // of 0 or below mean no holder.
        if (old > 0 && registry().GetBossHateListByRoldId(old).size() <= 1)
            showBossHate(old, false);
        if (holder > 0) showBossHate(holder, true);
    }
    // Has to come last: the test above relies on the list as it was before the change.
    registry().SetBossHateId(bossId, holder);
}

void LogicCenter::onPopBossTalk(ByteBuffer& buffer) {
    const std::int64_t id = buffer.ReadLong();
    const std::uint32_t speech = buffer.ReadUInt();
    MsgUtil::dispatchToLua(
        {engine::Value("BOSS_POP_TALK"), engine::Value(id), engine::Value(speech)});
}

void LogicCenter::onExtraHp(ByteBuffer& buffer) {
    const std::int64_t id = buffer.ReadLong();
    // The maximum comes before the current value on the wire, while SetExtraHpData takes the
    // current value first.
    const std::uint32_t maximum = buffer.ReadUInt();
    const std::uint32_t currentHp = buffer.ReadUInt();
    const std::uint32_t fixedHurt = buffer.ReadUInt();
    const std::shared_ptr<AnimalPlayer> walker = liveAnimal(id);
    if (!walker) return;
    if (const std::shared_ptr<AnData> record = walker->anData()) {
        record->SetExtraHpData(currentHp, maximum, fixedHurt);
    }
}
