/*
 * Holds the input of the current frame for scripts to poll. The feeding calls record what is held
 * and, separately, what went down or up; the queries read that, and `endFrame` then clears the
 * one-frame part while held buttons, held keys and the mouse position carry over. Without
 * `endFrame` a single press would look new on every frame. All calls share one state object
 * without a lock.
 */
#include "engine/platform/Input.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {

struct State {
    Vector2 mouse;
    std::array<bool, 3> held{}, down{}, up{};
    float wheel = 0;
    std::vector<Touch> touches;
    std::vector<std::string> keysHeld, keysDown, keysUp;
    std::string typed;
};

State& state() {
    static State s;
    return s;
}

bool has(const std::vector<std::string>& keys, std::string_view key) {
    // Names must match exactly, including case: "W" is not "w".
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool validButton(int button) {
    // Guards the arrays of three, so other button numbers read as not pressed.
    return button >= 0 && button < 3;
}

}  // namespace

Vector2 Input::mousePosition() {
    return state().mouse;
}
bool Input::getMouseButton(int button) {
    return validButton(button) && state().held[button];
}
bool Input::getMouseButtonDown(int button) {
    return validButton(button) && state().down[button];
}
bool Input::getMouseButtonUp(int button) {
    return validButton(button) && state().up[button];
}
float Input::mouseScrollDelta() {
    return state().wheel;
}

int Input::touchCount() {
    return static_cast<int>(state().touches.size());
}

const Touch* Input::getTouch(int index) {
    if (index < 0 || index >= touchCount()) return nullptr;
    // Points into the stored list, so it must not be kept past the next `setTouches`, `endFrame`
    // or `reset`.
    return &state().touches[index];
}

bool Input::getKey(std::string_view key) {
    return has(state().keysHeld, key);
}
bool Input::getKeyDown(std::string_view key) {
    return has(state().keysDown, key);
}
bool Input::getKeyUp(std::string_view key) {
    return has(state().keysUp, key);
}
const std::string& Input::inputString() {
    return state().typed;
}

void Input::setMousePosition(Vector2 position) {
    state().mouse = position;
}

void Input::pressMouseButton(int button) {
    // A repeated press of a held button is ignored, so it does not count as newly down. A press
    // and release within one frame leaves both `down` and `up` set with `held` false, so a quick
    // click is still seen.
    if (!validButton(button) || state().held[button]) return;
    state().held[button] = true;
    state().down[button] = true;
}

void Input::releaseMouseButton(int button) {
    if (!validButton(button) || !state().held[button]) return;
    state().held[button] = false;
    state().up[button] = true;
}

void Input::scroll(float delta) {
    // Adds up within the frame: 1 and then -0.5 read as 0.5.
    state().wheel += delta;
}

void Input::setTouches(std::vector<Touch> touches) {
    state().touches = std::move(touches);
}

void Input::pressKey(std::string_view key) {
    // Key repeats from the feeder stop here, so `getKeyDown` reports only the first press.
    if (has(state().keysHeld, key)) return;
    state().keysHeld.emplace_back(key);
    state().keysDown.emplace_back(key);
}

void Input::releaseKey(std::string_view key) {
    if (!has(state().keysHeld, key)) return;
    std::erase(state().keysHeld, key);
    state().keysUp.emplace_back(key);
}

void Input::typeText(std::string_view text) {
    state().typed += text;
}

void Input::endFrame() {
    State& s = state();
    s.down = {};
    s.up = {};
    s.wheel = 0;
    s.keysDown.clear();
    s.keysUp.clear();
    s.typed.clear();
    // Ended touches stay readable for the frame that reports them and go now. The rest become
    // stationary, so a finger that sends no news is not taken as beginning or moving again.
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& touch : s.touches) {
        if (touch.phase == TouchPhase::Began || touch.phase == TouchPhase::Moved) {
            touch.phase = TouchPhase::Stationary;
        }
    }
}

void Input::reset() {
    state() = {};
}

}  // namespace engine
