#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector2.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    TouchPhase phase = TouchPhase::Began;
};

// Keys by name ("W", "Escape", "Delete", "Return", "Backspace", "Left", "Right").
// Input state of the frame. Tests and the window backend feed it between frames; presses and
// releases count for the next frame and are cleared when it has been drawn.
class Input {
  public:
    static Vector2 mousePosition();
    static bool getMouseButton(int button);
    static bool getMouseButtonDown(int button);
    static bool getMouseButtonUp(int button);
    static float mouseScrollDelta();

    static int touchCount();
    // Null past the count.
    static const Touch* getTouch(int index);

    static bool getKey(std::string_view key);
    static bool getKeyDown(std::string_view key);
    static bool getKeyUp(std::string_view key);
    // Text typed this frame.
    static const std::string& inputString();

    static void setMousePosition(Vector2 position);
    // Buttons 0 to 2; others are ignored.
    static void pressMouseButton(int button);
    static void releaseMouseButton(int button);
    static void scroll(float delta);
    static void setTouches(std::vector<Touch> touches);
    static void pressKey(std::string_view key);
    static void releaseKey(std::string_view key);
    static void typeText(std::string_view text);

    // Clears this frame's presses, releases, wheel and text; ended touches go.
    static void endFrame();
    static void reset();
};

}  // namespace engine
