#pragma once

namespace engine {

// Where the main loop is within a frame, in running order.
enum class FramePhase { Idle, Start, FixedUpdate, Update, Routines, LateUpdate, EndOfFrame, Draw };

}  // namespace engine
