/*
 * Builds a client out of temporary folders, so that loader tests run against real files and a
 * loopback server. Tests place bundles with inPackage or onServer, make requests through loader()
 * and drive them with pump, pumpAll and advance. They then compare the events recorded by Caller,
 * the names in the two queues and the captured log. The loader, the version lists, the address
 * settings and the clocks are shared by the whole process, so resetAll runs on both sides of a
 * test.
 */
#pragma once

#include <gtest/gtest.h>
#include <webp/encode.h>

#include <algorithm>
#include <any>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/QOR_FrameTimerManager.h"
#include "core/SceneData.h"
#include "engine/assets/BundleManifest.h"
#include "engine/assets/BundlePacker.h"
#include "engine/codec/Md5.h"
#include "engine/platform/Application.h"
#include "engine/time/Time.h"
#include "resources/FileVersionManager.h"
#include "resources/GameConfigParams.h"
#include "resources/LoadManager.h"
#include "resources/ResultFixtures.h"
#include "resources/StringCache.h"
#include "resources/UrlManager.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TestHttpServer.h"

namespace loader {

// Encodes a 3x2 texture without loss; the stride is in bytes, here 3 * 4 = 12 per row. The encoder
// allocates the output, so it is copied into our own bytes and then released with WebPFree.
inline engine::Bytes webpBytes() {
    engine::Texture texture(3, 2);
    std::uint8_t* out = nullptr;
    auto size =
        WebPEncodeLosslessRGBA(reinterpret_cast<const std::uint8_t*>(texture.pixels().data()),
                               texture.width(), texture.height(), texture.width() * 4, &out);
    engine::Bytes bytes(out, out + size);
    WebPFree(out);
    return bytes;
}

// The bundle's name and the names of its items are independent, which lets a test build a bundle
// whose content does not match its name.
inline engine::Bytes packed(const std::string& name, std::vector<engine::BundleSource::Item> items,
                            std::vector<std::string> dependencies = {}) {
    engine::BundleSource source;
    source.name = name;
    source.dependencies = std::move(dependencies);
    source.assets = std::move(items);
    return *engine::BundlePacker::pack(source);
}

inline engine::Bytes textBundle(const std::string& name) {
    return packed(name, {{"notes", engine::AssetKind::Text, results::textBytes("n"), {}}});
}

// What the callbacks of one caller saw.
struct Caller {
    // Kept in the order of the calls, as text such as "done <url>" or "timeout <url>", so that one
    // comparison checks both which callbacks ran and their order.
    std::vector<std::string> events;
    std::vector<float> progress;

    // Completion and failure have two handlers each, with different tags, so that two delegates on
    // one request can be told apart.
    void done(LoadRequest& request, const std::any&) { events.push_back("done " + request.url()); }
    void other(LoadRequest& request, const std::any&) {
        events.push_back("other " + request.url());
    }
    void failed(LoadRequest& request) {
        events.push_back(std::string(request.isTimeOut ? "timeout " : "failed ") + request.url());
    }
    void failedToo(LoadRequest& request) { events.push_back("failed2 " + request.url()); }
    void moving(float value, std::int32_t) { progress.push_back(value); }

