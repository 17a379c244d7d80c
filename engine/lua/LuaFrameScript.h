#pragma once

namespace engine {

// The state's own base script: frame events, routines and dofile over the file reader. Called
// with (logError, loadScript); returns the pump function (kind, deltaTime, time).
const char* luaFrameScript();

}  // namespace engine
