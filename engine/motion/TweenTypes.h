#pragma once

namespace engine {

// The tweening facility as scripts and the interpreter see it, declared into the type registry
// when this file is linked; `declared` makes a caller link it.
struct TweenTypes {
    static void declared();
};

}  // namespace engine
