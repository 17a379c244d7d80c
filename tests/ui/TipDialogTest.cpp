/*
 * Opens the common dialog and the connecting overlay from template bundles written into a
 * temporary package, and works their buttons with simulated mouse input. SetUp packs both
 * templates and prepares the click sound before a test body runs, so that Show can load what it
 * needs. Tests that look into the object tree run a frame after Show first, while IsOpen is also
 * read straight after the call. Both overlays and the managers behind them keep static state,
 * which TearDown clears so that no test starts with a dialog, style or sound table left by
 * another.
 */
#include "ui/TipDialog.h"

#include "data/CommonConfig.h"
#include "data/QOR_ConfigManager.h"
#include "data/TextTranslator.h"
#include "engine/audio/Audio.h"
#include "engine/audio/SilentAudioRecorder.h"
#include "engine/codec/JsonReader.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "support/WavClip.h"
#include "ui/ConnectingView.h"
#include "ui/UiPackageFixture.h"
#include "world/AudioManager.h"

using engine::GameObject;

namespace {

// The label does not take raycasts, so a click at the button's centre lands on the Image and not
// on the text above it. The caption starts as "template", which lets a test tell a caption the
// dialog wrote from one it left alone.
std::string button(const std::string& name, int x) {
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + R"(, -60, 0],
      "components": [{"class": "RectTransform", "fields": {"sizeDelta": [100, 40]}},
                     {"class": "Image"}],
      "children": [{"name": "Text", "components": [{"class": "RectTransform"},
                   {"class": "Text", "fields": {"text": "template", "raycastTarget": false}}]}]})";
}

