#include "core/UtilEx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/StringUtil.h"
#include "core/TimeManager.h"
#include "core/utility.h"
#include "engine/codec/Utf8.h"
#include "engine/java/JavaBridge.h"
#include "engine/java/JavaSide.h"
#include "engine/motion/Tweens.h"
#include "engine/physics/NavMesh.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "resources/FileVersionManager.h"
#include "resources/GameConfigParams.h"
#include "resources/StringCache.h"
#include "resources/UrlManager.h"
#include "support/FakeWallClock.h"
#include "support/UiFixture.h"
#include "tests/core/ScriptValueTypes.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// Compares by component with a tolerance of 1e-4, since transforms pass through float arithmetic.
// The label tells which call failed when one test makes several.
void expectNear(Vector3 got, Vector3 want, const std::string& label) {
    EXPECT_NEAR(got.x, want.x, 1e-4) << label;
    EXPECT_NEAR(got.y, want.y, 1e-4) << label;
    EXPECT_NEAR(got.z, want.z, 1e-4) << label;
}

// The getters return tuples; this turns them into the type expectNear takes.
Vector3 asVector(std::tuple<float, float, float> t) {
    return {std::get<0>(t), std::get<1>(t), std::get<2>(t)};
}

// The parent stands at x = 10, so local and world positions of the child differ and a setter that
// mixed them up would be noticed.
class UtilExTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        registerScriptValueTypes();
        engine::NavMesh::clear();
        engine::Tweens::reset();
        // TEMP_POS is static and keeps its last value between tests, so it starts from zero here.
        UtilEx::TEMP_POS = {};
        parent = GameObject::create("Parent");
        parent->transform()->setPosition({10, 0, 0});
        child = GameObject::create("Child");
        child->transform()->setParent(parent->transform(), false);
    }
    // Undoes the set-up in reverse: the shared engine state goes first, the base fixture last.
    void TearDown() override {
        engine::NavMesh::clear();
        engine::Tweens::reset();
        UiTest::TearDown();
    }

    GameObject* parent = nullptr;
    GameObject* child = nullptr;
};

TEST_F(UtilExTest, SettersGoThroughTempPosAndGettersReadBack) {
    engine::Transform* t = child->transform();
    // World x 11 under a parent at x 10 must read back as local x 1.
    UtilEx::SetPos(child, 11, 2, 3);
    expectNear(UtilEx::TEMP_POS, {11, 2, 3}, "SetPos keeps its point");
    expectNear(asVector(UtilEx::GetPos(child)), {11, 2, 3}, "world");
    expectNear(asVector(UtilEx::GetLocalPos(child)), {1, 2, 3}, "local after SetPos");

    UtilEx::SetLocalPos(t, 4, 5, 6);
    expectNear(UtilEx::TEMP_POS, {4, 5, 6}, "SetLocalPos keeps its point");
    expectNear(asVector(UtilEx::GetPos(child)), {14, 5, 6}, "world after SetLocalPos");

    UtilEx::SetLocalScale(child, 2, 2, 2);
    expectNear(UtilEx::TEMP_POS, {2, 2, 2}, "SetLocalScale keeps its value");
    expectNear(t->localScale(), {2, 2, 2}, "scale");

    // This overload copies from the second transform to the first. The parent takes the child's
    // local (4, 5, 6), so the child's world position moves as well; the checks below use rotation
    // alone.
    UtilEx::SetLocalPos(parent->transform(), t);
    expectNear(parent->transform()->localPosition(), {4, 5, 6}, "copied local position");

    // A turn of 90 degrees about y is the quaternion (0, sin 45, 0, cos 45), so y and w are both
    // about 0.7071.
    UtilEx::SetLocalRotationEuler(child, 0, 90, 0);
    auto [x, y, z, w] = UtilEx::GetLocalRotation(child);
    EXPECT_NEAR(y, std::sqrt(0.5f), 1e-4);
    EXPECT_NEAR(w, std::sqrt(0.5f), 1e-4);
    // Four numbers are a quaternion in x, y, z, w order; 0, 0, 0, 1 is no rotation and undoes the
    // turn above.
    UtilEx::SetRotation(child, 0, 0, 0, 1);
    auto [rx, ry, rz, rw] = UtilEx::GetRotation(child);
    EXPECT_NEAR(rw, 1, 1e-4);
    (void)x, (void)z, (void)rx, (void)ry, (void)rz;
}

