#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/QOR_FrameTimerManager.h"
#include "core/SceneData.h"
#include "data/CommonConfig.h"
#include "data/QOR_ConfigManager.h"
#include "engine/assets/BundlePacker.h"
#include "engine/audio/Audio.h"
#include "engine/audio/SilentAudioRecorder.h"
#include "engine/render/Camera.h"
#include "engine/storage/KeyValueStore.h"
#include "entities/PlayerData.h"
#include "resources/FileVersionManager.h"
#include "resources/LoadManager.h"
#include "resources/StringCache.h"
#include "resources/UrlManager.h"
#include "support/EngineTestFixture.h"
#include "support/TempFolder.h"
#include "support/WavClip.h"
#include "world/AudioManager.h"
#include "world/QOR_AudioVo.h"

// The sound manager on an Android package in a temp folder: a main camera named "Main Camera",
// the silent recorder as output, "sound_cfg" and "common_cfg" given by each test, clips packed
// into audio bundles of the package, frames and timers driven by the manual clock.
class SoundTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        resetGame();
        recorder = &engine::Audio::useSilentRecorder();
        engine::Application::setPlatform(engine::Platform::Android);
        engine::Application::setPackageFolder(temp / "pkg");
        engine::Application::setStorageFolder(temp / "files");
        engine::KeyValueStore::reload();
        camera = engine::GameObject::create("Main Camera");
        camera->setTag("MainCamera");
        camera->addComponent<engine::Camera>();
        limits(4);
    }
    void TearDown() override {
        AudioManager::dispose();
        // The items' last clean-up still reaches this test's loader.
        engine::MainLoop::reset();
        resetGame();
        engine::Audio::reset();
        EngineTest::TearDown();
    }
    static void resetGame() {
        AudioManager::reset();
        LoadManager::reset();
        // Logged errors would go out as error reports over HTTP and outlive the test.
        LoadManager::totalErrorSend = 10;
        QOR_FrameTimerManager::clear();
        UrlManager::reset();
        FileVersionManager::reset();
        SceneData::reset();
        StringCache::reset();
        QOR_ConfigManager::reset();
        CommonConfig::reset();
        PlayerData::reset();
    }

    // "sound_N" limits of every pool.
    static void limits(int each) {
        engine::Json table = engine::Json::object();
        for (int type = 0; type < 7; ++type) {
            table["sound_" + std::to_string(type)]["value"] = each;
        }
        QOR_ConfigManager::getInstance().putTable("common_cfg", table);
        CommonConfig::reset();
    }
    static void sounds(std::string_view json) {
        QOR_ConfigManager::getInstance().putTable("sound_cfg", *engine::JsonReader::parse(json));
    }

    std::filesystem::path packageDir() const { return temp / "pkg/MMOResources/Android"; }
    // The clip "audio/<file>" in the package, `seconds` long.
    void clip(const std::string& file, double seconds) {
        engine::BundleSource source;
        source.name = "audio/" + file;
        source.assets = {{file, engine::AssetKind::AudioClip, wavClip(seconds), {}}};
        const engine::Bytes bytes = *engine::BundlePacker::pack(source);
        const auto path = packageDir() / source.name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        AutoUpdateVo vo;
        vo.file = source.name;
        vo.md5 = "p";
        FileVersionManager::addFileToInlayDic(vo);
    }

    // One frame of the game: the timers pumped as the live scene driver does.
    void tick(double seconds = 1.0 / 30) {
        frame(seconds);
        QOR_FrameTimerManager::frameHandle();
    }
    void run(double seconds) {
        for (double at = 0; at < seconds - 1e-9; at += 1.0 / 30) tick();
    }
    // Pumps the loader until nothing is in flight; the bound is the engine's decode workers.
    void arrive() {
        auto& loader = LoadManager::getInstance();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (loader.loading.empty() && loader.waitForLoading.empty()) return;
            loader.waitForInFlight(10);
            loader.OnFrame();
            std::this_thread::yield();
        }
        ADD_FAILURE() << "the loader did not finish";
    }
    // Times the clip was started on the silent recorder.
    int starts(const std::string& clipName) const {
        int count = 0;
        for (const auto& entry : recorder->entries()) {
            count +=
                entry.kind == engine::SilentAudioRecorder::Kind::Play && entry.clip == clipName;
        }
        return count;
    }
    static std::size_t poolSize(int type) {
        auto* list = AudioManager::pool(type);
        return list ? list->size() : 0;
    }
    static AudioItem* poolItem(int type, std::size_t index) {
        auto* list = AudioManager::pool(type);
        return list && index < list->size() ? (*list)[index].get() : nullptr;
    }

    testsupport::TempFolder temp;
    engine::SilentAudioRecorder* recorder = nullptr;
    engine::GameObject* camera = nullptr;
};
