/*
 * Puts client-made players near a given node of the current scene's ai_path. checkChannel prepares
 * this by storing the launch parameter that OnMoveToNPC tests for. OnMoveToNPC rolls a
 * neighbouring node in each pass, gets its point from nodePosition and hands point and node index
 * to AddDummyPlayer, which fills a record, names it from the tables and registers the entity. The
 * count of robots lives in HookControl: AddDummyPlayer raises it and OnMoveToNPC reads it before
 * its passes.
 */
#include "combat/autobattle/RobotSpawner.h"

#include <string>
#include <vector>

#include "combat/HookControl.h"
#include "combat/autobattle/ClientFightControl.h"
#include "engine/core/Random.h"
#include "entities/PlayerData.h"
#include "entities/RolePlayer.h"
#include "entities/core/ThingUtil.h"
#include "entities/hero/ClientPlayer.h"
#include "entities/records/AnKind.h"
#include "entities/records/RoleData.h"
#include "resources/GameConfigParams.h"
#include "world/MapUtil.h"
#include "world/QOR_MapConfigData.h"

namespace {

// Of the genders 1 to 3 that AddDummyPlayer rolls, only this one draws from gMan.
constexpr std::int32_t kManGender = 1;
constexpr std::int32_t kRobotDirection = 30;
// Serves as both hp and maxHp, so a robot starts at full health.
constexpr std::int32_t kRobotHp = 1000;
constexpr double kRobotSpeed = 2.0;

// The upper bound is exclusive, so the draw covers the indexes 0 to N - 1. N is deduced from the
// table, which keeps the range right when a table changes its size.
template <std::size_t N>
std::string_view pick(const std::array<std::string_view, N>& table) {
    return table[static_cast<std::size_t>(engine::Random::range(0, static_cast<int>(N)))];
}

// Compares whole entries: in "ab;cd" the key "cd" is found, "c" is not. An empty list holds
// nothing, and a separator at the end adds no empty entry.
bool listed(std::string_view list, std::string_view key) {
    while (!list.empty()) {
        const std::size_t end = list.find(';');
        // For the last entry end is npos, and substr then takes the rest of the list.
        if (list.substr(0, end) == key) return true;
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
    return false;
}

// Where a robot of a route node starts: the entity's point for an entity id, else the node's
// birth point as a monster of the current scene.
std::optional<engine::Vector2> nodePosition(std::uint32_t node) {
    if (!ClientPlayer::isNpcId(node)) {
        return MapUtil::findMonsterBornPoint(std::to_string(node), -1);
    }
    const ThingUtil::Entity entity = ThingUtil::instance().getThingById(std::int64_t{node});
    // Without a registered entity there is no point, and OnMoveToNPC places no robot for that
    // match.
    if (!entity) return std::nullopt;
    return entity->currentPoint();
}

}  // namespace

// The size in the type must equal the number of entries. Missing ones would become empty views
// that pick can still draw, which would shorten some names.
const std::array<std::string_view, 178> RobotSpawner::gModifier{{
    "赵",   "冯",   "朱",   "孔",   "戚",   "云",   "钱",   "孙",   "李",   "周",   "吴",   "郑",
    "王",   "陈",   "褚",   "卫",   "蒋",   "沈",   "韩",   "杨",   "秦",   "尤",   "许",   "何",
    "吕",   "施",   "张",   "曹",   "严",   "华",   "金",   "魏",   "陶",   "姜",   "谢",   "邹",
    "喻",   "柏",   "水",   "窦",   "章",   "苏",   "潘",   "葛",   "奚",   "范",   "彭",   "郎",
    "鲁",   "韦",   "昌",   "马",   "苗",   "方",   "俞",   "任",   "袁",   "柳",   "唐",   "罗",
    "薛",   "伍",   "余",   "米",   "贝",   "姚",   "孟",   "顾",   "尹",   "江",   "钟",   "傅",
    "邓",   "萧",   "程",   "蔡",   "田",   "胡",   "凌",   "霍",   "虞",   "万",   "支",   "柯",
    "管",   "卢",   "莫",   "经",   "房",   "裘",   "缪",   "干",   "解",   "应",   "宗",   "丁",
    "宣",   "邱",   "骆",   "高",   "夏",   "单",   "洪",   "包",   "诸",   "左",   "石",   "崔",
    "吉",   "龚",   "邢",   "滑",   "裴",   "陆",   "荣",   "翁",   "荀",   "羊",   "甄",   "曲",
    "家",   "封",   "芮",   "储",   "靳",   "汲",   "邴",   "糜",   "松",   "井",   "段",   "富",
    "巫",   "乌",   "焦",   "巴",   "弓",   "牧",   "隗",   "山",   "谷",   "车",   "侯",   "宓",
    "蓬",   "全",   "郗",   "班",   "仰",   "秋",   "仲",   "伊",   "宫",   "宁",   "仇",   "栾",
    "暴",   "甘",   "厉",   "戎",   "祖",   "武",   "符",   "欧阳", "司马", "上官", "诸葛", "东方",
    "皇甫", "尉迟", "公孙", "慕容", "长孙", "宇文", "司徒", "凤",   "鲍",   "贺",
}};

const std::array<std::string_view, 160> RobotSpawner::gMan{{
    "代双", "代容", "代真", "代秋", "令",   "以丹", "安",   "柏",   "晨",   "德",   "飞",   "刚",
    "海",   "浩",   "宏",   "辉",   "建",   "杰",   "凯",   "磊",   "明",   "鹏",   "强",   "荣",
    "瑞",   "涛",   "伟",   "文",   "祥",   "勇",   "宇",   "志",   "轩",   "博",   "成",   "达",
    "峰",   "光",   "贵",   "和",   "华",   "吉",   "坚",   "俊",   "康",   "亮",   "林",   "龙",
    "茂",   "宁",   "平",   "奇",   "谦",   "泉",   "山",   "胜",   "顺",   "泰",   "腾",   "威",
    "武",   "鑫",   "雄",   "旭",   "炎",   "毅",   "远",   "云",   "哲",   "振",   "正",   "中",
    "舟",   "波",   "彬",   "昌",   "超",   "聪",   "栋",   "帆",   "锋",   "阁",   "冠",   "翰",
    "恒",   "弘",   "鸿",   "虎",   "骥",   "嘉",   "锦",   "晋",   "敬",   "珂",   "琨",   "朗",
    "乐",   "澜",   "霖",   "麟",   "铭",   "子轩", "子豪", "子博", "子杰", "子凡", "子阳", "子涛",
    "子航", "文轩", "文豪", "文博", "文杰", "文凡", "文阳", "文涛", "文航", "天轩", "天豪", "天博",
    "天杰", "天凡", "天阳", "天涛", "天航", "云轩", "云豪", "云博", "云杰", "云凡", "云阳", "云涛",
    "云航", "明轩", "明豪", "明博", "明杰", "明凡", "明阳", "明涛", "明航", "志轩", "志豪", "志博",
    "志杰", "志凡", "志阳", "志涛", "志航", "浩轩", "浩豪", "浩博", "浩杰", "浩凡", "浩阳", "浩涛",
    "浩航", "净",   "准",   "凇",
}};

const std::array<std::string_view, 242> RobotSpawner::gLady{{
    "代桃", "代梅", "代灵", "代玉", "代珊", "代芙", "婷",   "娟",   "娜",   "静",   "丽",   "敏",
    "燕",   "艳",   "霞",   "芳",   "琳",   "雪",   "颖",   "洁",   "倩",   "莹",   "慧",   "悦",
    "嫣",   "妍",   "萱",   "瑶",   "琪",   "璐",   "蕾",   "春涵", "春琪", "春萱", "春怡", "春彤",
    "春妍", "春婷", "春雯", "春菲", "春蓉", "春兰", "春霏", "秋涵", "秋琪", "秋萱", "秋怡", "秋彤",
    "秋妍", "秋婷", "秋雯", "秋菲", "秋蓉", "秋兰", "秋霏", "晓涵", "晓琪", "晓萱", "晓怡", "晓彤",
    "晓妍", "晓婷", "晓雯", "晓菲", "晓蓉", "晓兰", "晓霏", "梦涵", "梦琪", "梦萱", "梦怡", "梦彤",
    "梦妍", "梦婷", "梦雯", "梦菲", "梦蓉", "梦兰", "梦霏", "雨涵", "雨琪", "雨萱", "雨怡", "雨彤",
    "雨妍", "雨婷", "雨雯", "雨菲", "雨蓉", "雨兰", "雨霏", "紫涵", "紫琪", "紫萱", "紫怡", "紫彤",
    "紫妍", "紫婷", "紫雯", "紫菲", "紫蓉", "紫兰", "紫霏", "若涵", "若琪", "若萱", "若怡", "若彤",
    "若妍", "若婷", "若雯", "若菲", "若蓉", "若兰", "若霏", "诗涵", "诗琪", "诗萱", "诗怡", "诗彤",
    "诗妍", "诗婷", "诗雯", "诗菲", "诗蓉", "诗兰", "诗霏", "思涵", "思琪", "思萱", "思怡", "思彤",
    "思妍", "思婷", "思雯", "思菲", "思蓉", "思兰", "思霏", "语涵", "语琪", "语萱", "语怡", "语彤",
    "语妍", "语婷", "语雯", "语菲", "语蓉", "语兰", "语霏", "欣涵", "欣琪", "欣萱", "欣怡", "欣彤",
    "欣妍", "欣婷", "欣雯", "欣菲", "欣蓉", "欣兰", "欣霏", "佳涵", "佳琪", "佳萱", "佳怡", "佳彤",
    "佳妍", "佳婷", "佳雯", "佳菲", "佳蓉", "佳兰", "佳霏", "雅涵", "雅琪", "雅萱", "雅怡", "雅彤",
    "雅妍", "雅婷", "雅雯", "雅菲", "雅蓉", "雅兰", "雅霏", "静涵", "静琪", "静萱", "静怡", "静彤",
    "静妍", "静婷", "静雯", "静菲", "静蓉", "静兰", "静霏", "梓涵", "梓琪", "梓萱", "梓怡", "梓彤",
    "梓妍", "梓婷", "梓雯", "梓菲", "梓蓉", "梓兰", "梓霏", "可涵", "可琪", "可萱", "可怡", "可彤",
    "可妍", "可婷", "可雯", "可菲", "可蓉", "可兰", "可霏", "一涵", "一琪", "一萱", "一怡", "一彤",
    "一妍", "一婷", "一雯", "一菲", "一蓉", "一兰", "一霏", "婉涵", "婉琪", "婉萱", "婉怡", "夜蕾",
    "夜雪", "夜香",
}};

void RobotSpawner::checkChannel() {
    const std::string platform = GameConfigParams::getParam(GameConfigParams::KEY_PLATFORM);
    // An empty key would match an empty entry, such as the middle one of "a;;b", so it must not
    // reach the search.
    if (platform.empty()) return;
    if (listed(GameConfigParams::getParam(kRobotChannels), platform)) {
        // OnMoveToNPC asks only whether the parameter exists, so the stored text makes no
        // difference to it.
        GameConfigParams::setParam(kNeedRobot, "true");
    }
}

// Both bounds are inclusive: 0 to 39 are 40 rolls, 40 to 90 are 51, and 91 to 99 are 9.
std::int32_t RobotSpawner::routeOffset(std::int32_t roll) {
    if (roll <= 39) return -1;
    if (roll <= 90) return 0;
    return 1;
}

// Any gender other than 1 uses gLady, so two of the three rolled genders do. The result is not
// compared with names already given, so two robots can share one.
std::string RobotSpawner::randomName(std::int32_t gender) {
    std::string name(pick(gModifier));
    name += gender == kManGender ? pick(gMan) : pick(gLady);
    return name;
}

// Each pass places one robot per match of the target on the route. A target listed once therefore
// gets at most two robots per call, and one that is not on the route gets none.
void RobotSpawner::OnMoveToNPC(HookControl& hook, std::int64_t targetID) {
    // The count is compared once per call: 10 still lets the call go on, 11 ends it.
    if (!GameConfigParams::hasParam(kNeedRobot) || hook.gCurClientCount > kMaxAlive) return;
    for (std::int32_t pass = 0; pass < kPasses; ++pass) {
        const std::int32_t offset = routeOffset(engine::Random::range(0, 100));
        const std::vector<std::uint32_t> path =
            QOR_MapConfigData::getMapConfig(MapUtil::heroScene()).ai_path();
        // Signed, because i + offset is -1 when the first node is rolled back by one.
        const auto length = static_cast<std::int64_t>(path.size());
        if (length < 2) continue;
        for (std::int64_t i = 0; i < length; ++i) {
            // Widening the node id, rather than narrowing the target, keeps a large target id from
            // matching by its low 32 bits.
            if (std::int64_t{path[static_cast<std::size_t>(i)]} != targetID) continue;
            // The remainder keeps the sign of its dividend, hence the added length. On a route of
            // 5 nodes, i = 0 with offset -1 gives (-1 + 5) % 5 = 4, and i = 4 with offset +1 gives
            // 0.
            const std::int64_t j = ((i + offset) % length + length) % length;
            const std::optional<engine::Vector2> at =
                nodePosition(path[static_cast<std::size_t>(j)]);
            if (at) AddDummyPlayer(hook, at->x, at->y, static_cast<std::int32_t>(j));
        }
    }
}

// The record is filled before the entity gets it, and the entity is registered last, once its
// skill and path index are set.
std::shared_ptr<ClientPlayer> RobotSpawner::AddDummyPlayer(HookControl& hook, float px, float py,
                                                           std::int32_t startai) {
    auto record = std::make_shared<RoleData>();
    record->category("roles");
    record->kind = AnKind::PLAYER;
    record->roleId = ThingUtil::CreateClientRoleId();
    // While the hero has no record, the robot keeps the level of a new RoleData.
    if (const std::shared_ptr<RoleData>& hero = PlayerData::getInstance().data()) {
        record->lvl(hero->lvl());
    }
    // Gives 1, 2 or 3. It has to be set before the name and the basic attack, which are both
    // chosen by it.
    record->gender = engine::Random::range(1, 4);
    record->nickname(randomName(record->gender));
    record->px = px;
    record->py = py;
    record->dir = kRobotDirection;
    record->hp(kRobotHp);
    record->maxHp(kRobotHp);
    record->pk_state = 0;
    record->jumpValue = 0;
    record->tian_gang = 0;
    record->spd(kRobotSpeed);
    record->colorId = 0;
    auto robot = std::make_shared<ClientPlayer>();
    robot->data(record);
    robot->fightControl->addSkillData(ClientPlayer::basicAttackOf(record->gender));
    robot->m_startAIPath = startai;
    ThingUtil::instance().add(robot);
    // Counts towards the limit in OnMoveToNPC. Whatever removes a robot has to lower it, or the
    // limit stays reached.
    ++hook.gCurClientCount;
    return robot;
}
