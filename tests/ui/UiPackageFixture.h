/*
 * Gives UI tests an Android package on disk and a canvas that reacts to simulated mouse input.
 * SetUp clears the static game state, points the application at folders inside temp and builds the
 * "UIRoot" canvas with an event system. A test then adds bundles with inPackage or templateBundle,
 * which write the file and list it for the loader. Loads are brought to an end with pumpLoader,
 * and clickAt plays a click over several frames. The static state is reset before and after each
 * test, so tests do not depend on their order.
 */
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/QOR_ContainerUtil.h"
#include "core/QOR_FrameTimerManager.h"
#include "core/SceneData.h"
#include "engine/assets/BundlePacker.h"
#include "engine/assets/Texture.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderClasses.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/UiClasses.h"
#include "resources/FileVersionManager.h"
#include "resources/LoadManager.h"
#include "resources/UrlManager.h"
#include "support/TempFolder.h"
#include "support/UiFixture.h"

// The loading screen's template as the package holds it.
inline const char* const kLoadingScreenTemplate = R"({"name": "LoadingScreen",
  "components": [{"class": "RectTransform"}],
  "children": [
    {"name": "TitleBg", "components": [{"class": "RectTransform"}], "children": [
      {"name": "tipsLabel", "active": false,
       "components": [{"class": "RectTransform"}, {"class": "Text"}]}]},
    {"name": "bgs", "active": false, "components": [{"class": "RectTransform"}]},
    {"name": "loadBar", "components": [{"class": "RectTransform"}], "children": [
      {"name": "progress", "components": [{"class": "RectTransform"}, {"class": "Slider"}]},
      {"name": "status", "components": [{"class": "RectTransform"}, {"class": "Text"}]}]}]})";

// The common dialog's template with its message and its confirm button.
inline const char* const kTipDialogTemplate = R"({"name": "vexacommontipspanel", "components": [
    {"class": "RectTransform", "fields": {"sizeDelta": [800, 600]}}, {"class": "Canvas"}],
  "children": [{"name": "Center", "components": [{"class": "RectTransform"}], "children": [
    {"name": "Bg", "components": [{"class": "RectTransform"}], "children": [
      {"name": "LblDes", "components": [{"class": "RectTransform"}, {"class": "Text"}]},
      {"name": "IgnoredLayout", "components": [{"class": "RectTransform"}], "children": [
        {"name": "BtnList", "components": [{"class": "RectTransform"}], "children": [
          {"name": "BtnConfirm", "position": [0, -60, 0], "components": [
            {"class": "RectTransform", "fields": {"sizeDelta": [100, 40]}}, {"class": "Image"}],
           "children": [{"name": "Text", "components": [{"class": "RectTransform"},
             {"class": "Text", "fields": {"raycastTarget": false}}]}]}]}]}]}]}]})";

// A UI over the screen with a "UIRoot", on an Android package in a temp folder whose bundles
// are written by the engine's packer.
class UiPackageTest : public UiTest {
  protected:
    void SetUp() override {
        // Runs first because it provides the canvas that is set up below.
        UiTest::SetUp();
        resetGame();
        // Templates name their components by class, so the classes must be registered before a
        // template is built.
        engine::RenderClasses::registerAll();
        engine::UiClasses::registerAll();
        // The platform and the package folder have to agree with packageDir(), which is where the
        // test bundles are written.
        engine::Application::setPlatform(engine::Platform::Android);
        engine::Application::setPackageFolder(temp / "pkg");
        engine::Application::setStorageFolder(temp / "files");
        // Tests look the overlays up by paths such as "UIRoot/TipDialog", so the canvas needs this
        // name.
        canvas->gameObject()->setName("UIRoot");
        // The raycaster finds what lies under the pointer and the event system turns mouse input
        // into clicks; without either, clickAt would have no effect.
        canvas->gameObject()->addComponent<engine::GraphicRaycaster>();
        engine::GameObject::create("EventSystem")->addComponent<engine::EventSystem>();
        engine::Input::setMousePosition({1, 1});
        frame();
    }
    void TearDown() override {
        // Game state goes first, while the engine objects it may refer to still exist.
        resetGame();
        UiTest::TearDown();
    }
    static void resetGame() {
        engine::Input::reset();
        // The error count below is set after this reset, so the reset cannot undo it.
        LoadManager::reset();
        // Logged errors would go out as error reports over HTTP and outlive the test.
        LoadManager::totalErrorSend = 10;
        // A timer left running would otherwise fire in the next test, on objects that are gone.
        QOR_FrameTimerManager::clear();
        QOR_ContainerUtil::clearAll();
        UrlManager::reset();
        FileVersionManager::reset();
        SceneData::reset();
    }

