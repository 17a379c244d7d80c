#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/MsgUtil.h"
#include "core/SceneData.h"
#include "data/QOR_Language.h"
#include "engine/storage/FileSystem.h"
#include "resources/GameConfigParams.h"
#include "resources/LoadManager.h"
#include "resources/QOR_AutoUpdateUtil.h"
#include "resources/UpdateApk.h"
#include "resources/UpdateResourceToSD.h"
#include "support/LogCapture.h"
#include "support/TestHttpServer.h"
#include "ui/LoadingScreen.h"
#include "ui/TipDialog.h"
#include "ui/UiPackageFixture.h"

namespace updatescene {

const std::string kDialog = kTipDialogTemplate;

// Stands in for the resource-update component, which comes after these steps.
class NextStep : public engine::Component {
  public:
    int compared = 0;

  protected:
    void Start() override {
        registerOperation("ResourceVersionCompare", [this] { ++compared; });
        QOR_AutoUpdateUtil::autoUpdate = this;
    }
};

// The update scene's object on an Android client whose package and local storage are temp
// folders and whose update server is a loopback HTTP server serving temp/srv.
class UpdateSceneTest : public UiPackageTest {
  protected:
    void SetUp() override {
        UiPackageTest::SetUp();
        resetUpdater();
        GameConfigParams::setParam(GameConfigParams::KEY_UpdateServer, server.baseUrl());
        SceneData::serverRootPath = "ch1";
        templateBundle(TipDialog::kBundle, TipDialog::kAsset, kDialog);
        write(temp / "pkg/LoadingScreen", bytesOf(kLoadingScreenTemplate));
        engine::Application::setOpenUrlHandler([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        TipDialog::destory();
        if (auto* screen = LoadingScreen::getInstance()) screen->dispose();
        resetUpdater();
        UiPackageTest::TearDown();
    }
    static void resetUpdater() {
        QOR_AutoUpdateUtil::reset();
        GameConfigParams::reset();
        MsgUtil::removeAllEventListener();
        UpdateResourceToSD::beginBackgroundPacks = {};
    }

    std::filesystem::path localDir() const { return temp / "files/MMOResources/Android"; }
    std::filesystem::path serverDir() const { return temp / "srv/ch1/MMOResources/Android"; }
    void text(const std::filesystem::path& path, std::string_view content) {
        write(path, bytesOf(content));
    }
    std::string read(const std::filesystem::path& path) const {
        return engine::FileSystem::readAllText(path).value_or("<none>");
    }
    // The package's built-in "version" text and the server's "version.bytes".
    void versions(std::string_view package, std::string_view onServer) {
        text(temp / "pkg/version", package);
        text(serverDir() / "version.bytes", onServer);
    }

    // The scene object with the three components in the scene's order.
    void startScene() {
        auto* object = engine::GameObject::create("AutoUpdate");
        next = object->addComponent<NextStep>();
        apk = object->addComponent<UpdateApk>();
        unpack = object->addComponent<UpdateResourceToSD>();
    }

    // Frames (with the loader pumped) until the condition holds; the bound is real time, for the
    // loopback server and the engine's workers.
    bool runUntil(const std::function<bool()>& done, double seconds = 20) {
        auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            auto& loader = LoadManager::getInstance();
            loader.waitForInFlight(10);
            loader.OnFrame();
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // Runs a while longer and reports whether the condition never held.
    bool staysFalse(const std::function<bool()>& condition, int frameCount = 40) {
        for (int i = 0; i < frameCount; ++i) {
            if (runUntil(condition, 0.01)) return false;
        }
        return true;
    }
    bool handedOver() const { return next && next->compared > 0; }

    TipDialog* dialog() const {
        auto* object = engine::GameObject::find("UIRoot/TipDialog");
        return object ? object->getComponent<TipDialog>() : nullptr;
    }
    bool dialogShows(int textId) const {
        auto* box = dialog();
        return box && box->dialogTip == QOR_Language::getValue(textId);
    }
    // The box's first button, as a click would: the box closes, then its action runs.
    void pressDialogButton() {
        ASSERT_NE(dialog(), nullptr);
        VoidCallback action = dialog()->btnCallBack1;
        closeDialog();
        action();
    }
    void closeDialog() {
        TipDialog::destory();
        frame();
    }
    std::string progressText() const {
        auto* screen = LoadingScreen::getInstance();
        return screen ? screen->barStr : std::string();
    }
    int countLogged(const std::string& part) const {
        int n = 0;
        for (const auto& line : log.lines) n += line.find(part) != std::string::npos;
        return n;
    }
    int serverRequestsFor(const std::string& tail) const {
        int n = 0;
        for (const auto& request : server.requests()) n += request.path.ends_with(tail);
        return n;
    }

    testsupport::TestHttpServer server{temp / "srv"};
    LogCapture log;
    std::vector<std::string> opened;
    NextStep* next = nullptr;
    UpdateApk* apk = nullptr;
    UpdateResourceToSD* unpack = nullptr;
};

}  // namespace updatescene
