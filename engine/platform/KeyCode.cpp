/*
 * Translates numeric key codes into the names that the input state uses for its keys. Letters and
 * digits are computed from their ranges, and the other keys come from a fixed table.
 */
#include "engine/platform/KeyCode.h"

namespace engine {

std::string keyCodeName(int code) {
    // The enum names only the ends of each range, so the letters between are worked out: 100 gives
    // 'A' + 100 - 97, which is "D".
    if (code >= static_cast<int>(KeyCode::A) && code <= static_cast<int>(KeyCode::Z))
        return std::string(1, static_cast<char>('A' + code - static_cast<int>(KeyCode::A)));
    if (code >= static_cast<int>(KeyCode::Alpha0) && code <= static_cast<int>(KeyCode::Alpha9))
        return std::string(1, static_cast<char>(code));
    switch (static_cast<KeyCode>(code)) {
        case KeyCode::Backspace:
            return "Backspace";
        case KeyCode::Tab:
            return "Tab";
        case KeyCode::Return:
            return "Return";
        case KeyCode::Escape:
            return "Escape";
        case KeyCode::Space:
            return "Space";
        case KeyCode::Delete:
            return "Delete";
        case KeyCode::UpArrow:
            return "Up";
        case KeyCode::DownArrow:
            return "Down";
        case KeyCode::RightArrow:
            return "Right";
        case KeyCode::LeftArrow:
            return "Left";
        case KeyCode::Home:
            return "Home";
        case KeyCode::End:
            return "End";
        default:
            return {};
    }
}

}  // namespace engine
