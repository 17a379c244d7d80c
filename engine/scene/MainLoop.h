#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/scene/FramePhase.h"

namespace engine {

class Component;
class DelayedCalls;
class Object;
class RoutineFrame;

// The frame: due fixed steps, Update, routines and delayed calls, LateUpdate, end-of-frame work
// (end-of-frame waits, queued work, destruction, a pending scene load), then drawing.
class MainLoop {
  public:
    // One frame now; tests step the manual clock between frames.
    static void runFrame();
    // Frames paced to the target frame rate on the real clock until quit is asked, maxFrames
    // frames ran or maxSeconds passed (a negative limit is no limit). Returns the frames run.
    static long run(long maxFrames, double maxSeconds);
    // OnApplicationQuit for every component, the key-value store saved, every object destroyed.
    static void shutdown();
    // A fresh state for tests: every object destroyed at once, no queued work, no hooks.
    static void reset();

    static FramePhase phase();
    static bool inFrame() { return phase() != FramePhase::Idle; }

    // Rendering plugs in here; called once per frame after the end-of-frame work.
    static void setDrawHook(std::function<void()> draw);
    // Work for the end of the current frame (the next one when called outside a frame).
    static void atEndOfFrame(std::function<void()> work);

    // Engine systems that are not components (tweens) step here, right after the components'
    // Update or LateUpdate calls of the frame. A step replaces an earlier one of the same name;
    // steps are kept across reset (their systems reset themselves).
    static void setFrameStep(std::string name, FramePhase phase, std::function<void()> step);
    static void removeFrameStep(std::string_view name);

    static DelayedCalls& delayedCalls();
    // Components that get Update calls now.
    static std::size_t runningCount();

  private:
    struct FrameRunner;
    friend class Component;
    friend class Object;

    static void addRunning(Component* component);
    static void removeRunning(Component* component);
    // Brings the loop's copy of the component's state up to date.
    static void refreshRunning(Component* component);
    static void queueDestroy(Object* object);
    static void addRoutine(const std::shared_ptr<RoutineFrame>& frame);
};

}  // namespace engine
