#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "app/CodeUpdate.h"
#include "app/ReflectionUtil.h"
#include "core/LuaManager.h"
#include "core/MsgUtil.h"
#include "core/QOR_ContainerUtil.h"
#include "core/QOR_FrameTimerManager.h"
#include "core/RemoteLogSender.h"
#include "core/SceneData.h"
#include "core/StringUtil.h"
#include "data/MyUISettings.h"
#include "data/QOR_ConfigManager.h"
#include "data/TextMgr.h"
#include "engine/codec/Md5.h"
#include "engine/codec/Zlib.h"
#include "engine/render/RenderClasses.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/FileSystem.h"
#include "engine/ui/UiClasses.h"
#include "net/Loginregister.h"
#include "net/NetworkDispatcherComponent.h"
#include "resources/FileVersionManager.h"
#include "resources/GameConfigParams.h"
#include "resources/LoadManager.h"
#include "resources/UrlManager.h"
#include "sdk/SDKInterface.h"
#include "support/EngineTestFixture.h"
#include "support/TempFolder.h"
#include "support/TestHttpServer.h"

// The boot program on a package, local storage and cache in temp folders, with a loopback
// update server; clocks are manual.
class BootTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        resetBoot();
        // Registrations last for the process; a second one only warns.
        static const bool registered = [] {
            engine::RenderClasses::registerAll();
            engine::UiClasses::registerAll();
            return true;
        }();
        (void)registered;
        engine::Time::setMaximumDeltaTime(1000);
        engine::Application::setPackageFolder(temp / "pkg");
        engine::Application::setStorageFolder(temp / "files");
        engine::Application::setTemporaryCacheFolder(temp / "cache");
        engine::Application::setDataFolder(temp / "data");
    }
    void TearDown() override {
        engine::SceneManager::reset();
        engine::MainLoop::reset();
        resetBoot();
        EngineTest::TearDown();
    }
    static void resetBoot() {
        engine::SceneManager::reset();
        LoadManager::reset();
        // Logged errors would go out as error reports over HTTP and outlive the test.
        LoadManager::totalErrorSend = 10;
        RemoteLogSender::reset();
        RemoteLogSender::totalErrorSend = RemoteLogSender::kMaxReports;
        QOR_FrameTimerManager::clear();
        QOR_ContainerUtil::clearAll();
        MsgUtil::reset();
        UrlManager::reset();
        FileVersionManager::reset();
        GameConfigParams::reset();
        ReflectionUtil::reset();
        SDKInterface::reset();
        TextMgr::reset();
        MyUISettings::reset();
        QOR_ConfigManager::reset();
        LuaManager::reset();
        NetworkDispatcherComponent::instance = nullptr;
        Loginregister::instance = nullptr;
        CodeUpdate::desktopBuild = true;
        StringUtil::setRandomSeed(SDKInterface::kDefaultStringRandomSeed);
        // Last: it unloads a module whose classes nothing uses any more.
        SceneData::reset();
    }

    static void write(const std::filesystem::path& path, std::string_view text) {
        std::filesystem::create_directories(path.parent_path());
        engine::FileSystem::writeAllText(path, text);
    }
    static void write(const std::filesystem::path& path, engine::ByteView bytes) {
        std::filesystem::create_directories(path.parent_path());
        engine::FileSystem::writeAllBytes(path, bytes);
    }
    // The built game module, compressed as the package and the server keep it.
    static engine::Bytes packedModule() {
        auto library = engine::FileSystem::readAllBytes(RPG_GAMECODE_MODULE);
        return library ? *engine::Zlib::deflate(*library) : engine::Bytes{};
    }

    // Frames until the condition holds; the bound is real time, for the loopback server and the
    // engine's workers.
    bool runUntil(const std::function<bool()>& done, double seconds = 20,
                  double frameSeconds = 1.0 / 30) {
        auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            LoadManager::getInstance().waitForInFlight(10);
            frame(frameSeconds);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    testsupport::TempFolder temp;
};