// The buttons are 100 wide and centred at -120 and 120, so they span -170 to -70 and 70 to 170 and
// a click at one centre cannot reach the other. The paths used by part() and caption() follow this
// nesting.
const std::string kDialog = R"({"name": "vexacommontipspanel", "components": [
    {"class": "RectTransform", "fields": {"sizeDelta": [800, 600]}}, {"class": "Canvas"}],
  "children": [{"name": "Center", "components": [{"class": "RectTransform"}], "children": [
    {"name": "Bg", "components": [{"class": "RectTransform"}], "children": [
      {"name": "Title", "components": [{"class": "RectTransform"},
                                        {"class": "Text", "fields": {"text": "提示"}}]},
      {"name": "LblDes", "components": [{"class": "RectTransform"}, {"class": "Text"}]},
      {"name": "IgnoredLayout", "components": [{"class": "RectTransform"}], "children": [
        {"name": "BtnClose", "components": [{"class": "RectTransform"}]},
        {"name": "BtnList", "components": [{"class": "RectTransform"}], "children": [)" +
                            button("BtnConfirm", -120) + "," + button("BtnCancel", 120) +
                            "]}]}]}]}]}";

const std::string kConnecting = R"({"name": "connectingview", "components": [
    {"class": "RectTransform"}],
  "children": [{"name": "Tips", "components": [{"class": "RectTransform"}, {"class": "Text"}]}]})";

}  // namespace

class TipDialogTest : public UiPackageTest {
  protected:
    void SetUp() override {
        UiPackageTest::SetUp();
        // The base set-up has to run first: it clears the package's file list and sets the package
        // folder, and these calls fill both.
        templateBundle(TipDialog::kBundle, TipDialog::kAsset, kDialog);
        templateBundle(ConnectingView::kBundle, ConnectingView::kAsset, kConnecting);
        clickSound();
    }
    void TearDown() override {
        // The overlays go before the managers are reset, and the base comes last because it resets
        // the loader and the remaining game state.
        TipDialog::destory();
        ConnectingView::destory();
        // A test that fails before its close button is clicked would otherwise hand its style to
        // the next test.
        TipDialog::style = 0;
        AudioManager::dispose();
        AudioManager::reset();
        QOR_ConfigManager::reset();
        CommonConfig::reset();
        engine::Audio::reset();
        UiPackageTest::TearDown();
    }
    // The click sound as the sound manager plays it: its "sound_cfg" row, its clip in the
    // package and the world's pools on the main camera.
    void clickSound() {
        // The recorder is installed before any sound can start, so sounds() finds every play in
        // its entries.
        recorder = &engine::Audio::useSilentRecorder();
        auto* camera = engine::GameObject::create("Main Camera");
        camera->setTag("MainCamera");
        camera->addComponent<engine::Camera>();
        QOR_ConfigManager::getInstance().putTable(
            "sound_cfg", *engine::JsonReader::parse(R"({"ui_btn_1": {"fileName": "ui_btn_1",
                "play_rate": 100, "kind": 2, "player_id": 4}})"));
        QOR_ConfigManager::getInstance().putTable(
            "common_cfg", *engine::JsonReader::parse(R"({"sound_4": {"value": 2}})"));
        engine::BundleSource source;
        source.name = "audio/ui_btn_1";
        source.assets = {{"ui_btn_1", engine::AssetKind::AudioClip, wavClip(0.5), {}}};
        inPackage(source.name, *engine::BundlePacker::pack(source));
        // Comes after the tables, the camera and the bundle, so whatever it looks up is already in
        // place.
        AudioManager::init();
    }
    // Click sounds started so far.
    int sounds() {
        // A click may still be waiting for its clip to load, so the loader is emptied before the
        // plays are counted.
        pumpLoader();
        int count = 0;
        // Each comparison adds 1 for a play of the click clip and 0 for other entries, so other
        // sounds do not disturb the count.
        for (const auto& entry : recorder->entries())
            count +=
                entry.kind == engine::SilentAudioRecorder::Kind::Play && entry.clip == "ui_btn_1";
        return count;
    }
    // Looked up anew on each call, since a dialog may have been replaced or destroyed in between;
    // null when none is there.
    GameObject* dialog() { return GameObject::find("UIRoot/TipDialog"); }
    // Needs an open dialog, because the result of dialog() is used unchecked. Inactive children
    // are found too, which is how the tests can ask a hidden button for activeSelf().
    GameObject* part(const std::string& path) {
        auto* found = dialog()->transform()->find(path);
        return found ? found->gameObject() : nullptr;
    }
    std::string caption(const std::string& buttonName) {
        return part("Center/Bg/IgnoredLayout/BtnList/" + buttonName + "/Text")
            ->getComponent<engine::Text>()
            ->text();
    }
    // The key joins the counter's address with a name, so two callbacks in one test stay distinct.
    // The callback holds a bare pointer, so the counter must live as long as the dialog can be
    // clicked.
    VoidCallback counter(int* count, const char* key) {
        return VoidCallback::withKey(engine::DelegateKey::named(count, key), [count] { ++*count; });
    }
    void click(const std::string& buttonName) {
        clickAt(screenOf(part("Center/Bg/IgnoredLayout/BtnList/" + buttonName)));
    }

    engine::SilentAudioRecorder* recorder = nullptr;
};

// Without a second callback the confirm button moves from its template position of -120 to 0 and
// the cancel button is hidden. The caption "Sure" is shown as "确定".
TEST_F(TipDialogTest, OneButtonDialogShowsTheSureCaptionCentredAndClosesOnClick) {
    int confirmed = 0;
    TipDialog::Show("hello", counter(&confirmed, "ok"), {}, "Sure", "Cancel", 0, 0, 1, 420, 250);
    EXPECT_TRUE(TipDialog::IsOpen());
    frame();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->getComponent<engine::Canvas>()->sortingOrder(), 99);
    EXPECT_FLOAT_EQ(dialog()->transform()->localPosition().z, -500);
    EXPECT_EQ(part("Center/Bg/LblDes")->getComponent<engine::Text>()->text(), "hello");
    EXPECT_EQ(caption("BtnConfirm"), "确定");
    EXPECT_FLOAT_EQ(
        part("Center/Bg/IgnoredLayout/BtnList/BtnConfirm")->transform()->localPosition().x, 0);
    EXPECT_FALSE(part("Center/Bg/IgnoredLayout/BtnList/BtnCancel")->activeSelf());
    EXPECT_FALSE(part("Center/Bg/IgnoredLayout/BtnClose")->activeSelf());
    // The template gives the title no translator, so this component was added when the dialog
    // opened.
    EXPECT_NE(part("Center/Bg/Title")->getComponent<TextTranslator>(), nullptr);
    click("BtnConfirm");
    EXPECT_EQ(confirmed, 1);
    EXPECT_FALSE(TipDialog::IsOpen());
    EXPECT_EQ(sounds(), 1);
    // The dialog counts as closed right after the click; the extra frame lets a deferred destroy
    // finish before the object is looked up.
    frame();
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(TipDialogTest, ASecondCallbackMakesTwoButtonsWithTheCancelCaption) {
    int confirmed = 0, cancelled = 0;
    TipDialog::Show("q", counter(&confirmed, "ok"), counter(&cancelled, "no"), "Sure", "Cancel", 0,
                    0, 1, 420, 250);
    frame();
    EXPECT_EQ(caption("BtnCancel"), "取消");
    // With both buttons in use the confirm button keeps its template position.
    EXPECT_FLOAT_EQ(
        part("Center/Bg/IgnoredLayout/BtnList/BtnConfirm")->transform()->localPosition().x, -120);
    click("BtnCancel");
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(confirmed, 0);
    EXPECT_FALSE(TipDialog::IsOpen());
}

// "Retry" passes through as it is, and an empty caption leaves the template's text. The seventh
// argument, here 3, ends up in TipDialog::type.
TEST_F(TipDialogTest, EmptyCancelCaptionKeepsTheTemplatesAndOtherCaptionsShowUnchanged) {
    TipDialog::Show("q", {}, {}, "Retry", "", 2, 3, 1, 420, 250);
    frame();
    EXPECT_EQ(caption("BtnConfirm"), "Retry");
    EXPECT_EQ(caption("BtnCancel"), "template");
    EXPECT_EQ(TipDialog::type, 3);
}

// A missing first caption is not the same as an empty one: it hides both buttons, although
// "Cancel" is given, so only a call from code can end this dialog.
TEST_F(TipDialogTest, NullFirstCaptionShowsNoButtonUntilCodeCloses) {
    TipDialog::Show("wait", {}, {}, std::nullopt, "Cancel", 0, 0, 1, 420, 250);
    frame();
    EXPECT_FALSE(part("Center/Bg/IgnoredLayout/BtnList/BtnConfirm")->activeSelf());
    EXPECT_FALSE(part("Center/Bg/IgnoredLayout/BtnList/BtnCancel")->activeSelf());
    EXPECT_TRUE(TipDialog::IsOpen());
    TipDialog::destory();
    EXPECT_FALSE(TipDialog::IsOpen());
}

TEST_F(TipDialogTest, CloseStyleRaisesTheMessageAndItsCloseButtonEndsTheStyle) {
    int cancelled = 0;
    // Has to be set before Show, which lays the dialog out by it.
    TipDialog::style = 1;
    TipDialog::Show("closable", {}, counter(&cancelled, "close"), "Sure", "Cancel", 0, 0);
    frame();
    auto* message = part("Center/Bg/LblDes");
    EXPECT_FLOAT_EQ(message->transform()->localPosition().x, 0);
    EXPECT_FLOAT_EQ(message->transform()->localPosition().y, 80);
    GameObject* cancel = part("Center/Bg/IgnoredLayout/BtnList/BtnCancel");
    // In this style the button from the list serves as the close button, not the template's own
    // BtnClose.
    EXPECT_EQ(dialog()->getComponent<TipDialog>()->btnClose.get(), cancel);
    click("BtnCancel");
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(TipDialog::IsOpen());
    // The click also puts the static style back to 0, so the next dialog opens in the normal
    // layout.
    EXPECT_EQ(TipDialog::style, 0);
    EXPECT_EQ(sounds(), 1);
}

TEST_F(TipDialogTest, ASecondDialogReplacesTheFirst) {
    int first = 0, second = 0;
    TipDialog::Show("1", counter(&first, "1"), {}, "Sure", "Cancel", 0, 0, 1, 420, 250);
    // Follows without a frame in between, so the first dialog is replaced before it could be
    // clicked and its callback must stay at 0.
    TipDialog::Show("2", counter(&second, "2"), {}, "Sure", "Cancel", 0, 0, 1, 420, 250);
    frame();
    EXPECT_EQ(part("Center/Bg/LblDes")->getComponent<engine::Text>()->text(), "2");
    click("BtnConfirm");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(TipDialogTest, ACallbackThatOpensTheNextDialogKeepsItOpen) {
    // Show runs while the click on the first dialog is still being handled, so closing the first
    // must not take the new one down with it.
    auto next = VoidCallback::withKey(engine::DelegateKey::named(this, "next"), [] {
        TipDialog::Show("next", {}, {}, "Sure", "Cancel", 0, 0, 1, 420, 250);
    });
    TipDialog::Show("first", next, {}, "Sure", "Cancel", 0, 0, 1, 420, 250);
    frame();
    click("BtnConfirm");
    EXPECT_TRUE(TipDialog::IsOpen());
    frame();
    EXPECT_EQ(part("Center/Bg/LblDes")->getComponent<engine::Text>()->text(), "next");
}

TEST_F(TipDialogTest, AMissingTemplateShowsNothing) {
    // Deletes the bundles but leaves their entries in the file list, so both overlays ask for
    // files that are gone and must stay closed.
    std::filesystem::remove_all(packageDir());
    TipDialog::Show("x", {}, {}, "Sure", "Cancel", 0, 0, 1, 420, 250);
    EXPECT_FALSE(TipDialog::IsOpen());
    ConnectingView::Show("x", 0);
    EXPECT_FALSE(ConnectingView::IsOpen());
}

TEST_F(TipDialogTest, ConnectingViewUpdatesItsTextAndDropsTheTimerOfAnEarlierRequest) {
    ConnectingView::Show("登录中...", 5);
    EXPECT_TRUE(ConnectingView::IsOpen());
    frame();
    GameObject* view = GameObject::find("UIRoot/ConnectingView");
    ASSERT_NE(view, nullptr);
    auto* label = view->transform()->find("Tips")->gameObject()->getComponent<engine::Text>();
    EXPECT_EQ(label->text(), "登录中...");
    // The next test shows a time of 1 ending between 25 and 35 frames, so a time of 5 is still
    // running after 90 frames but over well before 270. The overlay surviving the 180 further
    // frames shows that the second Show dropped the first timer and that 0 sets none.
    for (int i = 0; i < 90; ++i) frame();
    ConnectingView::Show("同步服务端数据....", 0);
    for (int i = 0; i < 180; ++i) frame();
    EXPECT_TRUE(ConnectingView::IsOpen());
    // The label found before the second Show is read again: the overlay was updated in place, not
    // rebuilt.
    EXPECT_EQ(label->text(), "同步服务端数据....");
    ConnectingView::Hide();
    // Hiding an overlay that is already hidden has to be harmless.
    ConnectingView::Hide();
    EXPECT_FALSE(ConnectingView::IsOpen());
}

TEST_F(TipDialogTest, ConnectingViewHidesItselfAfterItsTime) {
    ConnectingView::Show("a", 1);
    // The two loops bracket the moment of hiding: still open after 25 frames, closed after 35.
    for (int i = 0; i < 25; ++i) frame();
    EXPECT_TRUE(ConnectingView::IsOpen());
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_FALSE(ConnectingView::IsOpen());
}

TEST_F(TipDialogTest, ConnectingViewDoesNothingOnAWholePackageInstall) {
    // The flag is static; the base fixture resets SceneData, so it does not reach other tests.
    SceneData::isPackageAll = true;
    ConnectingView::Show("a", 0);
    EXPECT_FALSE(ConnectingView::IsOpen());
    ConnectingView::Hide();
}

TEST_F(TipDialogTest, OverlaysDestroyedWithTheirObjectAreNoLongerOpen) {
    ConnectingView::Show("a", 0);
    TipDialog::Show("b", {}, {}, "Sure", "Cancel", 0, 0, 1, 420, 250);
    frame();
    // The objects are destroyed from outside, without Hide or destory. After the frame that
    // completes this, IsOpen must notice the loss, and a new Show must build the overlay again.
    engine::Object::destroy(GameObject::find("UIRoot/ConnectingView"));
    engine::Object::destroy(dialog());
    frame();
    EXPECT_FALSE(ConnectingView::IsOpen());
    EXPECT_FALSE(TipDialog::IsOpen());
    ConnectingView::Show("c", 0);
    EXPECT_TRUE(ConnectingView::IsOpen());
}