TEST_F(UtilExTest, NavSnapTakesTheNearestWalkablePointWithinTwoUnits) {
    // A flat triangle at height 0 that covers x and z from 0 up to x + z = 20. The points below
    // have x + z = 12, so they lie over its inside and their height is their distance from it.
    engine::NavMesh::addSurface({{0, 0, 0}, {20, 0, 0}, {0, 0, 20}}, {0, 1, 2});
    struct Case {
        Vector3 wanted;
        Vector3 placed;
        bool hit;
    } cases[] = {
        {{11, 1.5f, 1}, {11, 0, 1}, true},
        {{11, 3, 1}, {11, 3, 1}, false},  // 3 units above: left where asked
        {{11, 2, 1}, {11, 0, 1}, true},
    };
    // The rows run on one child in this order, so the miss must clear the hit flag left by the row
    // before. The row at height 2 shows that the limit itself still counts.
    for (const Case& c : cases) {
        UtilEx::SetPosNav(child, c.wanted.x, c.wanted.y, c.wanted.z);
        std::string label = std::to_string(c.wanted.y);
        expectNear(asVector(UtilEx::GetPos(child)), c.placed, label);
        EXPECT_EQ(UtilEx::TEMP_HIT.hit, c.hit) << label;
    }
    // Local (5, 1, 5) is world (15, 1, 5), one unit above the triangle's slanted edge. The height
    // drops to 0 and the result is read in the parent's space.
    UtilEx::SetLocalPosNav(child, 5, 1, 5);
    expectNear(child->transform()->localPosition(), {5, 0, 5}, "local snap");
}

TEST_F(UtilExTest, AnchoredPositionsNeedAUiRectangle) {
    auto* panel = add<GameObject>("Panel", {0, 0, 100, 100});
    UtilEx::SetAnchoredPos(panel, 12, 34);
    EXPECT_EQ(engine::RectTransform::of(panel)->anchoredPosition(), (engine::Vector2{12, 34}));
    UtilEx::SetAnchoredPos3D(panel->transform(), 1, 2, 3);
    expectNear(engine::RectTransform::of(panel)->anchoredPosition3D(), {1, 2, 3}, "3D");

    // The child is a plain object. The call must report that and must not add a rectangle to make
    // the position fit.
    UtilEx::SetAnchoredPos(child, 1, 1);
    EXPECT_EQ(child->getComponent<engine::RectTransform>(), nullptr);
    EXPECT_TRUE(logged("Child has no UI rectangle"));
}

TEST_F(UtilExTest, TextAndActiveByChildPath) {
    auto* own = add<engine::Text>("Own", {0, 0, 100, 20});
    auto* panel = add<GameObject>("Panel", {0, 0, 100, 100});
    auto* label = add<engine::Text>("Label", {0, 0, 100, 20}, panel);
    add<GameObject>("Bare", {0, 0, 10, 10}, panel);

    // An empty path means the object itself; otherwise the path is looked up below it.
    UtilEx::SetText(own->gameObject(), "", "own text");
    UtilEx::SetText(panel, "Label", "by path");
    // The child exists but carries no label, which passes silently; the empty problem list below
    // depends on that.
    UtilEx::SetText(panel, "Bare", "no label here");
    EXPECT_EQ(own->text(), "own text");
    EXPECT_EQ(label->text(), "by path");
    EXPECT_TRUE(problems.empty());

    UtilEx::SetActive(panel, "Label", false);
    EXPECT_FALSE(label->gameObject()->activeSelf());
    UtilEx::SetActive(panel, "", false);
    EXPECT_FALSE(panel->activeSelf());

    // A path that leads nowhere is reported with the object's name and the full path, and nothing
    // else changes.
    UtilEx::SetText(panel, "Nowhere/Label", "lost");
    UtilEx::SetActive(panel, "Nowhere", true);
    EXPECT_EQ(label->text(), "by path");
    EXPECT_EQ(problems, (std::vector<std::string>{"Panel has no child at Nowhere/Label",
                                                  "Panel has no child at Nowhere"}));
    // Null targets are ignored without a report, so the count stays at the two problems above.
    UtilEx::SetText(nullptr, "", "x");
    UtilEx::SetTextAnchor(nullptr, 3);
    UtilEx::CrossFadeAlpha(nullptr, 0, 1);
    EXPECT_EQ(problems.size(), 2u);
}

