#pragma once

namespace engine {

// The legacy animation player, its clips, states and modes as scripts and the interpreter see
// them, declared into the type registry when this file is linked; `declared` makes a caller
// link it.
struct AnimationTypes {
    static void declared();
};

}  // namespace engine