    // The delegates bind this object's address, so a Caller has to outlive the requests it is
    // given to. The fixture's own caller does: TearDown resets the loader before the members are
    // destroyed.
    LoadRequest::DownCompleteDelegate onDone() {
        return LoadRequest::DownCompleteDelegate::bind(this, &Caller::done);
    }
    LoadRequest::DownCompleteDelegate onOther() {
        return LoadRequest::DownCompleteDelegate::bind(this, &Caller::other);
    }
    LoadRequest::ErrorDelegate onFail() {
        return LoadRequest::ErrorDelegate::bind(this, &Caller::failed);
    }
    LoadRequest::ErrorDelegate onFailToo() {
        return LoadRequest::ErrorDelegate::bind(this, &Caller::failedToo);
    }
    LoadRequest::ProcessDelegate onProgress() {
        return LoadRequest::ProcessDelegate::bind(this, &Caller::moving);
    }
};

// An Android client whose package, local storage ("…/files") and update server (a loopback
// HTTP server) are temp folders; the clocks are manual.
class LoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Has to come first, since it resets the platform, folders and clock that the following
        // lines set.
        resetAll();
        engine::Time::useManualClock();
        // A high cap lets one large advance, such as a step past TIME_OUT, count in full as a
        // single frame.
        engine::Time::setMaximumDeltaTime(1000);
        engine::Application::setPlatform(engine::Platform::Android);
        engine::Application::setPackageFolder(temp / "pkg");
        engine::Application::setStorageFolder(temp / "files");
        GameConfigParams::setParam(GameConfigParams::KEY_UpdateServer, server.baseUrl());
        // Has to agree with the "ch1" in serverDir(), or requests would look in a folder where
        // onServer writes nothing.
        SceneData::serverRootPath = "ch1";
        UrlManager::loadWithOutWIFI = true;
    }
    void TearDown() override { resetAll(); }

    static void resetAll() {
        // The loader goes first, before the lists, addresses and clock that its requests depend
        // on.
        LoadManager::reset();
        QOR_FrameTimerManager::clear();
        UrlManager::reset();
        FileVersionManager::reset();
        StringCache::reset();
        GameConfigParams::reset();
        SceneData::reset();
        engine::Application::reset();
        engine::Time::reset();
        // A static that a test may change, so it is set again for the next one.
        LoadRequest::TIME_OUT = 15;
    }

    LoadManager& loader() { return LoadManager::getInstance(); }

    // The package, the local storage and the server hold the same relative layout, so one bundle
    // name fits all three.
    std::filesystem::path packageDir() const { return temp / "pkg/MMOResources/Android"; }
    std::filesystem::path localDir() const { return temp / "files/MMOResources/Android"; }
    std::filesystem::path serverDir() const { return temp / "srv/ch1/MMOResources/Android"; }

    static void write(const std::filesystem::path& path, const engine::Bytes& bytes) {
        // Names such as "ui/font/x" need their folders made first. The binary mode below keeps
        // bundle bytes from being changed by newline translation.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    static void write(const std::filesystem::path& path, std::string_view text) {
        write(path, results::textBytes(text));
    }

    // A real request's address of a file in the temp folder.
    std::string fileUrl(const std::string& name) const {
        return "file://" + (temp / name).string();
    }
    // A package file listed in the package's file list.
    void inPackage(const std::string& name, const engine::Bytes& bytes) {
        write(packageDir() / name, bytes);
        AutoUpdateVo vo;
        vo.file = name;
        // Not computed from the bytes, unlike in onServer, so a test cannot use this entry to
        // check the content.
        vo.md5 = "p";
        FileVersionManager::addFileToInlayDic(vo);
    }
    // A file only on the update server, listed in the background list.
    AutoUpdateVo onServer(const std::string& name, const engine::Bytes& bytes) {
        write(serverDir() / name, bytes);
        AutoUpdateVo vo;
        vo.file = name;
        // The digest and size are those of the file written above, so a download matches its
        // entry. A test that wants a mismatch can change the entry in the list afterwards.
        vo.md5 = engine::Md5::hex(bytes);
        vo.size = static_cast<std::int32_t>(bytes.size());
        vo.version = 3;
        FileVersionManager::modelUpdateListDic[name] = vo;
        return vo;
    }

    // Waits for the web requests in flight (engine workers, not game time) and pumps once.
    void pump() {
        // Waiting first lets the frame below handle the requests that have just finished.
        loader().waitForInFlight(10);
        loader().OnFrame();
    }
    // Pumps until nothing is in flight or waiting; the bound is the engine's workers, which
    // decode bundles off the main thread.
    void pumpAll() {
        // Real time again, as the manual clock does not move by itself. When it runs out the
        // function simply returns, and the caller's expectations show what is still pending.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (loader().loading.empty() && loader().waitForLoading.empty()) return;
            pump();
            // Game time moves only while something is waiting. With requests in flight alone the
            // clock stands still, so slow workers cannot push them into a time-out here.
            if (!loader().waitForLoading.empty()) advance(0.06);
            std::this_thread::yield();
        }
    }
    static void advance(double seconds) {
        engine::Time::advanceManualClock(seconds);
        // Begins a frame so that the advance becomes visible as frame time.
        engine::Time::beginFrame();
    }

    std::vector<std::string> waitingNames() const {
        std::vector<std::string> names;
        for (const auto& r : LoadManager::getInstance().waitForLoading) names.push_back(r->url());
        return names;
    }
    std::vector<std::string> loadingNames() const {
        std::vector<std::string> names;
        for (const auto& r : LoadManager::getInstance().loading) names.push_back(r->url());
        return names;
    }
    LoadManager::RequestPtr pendingNamed(const std::string& name) {
        // The waiting queue is searched first, so if a name is in both queues the waiting request
        // is returned; null means it is in neither.
        for (const auto* list : {&loader().waitForLoading, &loader().loading}) {
            for (const auto& request : *list) {
                if (request->url() == name) return request;
            }
        }
        return nullptr;
    }
    // Counts lines, not occurrences: a line that contains the text twice counts once.
    int logged(const std::string& part) const {
        return static_cast<int>(std::count_if(log.lines.begin(), log.lines.end(), [&](auto& l) {
            return l.find(part) != std::string::npos;
        }));
    }

    // The order of these members matters: the server is built from a path in temp, and on
    // destruction it goes before the folder it serves.
    testsupport::TempFolder temp;
    testsupport::TestHttpServer server{temp / "srv"};
    LogCapture log;
    Caller caller;
};

}  // namespace loader