TEST_F(UtilExTest, CrossFadeReachesImagesAndLabelsBelowOnUnscaledTime) {
    // The label hangs below the image, not directly below top, so the fade has to reach more than
    // the direct children.
    auto* top = add<engine::Image>("Top", {0, 0, 100, 100});
    auto* image = add<engine::Image>("Image", {0, 0, 10, 10}, top->gameObject());
    auto* label = add<engine::Text>("Label", {0, 0, 10, 10}, image->gameObject());
    auto* raw = add<engine::RawImage>("Raw", {0, 0, 10, 10}, top->gameObject());
    auto* alone = add<engine::Image>("Alone", {0, 0, 10, 10});
    // With scaled time stopped, a fade that followed it would stay at its start.
    engine::Time::setTimeScale(0);

    UtilEx::CrossFadeAlpha(top, 0.2f, 0.5f);
    UtilEx::CrossFadeAlpha(alone, 0.4f, 0.5f);
    // 30 frames are one second, twice the length of the fades, so both have reached their end
    // value.
    frames(30);
    EXPECT_NEAR(top->drawnColor().a, 0.2f, 1e-4);
    EXPECT_NEAR(image->drawnColor().a, 0.2f, 1e-4);
    EXPECT_NEAR(label->drawnColor().a, 0.2f, 1e-4);
    // A RawImage is left out of the fade even below the faded object, so its alpha stays 1.
    EXPECT_NEAR(raw->drawnColor().a, 1, 1e-4);
    EXPECT_NEAR(alone->drawnColor().a, 0.4f, 1e-4);
}

TEST_F(UtilExTest, ShakeRotationRunsOneSecondPerLoopAndEndsWhereItStarted) {
    engine::Transform* t = child->transform();
    // The 2 is the loop count, and at one second per loop the shake lasts two seconds.
    engine::TweenHandle shake = UtilEx::DoShakeRotation(t, 9, 9, 9, 9, 2, 30);
    ASSERT_TRUE(shake.isActive());
    bool turned = false;
    for (int i = 0; i < 36; ++i) {
        frame();
        Vector3 euler = t->localEulerAngles();
        // The swing can pass through zero on some frame, so one clear turn about z during the run
        // is enough. x, in contrast, must stay still on each frame.
        turned = turned || std::abs(euler.z) > 1e-3;
        EXPECT_NEAR(euler.x, 0, 1e-3);
    }
    EXPECT_TRUE(turned);
    EXPECT_TRUE(shake.isActive());  // 1.2 s: in the second loop
    // This makes 66 frames or 2.2 s, past the end of the second loop. The rotation must then be
    // back at identity, where w is 1.
    frames(30);
    EXPECT_FALSE(shake.isActive());
    auto [x, y, z, w] = UtilEx::GetLocalRotation(child);
    EXPECT_NEAR(w, 1, 1e-4);
    (void)x, (void)y, (void)z;
    // A null transform yields an inactive handle, so callers can query the result without a null
    // check.
    EXPECT_FALSE(UtilEx::DoShakeRotation(nullptr, 0, 0, 0, 0, 1, 5).isActive());
}

