#pragma once

#include <string>

namespace engine {

// Keys by number, for scripts that ask the input by code rather than by name.
enum class KeyCode {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = 48,
    Alpha9 = 57,
    A = 97,
    Z = 122,
    Delete = 127,
    UpArrow = 273,
    DownArrow = 274,
    RightArrow = 275,
    LeftArrow = 276,
    Home = 278,
    End = 279,
};

// The name the input knows the key by ("A", "7", "Return", "Left"); empty for codes it has no
// key for. Letters and digits between the named ends count too.
std::string keyCodeName(int code);

}  // namespace engine
