/*
 * Drives the script start-up as a state machine with two halves. loadLuaScript requests the pack,
 * and the loader's answers, with an optional patch after them, move the state from 1 to 2;
 * onDoingLua, called repeatedly, then builds the machine and runs its scripts. Native calls into
 * script meet in playLua, which the message bus and the actor scripts reach through callbacks
 * installed by buildMachine. dispose undoes all this and returns to state 0, so that a new
 * start-up can follow.
 */
#include "core/LuaManager.h"

#include <memory>
#include <stdexcept>

#include "core/Export2Lua.h"
#include "core/MsgUtil.h"
#include "data/QOR_Language.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/GameObject.h"
#include "entities/records/ActorScript.h"
#include "resources/GameConfigParams.h"
#include "resources/LoadManager.h"
#include "resources/LoadParam.h"
#include "resources/LoadRequest.h"
#include "ui/TipDialog.h"

namespace {

std::unique_ptr<LuaManager> host;
LuaManager::PackRequest packRequest;

// Null both when there is no result and when it holds no bytes. The pointer refers to the result's
// own data, so callers finish with it before returnResource.
const engine::Bytes* bytesOf(const std::shared_ptr<LoadParam>& result) {
    return result && result->byteArr ? &*result->byteArr : nullptr;
}

}  // namespace

LuaManager& LuaManager::instance() {
    if (!host) host = std::make_unique<LuaManager>();
    return *host;
}

void LuaManager::reset() {
    // Disposed while host is still set: this also removes the callbacks that go through
    // instance(), which would otherwise create a new host when called later.
    if (host) host->dispose();
    host.reset();
    packRequest = {};
    showProgress = {};
}

void LuaManager::setPackRequest(PackRequest request) {
    packRequest = std::move(request);
}

void LuaManager::loadLuaScript() {
    // While the machine is not built yet, both calls return without doing anything.
    if (luaLoadedState != 0) {
        playLua("core", "initData");
        playLua("", "initModule");
        return;
    }
    // The editor reads the scripts from the data folder.
    if (engine::Application::isEditor()) {
        luaLoadedState = 2;
        return;
    }
    luaLoadedState = 1;
    // The first request counts as attempt 1; retryLuaPack counts the later ones.
    packAttempts_ = 1;
    requestPack(std::string(kPack), false);
}

void LuaManager::requestPack(const std::string& name, bool isPatch) {
    if (packRequest) return packRequest(name, isPatch);
    using Complete = LoadRequest::DownCompleteDelegate;
    using Error = LoadRequest::ErrorDelegate;
    LoadManager::getInstance().LoadMpt(name,
                                       isPatch
                                           ? Complete::bind(this, &LuaManager::loadLuaPatchComplete)
                                           : Complete::bind(this, &LuaManager::loadLuaComplete),
                                       {},
                                       isPatch ? Error::bind(this, &LuaManager::loadLuaPatchError)
                                               : Error::bind(this, &LuaManager::loadLuaError),
                                       {}, 2, false);
}

void LuaManager::loadLuaComplete(LoadRequest& request, const std::any&) {
    LoadManager& loader = LoadManager::getInstance();
    std::shared_ptr<LoadParam> result = loader.getResource(request, "Config");
    packArrived(bytesOf(result));
    if (result) loader.returnResource(result, "Config");
}

void LuaManager::loadLuaPatchComplete(LoadRequest& request, const std::any&) {
    LoadManager& loader = LoadManager::getInstance();
    std::shared_ptr<LoadParam> result = loader.getResource(request, "Config");
    patchArrived(bytesOf(result));
    if (result) loader.returnResource(result, "Config");
}

void LuaManager::loadLuaError(LoadRequest&) {
    packFailed();
}

void LuaManager::loadLuaPatchError(LoadRequest&) {
    patchFailed();
}

void LuaManager::packArrived(const engine::Bytes* bytes) {
    // An answer that comes after dispose, or once the files are ready, is ignored, so it cannot
    // move the state.
    if (luaLoadedState != 1) return;
    packAttempts_ = 0;
    LuaState::OnLuaPackLoaded(bytes, true, {});
    if (!GameConfigParams::hasParam("patchconfig")) {
        luaLoadedState = 2;
        return;
    }
    // A "patchconfig" of "7" asks for "plugin_7". The state stays 1 until that answer comes, so
    // onDoingLua does not build the machine before the patch is in place or has failed.
    requestPack(std::string(kPack) + "_" + GameConfigParams::getParam("patchconfig"), true);
}

void LuaManager::patchArrived(const engine::Bytes* bytes) {
    if (luaLoadedState != 1) return;
    LuaState::OnLuaPatchLoaded(bytes, true, {});
    luaLoadedState = 2;
}

