#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/LuaScriptMgr.h"
#include "engine/core/Bytes.h"
#include "engine/reflect/Value.h"
#include "engine/scene/Ref.h"

class LoadRequest;

// The script host: fetches the script pack and its patch, builds the machine on the scene
// object "Main", runs the scripts' start-up one step per call of onDoingLua, and is the road by
// which native code calls script functions by name. Main thread only.
//
// luaLoadedState: 0 not started, 1 pack requested, 2 files ready, 3 machine built (runs the
// listed files), 4 files run (starts the machine), 5 started (core/preload), 6 preload done
// (runs the listed files), 7 start-up complete (initModule and "lua_init_done" on every step).
// A step that throws leaves the state as it was, so the next call tries it again.
class LuaManager {
  public:
    // Stands in for the asset loader's request of a pack (tests); the answer goes to
    // packArrived / patchArrived or packFailed / patchFailed.
    using PackRequest = std::function<void(const std::string& name, bool isPatch)>;

    static constexpr std::string_view kPack = "plugin";
    // Attempts at the script pack, each asked as soon as the one before failed, before the
    // player is asked.
    static constexpr std::int32_t kPackAttempts = 3;

    // The start-up's progress while the listed files run (65 to 80, then 80 to 100); the
    // main-scene loader shows it on its loading screen.
    static inline std::function<void(std::int32_t progress)> showProgress;

    static LuaManager& instance();
    // Disposes the machine and forgets the host (tests).
    static void reset();
    static void setPackRequest(PackRequest request);

    engine::Ref<LuaScriptMgr> lua;
    std::int32_t luaLoadedState = 0;
    std::vector<std::string> luaList;
    std::int32_t luaIndex = 0;
    // Files whose same-named function this machine has called.
    std::unordered_set<std::string> dic;

    // State 0: asks for the script pack. Later: reruns "core" with "initData", then "initModule".
    void loadLuaScript();
    void onDoingLua();
    // Runs the file (when given; its same-named function too, once per machine), then calls the
    // function (when given) with the arguments. Null without a live machine or function.
    std::optional<engine::Value::Array> playLua(std::string_view file, std::string_view function,
                                                const engine::Value::Array& args = {});
    void dispose();
    // The live machine's state, or null.
    engine::LuaState* State() const;
    void addPreLoaded(std::string file) { luaList.push_back(std::move(file)); }
    // Kept for the scripts that call them; neither does anything.
    void addPreLoad() {}
    engine::Value createLuaTable() { return {}; }

    // The asset loader's answers, with the loaded bytes (none when the result held none).
    void packArrived(const engine::Bytes* bytes);
    void patchArrived(const engine::Bytes* bytes);
    // The pack did not load: asked again a few times; then the reconnect dialog, whose button
    // asks again.
    void packFailed();
    void patchFailed();
    void retryLuaPack();

  private:
    void requestPack(const std::string& name, bool isPatch);
    void loadLuaComplete(LoadRequest& request, const std::any& customParam);
    void loadLuaPatchComplete(LoadRequest& request, const std::any& customParam);
    void loadLuaError(LoadRequest& request);
    void loadLuaPatchError(LoadRequest& request);
    void buildMachine();
    // One file of luaList per call; true once the list is done (and cleared).
    bool runListedFile(std::int32_t progressBase, std::int32_t progressSpan);

    std::int32_t packAttempts_ = 0;
};