TEST_F(UtilExTest, WorldToCameraTurnsADirectionIntoCameraSpace) {
    auto* camera = makeCamera("Cam");
    // The offset must not show in the results: the input is a direction, so the camera's rotation
    // counts and its position does not.
    camera->transform()->setPosition({5, 5, 5});
    camera->transform()->setRotation(engine::Quaternion::euler(0, 90, 0));
    // Turned 90 degrees about y, the camera looks along world +x, so that axis becomes its forward
    // axis z.
    expectNear(UtilEx::WorldToCamera(camera, 1, 0, 0), {0, 0, 1}, "along the view");
    expectNear(UtilEx::WorldToCamera(camera, 0, 2, 0), {0, 2, 0}, "up stays up");
    expectNear(UtilEx::WorldToCamera(nullptr, 1, 0, 0), {0, 0, 0}, "no camera");
}

TEST_F(UtilExTest, TypeNamesNullsAndComponentRemoval) {
    auto* label = add<engine::Text>("Label", {0, 0, 10, 10});
    EXPECT_TRUE(UtilEx::IsNull(engine::Value()));
    EXPECT_FALSE(UtilEx::IsNull(engine::Value(3)));
    EXPECT_EQ(UtilEx::GetTypeStr(engine::Value()), "null");
    // Plain values give the name of their kind, while an object handle gives its registered type
    // name, as below.
    EXPECT_EQ(UtilEx::GetTypeStr(engine::Value(2.5)),
              engine::valueKindName(engine::ValueKind::Float));
    engine::Value handle =
        engine::TypeRegistry::global().handleOf(engine::Ref<engine::Text>(label).lock());
    EXPECT_EQ(UtilEx::GetTypeStr(handle), "engine.ui.Text");
    // Taken before the removal, because label must not be used once its component is gone.
    engine::GameObject* holder = label->gameObject();
    UtilEx::RemoveComponent(holder, "engine.ui.Text");
    // The check comes a frame after the call, so removal does not have to be immediate.
    frame();
    EXPECT_EQ(holder->getComponent<engine::Text>(), nullptr);
    // Removing a component that is absent, or from a null object, must simply return.
    UtilEx::RemoveComponent(child, "engine.ui.Text");
    UtilEx::RemoveComponent(nullptr, "engine.ui.Text");
}

// Freezes the wall clock so that the server time derived from it does not move between two checks.
class UtilExClockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The fake clock must exist before TimeManager is reset, so that the manager starts on
        // frozen time.
        clock.emplace(FakeWallClock::Zone::Utc8, engine::DateTime::make(2024, 5, 1, 10));
        TimeManager::reset();
    }
    void TearDown() override {
        // The fake clock ends first, then the reset drops what TimeManager derived from it.
        clock.reset();
        TimeManager::reset();
    }
    std::optional<FakeWallClock> clock;
};

TEST_F(UtilExClockTest, TimeArithmeticAgainstTheServerClockIn64Bits) {
    // Past 2038: the server's now does not fit a signed 32-bit number.
    const std::uint32_t now = 3'000'000'000u;
    TimeManager::Instance().UpdateServerTime(now);
    // Stops the test at once if the base is off, since the rows below are computed from now.
    ASSERT_EQ(TimeManager::Instance().NowUtcTime(), now);
    struct Case {
        std::uint32_t time;
        std::uint32_t passes, waiting;
        bool reached;
    } cases[] = {
        {now - 10, 10, 0, true},
        {now, 0, 0, true},
        {now + 3600, 0, 3600, false},
        {1, now - 1, 0, true},
        {0xFFFFFFFFu, 0, 0xFFFFFFFFu - now, false},
    };
    // Both differences stop at 0 on the wrong side. Plain unsigned subtraction would wrap: now -
    // (now + 3600) is 4294963696. The moment itself counts as reached with nothing left to wait.
    for (const Case& c : cases) {
        EXPECT_EQ(UtilEx::GetPassesSeconds(c.time), c.passes) << c.time;
        EXPECT_EQ(UtilEx::GetWaitingSeconds(c.time), c.waiting) << c.time;
        EXPECT_EQ(UtilEx::IsReachThisTime(c.time), c.reached) << c.time;
    }
}