void LuaManager::packFailed() {
    if (luaLoadedState != 1) return;
    engine::Log::error("lua pack " + std::string(kPack) + " load failed (attempt " +
                       std::to_string(packAttempts_) + " of " + std::to_string(kPackAttempts) +
                       ")");
    // At once: before the loader runs, the main scene pumps no frame timers, only the loader.
    if (packAttempts_ < kPackAttempts) {
        retryLuaPack();
        return;
    }
    // Back to zero, so the dialog's button starts again at attempt 1 and gains a full round of
    // attempts.
    packAttempts_ = 0;
    TipDialog::Show(QOR_Language::getValue(10001),
                    VoidCallback::bind(this, &LuaManager::retryLuaPack), {},
                    QOR_Language::getValue(10002), std::nullopt, 1, 0, 1, 420, 250);
}

void LuaManager::retryLuaPack() {
    // The dialog can outlast the request it belongs to; its button does nothing once the state has
    // changed.
    if (luaLoadedState != 1) return;
    ++packAttempts_;
    requestPack(std::string(kPack), false);
}

void LuaManager::patchFailed() {
    if (luaLoadedState != 1) return;
    // The patch is optional: start on the pack alone.
    LuaState::OnLuaPatchLoaded(nullptr, false, {});
    luaLoadedState = 2;
}

// Each case does its work first and advances the state last. States 0 and 1 fall to the default,
// so calling this while the pack loads is harmless.
void LuaManager::onDoingLua() {
    switch (luaLoadedState) {
        case 2:
            // The machine may already exist when an earlier try at this step threw after adding
            // it.
            if (!lua) buildMachine();
            luaLoadedState = 3;
            return;
        case 3:
            if (runListedFile(65, 15)) luaLoadedState = 4;
            return;
        case 4:
            lua->StartLua();
            Export2Lua::Export(lua->lua()->L());
            luaLoadedState = 5;
            return;
        case 5:
            // The first run of the list left the index at its old count; without this, that many
            // files of the second list would be skipped.
            luaIndex = 0;
            playLua("core", "preload");
            luaLoadedState = 6;
            return;
        case 6:
            if (runListedFile(80, 20)) luaLoadedState = 7;
            return;
        case 7:
            // The state is not advanced, so further calls repeat both lines.
            playLua("", "initModule");
            MsgUtil::callFunc("lua_init_done");
            return;
        default:
            return;
    }
}

void LuaManager::buildMachine() {
    engine::GameObject* main = engine::GameObject::find("Main");
    if (!main) throw std::runtime_error("no scene object named Main for the script machine");
    lua = main->addComponent<LuaScriptMgr>();
    MsgUtil::setScriptCall([](std::string_view function, const engine::Value::Array& args) {
        instance().playLua("", function, args);
    });
    ActorScript::setCall([](std::string_view function, const engine::Value::Array& args) {
        return instance().playLua("", function, args);
    });
}

bool LuaManager::runListedFile(std::int32_t progressBase, std::int32_t progressSpan) {
    // Counted anew on each call, so files added by a running script are picked up by the next one.
    // An empty list ends here and never reaches the division below.
    const auto count = static_cast<std::int32_t>(luaList.size());
    if (luaIndex >= count) {
        luaList.clear();
        return true;
    }
    playLua(luaList[luaIndex], "");
    // Advanced only after the file ran; one that throws is run again on the next call.
    ++luaIndex;
    // Integer division: four files with base 65 and span 15 report 68, 72, 76 and 80. The call
    // after the last file reports nothing and ends the list.
    if (showProgress) showProgress(progressBase + progressSpan * luaIndex / count);
    return false;
}

std::optional<engine::Value::Array> LuaManager::playLua(std::string_view file,
                                                        std::string_view function,
                                                        const engine::Value::Array& args) {
    // Looked up once: the weak handle costs a lock on every read.
    LuaScriptMgr* machine = lua.get();
    if (!machine || !machine->isOpen()) return std::nullopt;
    if (!file.empty()) {
        machine->DoFile(file);
        // The file's same-named function runs once per machine.
        if (dic.emplace(file).second && machine->lua()->engine().hasFunction(file))
            machine->CallFunction(file, {});
    }
    if (function.empty()) return std::nullopt;
    return machine->CallFunction(function, args);
}

void LuaManager::dispose() {
    // A new machine has run nothing yet, so its files' same-named functions must be callable
    // again.
    dic.clear();
    if (LuaScriptMgr* machine = lua.get()) {
        machine->Close();
        engine::Object::destroy(machine);
    }
    lua = {};
    MsgUtil::setScriptCall({});
    ActorScript::setCall({});
    // State 0 makes late loader answers drop out and lets the next loadLuaScript request the pack
    // again. The unpacked files stay in LuaState.
    luaLoadedState = 0;
    luaIndex = 0;
    luaList.clear();
}

engine::LuaState* LuaManager::State() const {
    return lua && lua->isOpen() ? &lua->lua()->engine() : nullptr;
}
