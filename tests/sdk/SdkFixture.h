#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/GlobalVar.h"
#include "core/MsgUtil.h"
#include "engine/java/JavaBridge.h"
#include "engine/java/JavaException.h"
#include "engine/java/JavaSide.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/ProtectedStore.h"
#include "interp/host/ScriptManager.h"
#include "net/Loginregister.h"
#include "net/QOR_ConnectionManager.h"
#include "resources/GameConfigParams.h"
#include "resources/ServerConfig.h"
#include "sdk/SDKInterface.h"
#include "support/JavaCallLine.h"
#include "support/LogCapture.h"
#include "support/TestHttpServer.h"
#include "ui/TipDialog.h"
#include "ui/UiPackageFixture.h"

// The activity of a channel SDK: records every call as "Method" or "Method[a;b]" and answers
// the queries from its settings.
class FakeActivity : public engine::JavaSide {
  public:
    engine::JavaValue call(const engine::JavaRef&, std::string_view, std::string_view method,
                           const engine::JavaArgs& args) override {
        calls.push_back(testsupport::javaCallLine(method, args));
        if (method == "IsInitSuccess") return initSuccess;
        if (method == "IsSupportExit") return supportExit;
        if (method == "IsSupportLogout") return supportLogout;
        if (method == "GetPlatformName") return std::string("fake-second");
        return {};
    }
    std::int64_t methodId(std::string_view, std::string_view method) override {
        if (missing.contains(std::string(method)))
            throw engine::JavaException("java.lang.NoSuchMethodError: " + std::string(method));
        probed.emplace_back(method);
        return static_cast<std::int64_t>(probed.size());
    }
    engine::JavaValue getField(const engine::JavaRef&, std::string_view,
                               std::string_view field) override {
        if (field == "currentActivity") return engine::JavaRef{"FakeActivity", 7};
        return {};
    }
    void setField(const engine::JavaRef&, std::string_view, std::string_view,
                  const engine::JavaValue&) override {}

    bool called(const std::string& line) const {
        return std::find(calls.begin(), calls.end(), line) != calls.end();
    }

    bool initSuccess = true;
    bool supportExit = false;
    bool supportLogout = true;
    std::set<std::string> missing;
    std::vector<std::string> calls;
    std::vector<std::string> probed;
};

// Notes "<object>:on" and "<object>:off" as its object is shown and hidden.
class ActiveJournal : public engine::Component {
  public:
    explicit ActiveJournal(std::vector<std::string>* journal = nullptr) : journal_(journal) {}

  protected:
    void OnEnable() override { note(":on"); }
    void OnDisable() override { note(":off"); }

  private:
    void note(const char* what) {
        if (journal_) journal_->push_back(gameObject()->name() + what);
    }
    std::vector<std::string>* journal_;
};

// Hot-fix code that takes over every SDK operation and notes what it saw in tempArgs.
class HandlingHotFix : public ScriptManager {
  public:
    struct Seen {
        std::string hook;
        std::optional<SDKInterface::Args> args;
    };
    bool HackSdkFunction(const std::string& functionName) override {
        seen.push_back({functionName, SDKInterface::tempArgs});
        return true;
    }
    std::vector<Seen> seen;
};

// The SDK object over a UI with the real message box, a fake activity on Android, the script
// events and the login screen's steps recorded.
class SdkTest : public UiPackageTest {
  protected:
    void SetUp() override {
        UiPackageTest::SetUp();
        templateBundle(TipDialog::kBundle, TipDialog::kAsset,
                       R"({"name": "vexacommontipspanel", "components": [
                           {"class": "RectTransform"}, {"class": "Canvas"}]})");
        engine::JavaBridge::install(activity);
        listenToScripts();
        buildLoginScene();
        engine::KeyValueStore::reload();
        engine::ProtectedStore::reload();
        GameConfigParams::setParam("api_ip", account.baseUrl());
    }
    void TearDown() override {
        TipDialog::destory();
        SDKInterface::reset();
        ScriptManager::Install(nullptr);
        engine::JavaBridge::reset();
        MsgUtil::reset();
        GameConfigParams::reset();
        ServerConfig::reset();
        Loginregister::instance = nullptr;
        QOR_ConnectionManager::reset();
        engine::Log::removeListener(logListener);
        engine::KeyValueStore::reload();
        engine::ProtectedStore::reload();
        GlobalVar::roleId = 0;
        UiPackageTest::TearDown();
    }

    // Records the script events; closing the script machine (a new login) drops the recorder.
    void listenToScripts() {
        MsgUtil::setScriptCall([this](std::string_view, const engine::Value::Array& values) {
            std::string line;
            for (const auto& value : values)
                line += (line.empty() ? "" : "|") + SDKBase::TextOf(value);
            events.push_back(line);
        });
    }
    // The login scene's panels as the login road needs them: the start panel, the account form
    // and the server-list panel, whose showing and hiding the journal `screen` records, and
    // the login scene in the package, whose loading records "loginOut".
    void buildLoginScene() {
        engine::SceneManager::dontDestroyOnLoad(canvas->gameObject());
        auto* panel = child("Panel", canvas->gameObject());
        child("LoginPanel", panel);
        child("serverListpanel", panel)->addComponent<ActiveJournal>(&screen);
        auto* start =
            child("StartPanel", canvas->gameObject())->addComponent<ActiveJournal>(&screen);
        write(temp / "pkg/scenes/GameLogin.json", bytesOf(R"({"objects": []})"));
        logListener = engine::Log::addListener(
            [this](const std::string& text, const std::string&, engine::LogType) {
                if (text == "断线加载包内的gamelogin") screen.push_back("loginOut");
            });
        Loginregister::CreateLoginPanel(start);
        frame();
        screen.clear();
    }
    static engine::GameObject* child(const std::string& name, engine::GameObject* parent) {
        auto* object = engine::GameObject::create(name);
        object->transform()->setParent(parent->transform(), false);
        return object;
    }

    SDKBase* initAs(const std::string& platform) {
        GameConfigParams::setParam("platform", platform);
        SDKInterface::Init();
        return SDKInterface::sdkScript.get();
    }
    // Lets the message box's template load.
    void showDialogs() {
        pumpLoader();
        frame();
    }
    void releaseBack() {
        engine::Input::pressKey("Escape");
        frame();
        engine::Input::releaseKey("Escape");
        frame();
        pumpLoader();
        frame();
    }

    // Runs frames until the condition holds (a reply of the account service has been handled);
    // false when it still does not after a generous time.
    bool runUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::shared_ptr<FakeActivity> activity = std::make_shared<FakeActivity>();
    // The account service: records the forms, answers what a test sets.
    testsupport::TestHttpServer account{temp / "service"};
    std::vector<std::string> events;
    std::vector<std::string> screen;
    std::size_t logListener = 0;
};