    static void write(const std::filesystem::path& path, const engine::Bytes& bytes) {
        // Bundle names may contain folders, as "audio/ui_btn_1" does, so the parents are made
        // first.
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps the bytes as they are; text mode may change line ends on some
        // platforms. An existing file is replaced.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    static engine::Bytes bytesOf(std::string_view text) {
        // The view only refers to the text, so its bytes are copied into the result, which can
        // then outlive the text.
        auto view = engine::asBytes(text);
        return {view.begin(), view.end()};
    }
    std::filesystem::path packageDir() const { return temp / "pkg/MMOResources/Android"; }
    // A package file listed in the package's file list.
    void inPackage(const std::string& name, const engine::Bytes& bytes) {
        // The file name and its entry in the list must be the same relative path, or the loader
        // would look for a file that is not there.
        write(packageDir() / name, bytes);
        AutoUpdateVo vo;
        vo.file = name;
        vo.md5 = "p";
        FileVersionManager::addFileToInlayDic(vo);
    }
    // A bundle holding one template.
    void templateBundle(const std::string& bundle, const std::string& asset,
                        const std::string& json) {
        // The bundle name is also its path in the package, while the asset name is what is asked
        // for inside it. The packer's result is used unchecked, so the JSON has to be one it
        // accepts.
        engine::BundleSource source;
        source.name = bundle;
        source.assets = {{asset, engine::AssetKind::Prefab, bytesOf(json), {}}};
        inPackage(bundle, *engine::BundlePacker::pack(source));
    }
    void clickAt(engine::Vector2 at) {
        // Moving, pressing and releasing each get a frame of their own, so the event system sees
        // every change; a press and release within one frame could pass unnoticed.
        engine::Input::setMousePosition(at);
        frame();
        engine::Input::pressMouseButton(0);
        frame();
        engine::Input::releaseMouseButton(0);
        frame();
    }
    // Clicks the open common dialog's confirm button where it shows on the screen.
    void clickTipDialogConfirm() {
        auto* button =
            engine::GameObject::find("UIRoot/TipDialog/Center/Bg/IgnoredLayout/BtnList/BtnConfirm");
        // A failed ASSERT leaves only this helper, so the calling test runs on without the click
        // having happened.
        ASSERT_NE(button, nullptr) << "no dialog with a confirm button is open";
        clickAt(screenOf(button));
    }
    // Pumps the loader until nothing is in flight; the bound is the engine's decode workers.
    void pumpLoader() {
        auto& loader = LoadManager::getInstance();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Reaching the deadline ends the loop without an error, so a load that hangs shows up in
        // the caller's own expectations.
        while (std::chrono::steady_clock::now() < deadline) {
            // Checked before any work, so with both lists empty no frame runs at all.
            if (loader.loading.empty() && loader.waitForLoading.empty()) return;
            loader.waitForInFlight(10);
            loader.OnFrame();
            frame();
            std::this_thread::yield();
        }
    }
    static engine::Bytes pngBytes(int width, int height) {
        return engine::Texture(width, height).encodeToPng();
    }
    // The screen point of an object's centre (overlay canvas: world equals screen).
    static engine::Vector2 screenOf(engine::GameObject* object) {
        auto p = object->transform()->position();
        return {p.x, p.y};
    }

    // Belongs to the fixture object and so outlives TearDown, which still needs the folders it
    // set.
    testsupport::TempFolder temp;
};