// Redirects storage to a scratch folder and collects error lines; the static lists are emptied
// before and after, so entries do not leak between tests.
class UtilExReportTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        resetLists();
        storage = scratchFolder("report") / "files";
        std::filesystem::create_directories(storage / "MMOResources" / "Android" / "ui");
        engine::Application::setStorageFolder(storage);
        engine::Application::setPackageFolder(storage.parent_path() / "pkg");
        // The listener captures this, so TearDown must remove it before the fixture is destroyed.
        errorListener = engine::Log::addListener(
            [this](const std::string& text, const std::string&, engine::LogType type) {
                if (type == engine::LogType::Error) errors.push_back(text);
            });
    }
    void TearDown() override {
        engine::Log::removeListener(errorListener);
        resetLists();
        EngineTest::TearDown();
    }
    static void resetLists() {
        UrlManager::reset();
        FileVersionManager::reset();
        StringCache::reset();
        GameConfigParams::reset();
    }
    static AutoUpdateVo entry(const std::string& file, std::int64_t version) {
        AutoUpdateVo vo;
        vo.file = file;
        // A fixed text that is no real digest, so the digest in the report cannot have come from a
        // list entry.
        vo.md5 = "same";
        vo.version = version;
        return vo;
    }

    std::filesystem::path storage;
    std::vector<std::string> errors;
    std::size_t errorListener = 0;
};

TEST_F(UtilExReportTest, ReportsListsAndTheDigestOfTheLocalCopyAsAnError) {
    std::string name = "ui/atlas.bytes";
    // Three different versions show which list each number in the message is read from.
    FileVersionManager::addFileToInlayDic(entry(name, 3));
    FileVersionManager::addFileToLocalDic(entry(name, 5));
    FileVersionManager::modelUpdateListDic[name] = entry(name, 7);
    std::filesystem::path file = storage / "MMOResources" / "Android" / name;
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the digest is computed.
    std::ofstream(file) << "abc";

    UtilEx::reportResourceInfo(name);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "资源路径:file://" + file.string() +
                             " 内部:3 本地:5 远程:7 MD5:" + utility::Md5Sum(file.string()));

    // The lists still hold the name, so the file's absence alone changes the message. Errors
    // accumulate, hence index 1.
    std::filesystem::remove(file);
    UtilEx::reportResourceInfo(name);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find(" 本地不存在文件"), std::string::npos) << errors[1];
}

// Answers as an activity with a window and records every call on the way.
class RecordingJavaSide : public engine::JavaSide {
  public:
    engine::JavaValue call(const engine::JavaRef& target, std::string_view, std::string_view method,
                           const engine::JavaArgs& args) override {
        // Recorded before any nested work runs, so an outer call stands ahead of the calls made
        // inside it.
        chain.push_back(target.className + "." + std::string(method));
        // Runs the task inline, so its calls are in the chain when runOnUiThread returns and no
        // thread has to be waited for.
        if (method == "runOnUiThread") std::get<engine::JavaRunnable>(args.at(0))();
        if (method == "getWindow") return engine::JavaRef{"Window", 2};
        if (method == "getAttributes") return engine::JavaRef{"LayoutParams", 3};
        if (method == "setAttributes") {
            // The entry just added is still the last one, because this method triggers no further
            // calls.
            chain.back() += "(" + std::get<engine::JavaRef>(args.at(0)).className + ")";
        }
        return {};
    }
    std::int64_t methodId(std::string_view, std::string_view) override { return 1; }
    engine::JavaValue getField(const engine::JavaRef&, std::string_view,
                               std::string_view field) override {
        chain.push_back("get " + std::string(field));
        return engine::JavaRef{"Activity", 1};
    }
    void setField(const engine::JavaRef& target, std::string_view, std::string_view field,
                  const engine::JavaValue& value) override {
        // std::get throws if the value is not a float. std::to_string prints six decimals, so 0.5
        // is recorded as 0.500000.
        chain.push_back(target.className + "." + std::string(field) + "=" +
                        std::to_string(std::get<float>(value)));
    }
    std::vector<std::string> chain;
};

