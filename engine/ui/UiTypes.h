#pragma once

namespace engine {

// The members of the UI toolkit's classes for scripts and the interpreter, declared into the
// type registry when this file is linked; `declared` makes a caller link it.
struct UiTypes {
    static void declared();
};

}  // namespace engine
