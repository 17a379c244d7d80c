#pragma once

#include <vector>

#include "core/ComponentSingleton.h"
#include "engine/core/Delegate.h"
#include "engine/lua/LuaFunction.h"
#include "engine/scene/Routine.h"

// The one persistent timer object: timed waits that end in a script call, and per-frame action
// lists of which only the late list runs. Main thread only.
class QOR_GlobalTimer : public ComponentSingleton<QOR_GlobalTimer> {
  public:
    // Takes the frame's delta time in seconds.
    using UPDATE = engine::Delegate<void(float)>;

    struct VoWaitForSecond {
        float second = 0;
        engine::LuaFunction callBack;
    };

    void AddUpdateAction(const UPDATE& action) { addOnce(_updateList, action); }
    void RemoveUpdateAction(const UPDATE& action) { removeFirst(_updateList, action); }
    void AddLateStepAction(const UPDATE& action) { addOnce(_lateStepList, action); }
    void RemoveLateStepAction(const UPDATE& action) { removeFirst(_lateStepList, action); }
    void AddUnscaleUpdateAction(const UPDATE& action) { addOnce(_unscaleUpdateList, action); }
    void RemoveUnscaleUpdateAction(const UPDATE& action) {
        removeFirst(_unscaleUpdateList, action);
    }

    // Calls the function once, after that many seconds of scaled game time.
    void WaitForSecond(float seconds, engine::LuaFunction callBack);
    // Calls the function once, at the end of the current frame.
    void WaitForEndOfFrame(engine::LuaFunction callBack);

  private:
    void LateUpdate() override;

    engine::Routine pWaitForSecond(VoWaitForSecond record);
    engine::Routine pWaitForEndOfFrame(engine::LuaFunction callBack);

    static void addOnce(std::vector<UPDATE>& list, const UPDATE& action);
    static void removeFirst(std::vector<UPDATE>& list, const UPDATE& action);

    // Filled only by hot-fix code; nothing walks the update and unscaled lists.
    std::vector<UPDATE> _updateList;
    std::vector<UPDATE> _lateStepList;
    std::vector<UPDATE> _unscaleUpdateList;
};
