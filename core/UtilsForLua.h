#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/lua/LuaFunction.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/reflect/ValueTraits.h"

namespace engine {
class Component;
class GameObject;
class InputField;
class RectTransform;
class ScrollRect;
class Slider;
class Text;
class Toggle;
class Transform;
}  // namespace engine

// Small services for the script panels: control listeners that call script functions, the
// key-value store, UI and world coordinates, renderer and layer changes, number texts and the
// emoji size fix. Main thread only.
class UtilsForLua {
  public:
    // The listener calls the function with the new value and the control. A missing or
    // destroyed control is left alone.
    static void AddListenerToggle(engine::Toggle* toggle, engine::LuaFunction func);
    static void AddListenerScrollRect(engine::ScrollRect* scroll, engine::LuaFunction func);
    static void AddListenerInputFieldValueChanged(engine::InputField* input,
                                                  engine::LuaFunction func);
    static void AddListenerInputFieldEndEdit(engine::InputField* input, engine::LuaFunction func);
    static void AddSliderValueChanged(engine::Slider* slider, engine::LuaFunction func);
    // Empties the change event of a toggle, scroll view, text input or slider; any other
    // control, or none, is left alone.
    static void RemoveAllListener(engine::Component* control);

    static void PrefsSetFloat(std::string_view key, float value);
    static void PrefsSetInt(std::string_view key, int value);
    static void PrefsSetString(std::string_view key, std::string_view value);
    static float PrefsGetFloat(std::string_view key);
    static int PrefsGetInt(std::string_view key);
    static std::string PrefsGetString(std::string_view key);
    static bool PrefsHasKey(std::string_view key);
    static void PrefsDeleteKey(std::string_view key);

    static std::string ConvertToChinese(double number);
    // Only "Toggle" is known: the toggles of the object and its active descendants.
    static std::optional<std::vector<engine::Toggle*>> GetComponentsInChildren(
        engine::Component* component, std::string_view typeName);
    // 0 upper left to 8 lower right.
    static void SetTextAlignment(engine::Text* label, int alignment);
    static void WaitForEndOfFrame(engine::LuaFunction func);
    static void WaitForSecond(float seconds, engine::LuaFunction func);
    // Every emoji tag "<quad name=N size=S width=W height=H />" (the name the shortest run of any
    // characters, line ends included, that lets the rest match; S, W, H numbers as in "1", ".5",
    // "2.25" or "50%") gets size `width`, width 1 and height `height` / `width`.
    static std::string GetRichTextWithEmojSize(std::string_view text, float width, float height);

    // Conversions through the UI camera.
    static engine::Vector3 UILocalToWordPos(engine::RectTransform* rect, engine::Vector3 position);
    static engine::Vector2 UIWordToLocalPos(engine::RectTransform* rect, engine::Vector3 position);
    static engine::Vector2 UIViewPosToLocalPos(engine::RectTransform* rect, float x, float y);
    static std::array<engine::Vector3, 4> GetWorldCorners(engine::RectTransform* rect);

    static void ReplaceRendererShader(engine::GameObject* go, std::string_view shaderName);
    static std::optional<std::string> GetRendererShaderName(engine::GameObject* go);
    static void SetLayer(engine::GameObject* go, std::string_view layerName);
    static engine::Transform* findBoneTransform(engine::GameObject* go, std::string_view name);

    static std::string LongToString(std::int64_t value);
    // 16 upper-case hexadecimal digits of the two's-complement form.
    static std::string LongToString16(std::int64_t value);
    // The launch setting "PLATFORM_ID"; 1 when absent or not an integer.
    static int GetPlatform();
    static void SetPlatform_Special(std::string_view platformId);

    static constexpr const char* kPlatformIdKey = "PLATFORM_ID";

    // A native value as scripts see it, through the classes bound for scripts.
    template <typename T>
    static engine::Value toScriptValue(const T& value) {
        return engine::reflect::ValueTraits<T>::to(value, engine::TypeRegistry::global());
    }
};