TEST_F(UtilExTest, BrightnessGoesToTheWindowOnTheUiThread) {
    auto side = std::make_shared<RecordingJavaSide>();
    engine::JavaBridge::install(side);
    UtilEx::SetApplicationBrightnessTo(0.5f);
    // The bridge is reset before the checks; the test's own shared pointer keeps the recorder and
    // its chain alive.
    engine::JavaBridge::reset();
    // The order matters: the window work sits inside the UI-thread task, and the changed
    // attributes are handed back to the window at the end.
    EXPECT_EQ(side->chain,
              (std::vector<std::string>{"get currentActivity", "Activity.runOnUiThread",
                                        "Activity.getWindow", "Window.getAttributes",
                                        "LayoutParams.screenBrightness=0.500000",
                                        "Window.setAttributes(LayoutParams)"}));
    EXPECT_TRUE(problems.empty());
}

TEST(UtilExCodingTest, Base64ReturnsTheInputOnErrorWithAWarning) {
    std::vector<std::string> warnings;
    engine::Log::setEcho(false);
    // The listener writes to a local vector by reference and must be removed before the test
    // returns.
    std::size_t id = engine::Log::addListener(
        [&](const std::string& text, const std::string&, engine::LogType type) {
            if (type == engine::LogType::Warning) warnings.push_back(text);
        });
    for (std::string text : {"hello", "确定取消", "a\U0001F600b"}) {
        std::string coded = UtilEx::EncodeString(text);
        EXPECT_NE(coded, text);
        EXPECT_EQ(UtilEx::DecodeString(coded), text);
    }
    // Two bytes fill three of the four Base64 characters, so one padding sign follows.
    EXPECT_EQ(UtilEx::EncodeString("hi"), "aGk=");
    EXPECT_EQ(UtilEx::EncodeString(""), "");
    EXPECT_EQ(UtilEx::DecodeString(""), "");
    // Checked before the bad input, so the single warning counted below belongs to that input.
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(UtilEx::DecodeString("not base64!"), "not base64!");
    EXPECT_EQ(warnings.size(), 1u);
    engine::Log::removeListener(id);
}

TEST(UtilExCodingTest, ScramblerUsesTheKeySettingAndLogsNothing) {
    // This seed is the key behind the calls whose key argument is empty.
    StringUtil::setRandomSeed("Qx7m");
    std::vector<std::string> lines;
    engine::Log::setEcho(false);
    std::size_t id = engine::Log::addListener([&](const std::string& text, const std::string&,
                                                  engine::LogType) { lines.push_back(text); });
    for (std::string text : {"a", "hello world", "确定取消", "a\U0001F600b", "1234567"}) {
        std::string hex = UtilEx::StrEncrypt(text, "");
        // Each UTF-16 unit becomes four hex digits. The emoji takes two units, so the text with it
        // has 4 units and 16 digits.
        EXPECT_EQ(hex.size(), engine::Utf8::toUtf16(text).size() * 4) << text;
        EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << hex;
        EXPECT_EQ(UtilEx::StrDecrypt(hex), text);
        // Two extra digits do not fill a group of four and are ignored.
        EXPECT_EQ(UtilEx::StrDecrypt(hex + "12"), text);
    }
    // 'a' ^ 'Q' = 0x30; a key of its own gives another text.
    EXPECT_EQ(UtilEx::StrEncrypt("a", ""), "0030");
    // The one-character key repeats: 0x61 ^ 0x6B is 0x0A and 0x62 ^ 0x6B is 0x09.
    EXPECT_EQ(UtilEx::StrEncrypt("ab", "k"), "000A0009");
    EXPECT_EQ(UtilEx::StrEncrypt("", ""), "");
    // The listener takes lines of any type, so even an informational message from the calls above
    // would fail here.
    EXPECT_TRUE(lines.empty());
    engine::Log::removeListener(id);
}

}  // namespace
