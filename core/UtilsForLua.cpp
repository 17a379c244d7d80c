/*
 * Static services that scripts call; the code keeps no state of its own and passes work on to the
 * engine, the timer and the settings. Script callbacks go through addScriptListener, which wraps
 * the function in a delegate and turns the event value and the control into script values. Methods
 * that receive a scene pointer test it first and fall back to an empty result or no action. The
 * emoji fix finds tags with nextEmojiTag and copies the text around their values. The UI
 * conversions share one camera from uiCamera.
 */
#include "core/UtilsForLua.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <utility>

#include "core/QOR_ContainerUtil.h"
#include "core/QOR_GlobalTimer.h"
#include "core/utility.h"
#include "engine/codec/Strings.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "resources/GameConfigParams.h"
#include "ui/ViewTree.h"

namespace {

// The listener holds the control weakly: the control owns its event, and so the listener.
template <typename Control, typename... Args>
void addScriptListener(Control* control, engine::UIEvent<Args...>& (Control::*event)(),
                       engine::LuaFunction func) {
    // Tested before the event accessor is called on the raw pointer, which may be null or point to
    // a destroyed control.
    engine::Ref<Control> weak(control);
    if (!weak) return;
    // Copies of the delegate share this one function object. Its address also goes into the key
    // below, so registering the same script function twice gives two different keys while both
    // listeners live.
    auto shared = std::make_shared<const engine::LuaFunction>(std::move(func));
    auto key = engine::DelegateKey::named(shared.get(), "UtilsForLua listener");
    (control->*event)().addListener(
        engine::Delegate<void(Args...)>::withKey(key, [shared, weak](Args... value) {
            // Locked for the whole call, so the control cannot be freed while the script function
            // is still running.
            std::shared_ptr<Control> live = weak.lock();
            // Made for events with one argument: the value goes to index 0, the control to index
            // 1, or an empty Value if the control is gone. A second event argument would not fit
            // and would not compile.
            std::array<engine::Value, 2> args{
                UtilsForLua::toScriptValue(std::remove_cvref_t<Args>(value))...,
                live ? UtilsForLua::toScriptValue(live) : engine::Value()};
            shared->call(args);
        }));
}

// Shortest text that reads back as the same number.
template <typename Number>
std::string shortestText(Number number) {
    // The template keeps a float a float: 0.1f gives "0.1", while the same value widened to double
    // would give "0.10000000149011612". Both kinds fit well within 64 characters.
    char text[64];
    // Without a format to_chars picks the shorter of plain and scientific form: 20.0 gives "20",
    // 100000.0 gives "1e+05".
    auto [end, ec] = std::to_chars(text, text + sizeof text, number);
    return ec == std::errc{} ? std::string(text, end) : std::string();
}

// Where the size, width and height values of an emoji tag sit in the text.
struct EmojiTag {
    struct Span {
        std::size_t at = 0;
        std::size_t length = 0;
    };
    // In the order size, width, height, which kParts and the replacements in
    // GetRichTextWithEmojSize share by index.
    std::array<Span, 3> values;
    std::size_t end = 0;
};

// The empty test is needed because find_first_not_of gives npos for an empty string too, which
// would pass as all digits.
bool isDigits(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// Digits, or digits (maybe none), '.' and digits; then an optional '%'.
bool isTagNumber(std::string_view s) {
    if (!s.empty() && s.back() == '%') s.remove_suffix(1);
    std::size_t dot = s.find('.');
    if (dot == std::string_view::npos) return isDigits(s);
    std::string_view whole = s.substr(0, dot);
    // ".5" passes with an empty whole part; "5." fails for want of digits after the dot, and
    // "1.2.3" fails because "2.3" is not all digits.
    return (whole.empty() || isDigits(whole)) && isDigits(s.substr(dot + 1));
}

// The tag's rest, " size=S width=W height=H />", when it starts at `at`.
std::optional<EmojiTag> emojiTagRest(std::string_view text, std::size_t at) {
    static constexpr std::string_view kParts[] = {" size=", " width=", " height="};
    static constexpr std::string_view kClose = " />";
    EmojiTag tag;
    for (std::size_t i = 0; i < tag.values.size(); ++i) {
        if (text.substr(at, kParts[i].size()) != kParts[i]) return std::nullopt;
        std::size_t value = at + kParts[i].size();
        std::size_t space = text.find(' ', value);
        if (space == std::string_view::npos || !isTagNumber(text.substr(value, space - value))) {
            return std::nullopt;
        }
        tag.values[i] = {value, space - value};
        // Stays on the space, not after it, because the next part begins with that space. For "
        // size=20 width=1" at 0 the value is at 6 with length 2, and the next compare is " width="
        // at 8.
        at = space;
    }
    if (text.substr(at, kClose.size()) != kClose) return std::nullopt;
    tag.end = at + kClose.size();
    return tag;
}

// A scan in one pass without backtracking, so that a long chat text costs little and cannot
// run deep: the name ends at the first " size=" whose rest is a whole tag.
std::optional<EmojiTag> nextEmojiTag(std::string_view text, std::size_t from) {
    static constexpr std::string_view kOpen = "<quad name=";
    std::size_t open = text.find(kOpen, from);
    if (open == std::string_view::npos) return std::nullopt;
    std::size_t nameStart = open + kOpen.size();
    // Starting at nameStart + 1 demands a name of at least one character; a " size=" directly
    // after "name=" counts as part of the name.
    for (std::size_t rest = text.find(" size=", nameStart + 1); rest != std::string_view::npos;
         rest = text.find(" size=", rest + 1)) {
        if (auto tag = emojiTagRest(text, rest)) return tag;
    }
    // Any later tag start would need one of these same rests.
    return std::nullopt;
}

engine::Renderer* firstRenderer(engine::GameObject* go) {
    return go ? go->getComponentInChildren<engine::Renderer>() : nullptr;
}

// Null for an overlay UI, where screen points are world points.
engine::Camera* uiCamera() {
    return ViewTree::Instance()->UICamera();
}

engine::Vector2 toScreen(engine::Camera* camera, engine::Vector3 world) {
    engine::Vector3 screen = camera ? camera->worldToScreenPoint(world) : world;
    return {screen.x, screen.y};
}

engine::Vector2 screenToLocal(engine::RectTransform* rect, engine::Vector2 screen,
                              engine::Camera* camera) {
    engine::Vector2 local;
    if (rect)
        engine::RectTransform::screenPointToLocalPointInRectangle(*rect, screen, camera, local);
    return local;
}

}  // namespace

void UtilsForLua::AddListenerToggle(engine::Toggle* toggle, engine::LuaFunction func) {
    addScriptListener(toggle, &engine::Toggle::onValueChanged, std::move(func));
}

void UtilsForLua::AddListenerScrollRect(engine::ScrollRect* scroll, engine::LuaFunction func) {
    addScriptListener(scroll, &engine::ScrollRect::onValueChanged, std::move(func));
}

void UtilsForLua::AddListenerInputFieldValueChanged(engine::InputField* input,
                                                    engine::LuaFunction func) {
    addScriptListener(input, &engine::InputField::onValueChanged, std::move(func));
}

void UtilsForLua::AddListenerInputFieldEndEdit(engine::InputField* input,
                                               engine::LuaFunction func) {
    addScriptListener(input, &engine::InputField::onEndEdit, std::move(func));
}

void UtilsForLua::AddSliderValueChanged(engine::Slider* slider, engine::LuaFunction func) {
    addScriptListener(slider, &engine::Slider::onValueChanged, std::move(func));
}

void UtilsForLua::RemoveAllListener(engine::Component* control) {
    // Checked before the casts, because dynamic_cast reads the object and must not be given a
    // destroyed one.
    engine::Ref<engine::Component> live(control);
    if (!live) return;
    if (auto* toggle = dynamic_cast<engine::Toggle*>(control)) {
        toggle->onValueChanged().removeAllListeners();
    } else if (auto* scroll = dynamic_cast<engine::ScrollRect*>(control)) {
        scroll->onValueChanged().removeAllListeners();
    } else if (auto* input = dynamic_cast<engine::InputField*>(control)) {
        input->onValueChanged().removeAllListeners();
    } else if (auto* slider = dynamic_cast<engine::Slider*>(control)) {
        slider->onValueChanged().removeAllListeners();
    }
}

void UtilsForLua::PrefsSetFloat(std::string_view key, float value) {
    engine::KeyValueStore::setFloat(key, value);
}

void UtilsForLua::PrefsSetInt(std::string_view key, int value) {
    engine::KeyValueStore::setInt(key, value);
}

void UtilsForLua::PrefsSetString(std::string_view key, std::string_view value) {
    engine::KeyValueStore::setString(key, value);
}

float UtilsForLua::PrefsGetFloat(std::string_view key) {
    return engine::KeyValueStore::getFloat(key);
}

int UtilsForLua::PrefsGetInt(std::string_view key) {
    return engine::KeyValueStore::getInt(key);
}

std::string UtilsForLua::PrefsGetString(std::string_view key) {
    return engine::KeyValueStore::getString(key);
}

bool UtilsForLua::PrefsHasKey(std::string_view key) {
    return engine::KeyValueStore::hasKey(key);
}

void UtilsForLua::PrefsDeleteKey(std::string_view key) {
    engine::KeyValueStore::deleteKey(key);
}

// The result is the shortestText form, without Chinese characters: 12.5 gives "12.5".
std::string UtilsForLua::ConvertToChinese(double number) {
    return shortestText(number);
}

std::optional<std::vector<engine::Toggle*>> UtilsForLua::GetComponentsInChildren(
    engine::Component* component, std::string_view typeName) {
    engine::Ref<engine::Component> live(component);
    // No value means a missing component or an unknown type name; an existing object without
    // toggles gives an empty list instead.
    if (!live || typeName != "Toggle") return std::nullopt;
    std::vector<engine::Toggle*> toggles;
    // The starting object is searched even when it is inactive. The collected pointers are plain
    // and do not keep the toggles alive.
    utility::ForEachActive(component->gameObject(), [&](engine::GameObject* go) {
        for (engine::Toggle* toggle : go->getComponents<engine::Toggle>())
            toggles.push_back(toggle);
    });
    return toggles;
}

void UtilsForLua::SetTextAlignment(engine::Text* label, int alignment) {
    engine::Ref<engine::Text> live(label);
    if (!live) return;
    if (alignment < 0 || alignment > static_cast<int>(engine::TextAnchor::LowerRight)) {
        engine::Log::warning("no text alignment " + std::to_string(alignment));
        return;
    }
    label->setAlignment(static_cast<engine::TextAnchor>(alignment));
}

void UtilsForLua::WaitForEndOfFrame(engine::LuaFunction func) {
    QOR_GlobalTimer::Instance()->WaitForEndOfFrame(std::move(func));
}

void UtilsForLua::WaitForSecond(float seconds, engine::LuaFunction func) {
    QOR_GlobalTimer::Instance()->WaitForSecond(seconds, std::move(func));
}

// With width 40 and height 20 the replacements are "40", "1" and "0.5", so a tag holding size=20
// width=20 height=20 ends up with size=40 width=1 height=0.5. Text without a tag comes back
// unchanged.
std::string UtilsForLua::GetRichTextWithEmojSize(std::string_view text, float width, float height) {
    // Written piece by piece, each replaced value in the place its tag had in the input: the
    // same as replacing in place and shifting later positions by the change of length so far.
    const std::string replacements[] = {shortestText(width), "1", shortestText(height / width)};
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    // copied is how far the input has been written out, from is where the search goes on. After a
    // tag, copied stops behind the height value, so the closing part goes out with the next piece.
    std::size_t copied = 0;
    std::size_t from = 0;
    while (const auto tag = nextEmojiTag(text, from)) {
        for (std::size_t i = 0; i < tag->values.size(); ++i) {
            out.append(text.substr(copied, tag->values[i].at - copied));
            out.append(replacements[i]);
            copied = tag->values[i].at + tag->values[i].length;
        }
        from = tag->end;
    }
    out.append(text.substr(copied));
    return out;
}

// position is first projected to the screen by the UI camera as a world point, then laid onto the
// plane of rect. A missing rect gives a default vector before the camera is asked for.
engine::Vector3 UtilsForLua::UILocalToWordPos(engine::RectTransform* rect,
                                              engine::Vector3 position) {
    engine::Vector3 world;
    if (!engine::Ref<engine::RectTransform>(rect)) return world;
    engine::Camera* camera = uiCamera();
    engine::RectTransform::screenPointToWorldPointInRectangle(*rect, toScreen(camera, position),
                                                              camera, world);
    return world;
}

engine::Vector2 UtilsForLua::UIWordToLocalPos(engine::RectTransform* rect,
                                              engine::Vector3 position) {
    if (!engine::Ref<engine::RectTransform>(rect)) return {};
    engine::Camera* camera = uiCamera();
    return screenToLocal(rect, toScreen(camera, position), camera);
}

// x and y are already screen coordinates, so the toScreen step of UIWordToLocalPos is left out.
engine::Vector2 UtilsForLua::UIViewPosToLocalPos(engine::RectTransform* rect, float x, float y) {
    if (!engine::Ref<engine::RectTransform>(rect)) return {};
    return screenToLocal(rect, {x, y}, uiCamera());
}

std::array<engine::Vector3, 4> UtilsForLua::GetWorldCorners(engine::RectTransform* rect) {
    if (!engine::Ref<engine::RectTransform>(rect)) return {};
    return rect->worldCorners();
}

void UtilsForLua::ReplaceRendererShader(engine::GameObject* go, std::string_view shaderName) {
    engine::Renderer* renderer = firstRenderer(go);
    if (!renderer || !renderer->sharedMaterial()) return;
    // Compared by name first, so a repeated request ends with a warning and neither the lookup nor
    // material() runs.
    if (renderer->sharedMaterial()->shaderName() == shaderName) {
        engine::Log::warning("设置了同样的shader" + go->name() + std::string(shaderName));
        return;
    }
    // An unknown name is logged by the lookup; the material keeps its shader.
    if (auto shader = engine::Shader::find(shaderName)) renderer->material()->setShader(shader);
}

std::optional<std::string> UtilsForLua::GetRendererShaderName(engine::GameObject* go) {
    engine::Renderer* renderer = firstRenderer(go);
    if (!renderer || !renderer->sharedMaterial()) return std::nullopt;
    return renderer->sharedMaterial()->shaderName();
}

void UtilsForLua::SetLayer(engine::GameObject* go, std::string_view layerName) {
    if (!engine::Ref<engine::GameObject>(go)) return;
    int layer = engine::LayerMask::nameToLayer(layerName);
    if (layer < 0) {
        engine::Log::warning("no layer named " + std::string(layerName));
        return;
    }
    // Inactive descendants are skipped here, with everything below them, whereas utility::SetLayer
    // reaches those too.
    utility::ForEachActive(go, [layer](engine::GameObject* each) { each->setLayer(layer); });
}

engine::Transform* UtilsForLua::findBoneTransform(engine::GameObject* go, std::string_view name) {
    if (!engine::Ref<engine::GameObject>(go)) return nullptr;
    return QOR_ContainerUtil::findBoneTransform(go->transform(), name);
}

std::string UtilsForLua::LongToString(std::int64_t value) {
    return std::to_string(value);
}

std::string UtilsForLua::LongToString16(std::int64_t value) {
    // Room for 16 digits and the terminator. The unsigned casts below match the format: 255 gives
    // "00000000000000FF" and -1 gives sixteen F.
    char text[17];
    std::snprintf(text, sizeof text, "%016llX",
                  static_cast<unsigned long long>(static_cast<std::uint64_t>(value)));
    return text;
}

int UtilsForLua::GetPlatform() {
    std::string setting = GameConfigParams::getParam(kPlatformIdKey);
    std::string_view digits = engine::Strings::trim(setting);
    // from_chars refuses a leading plus, so one is taken off here: " +7 " is trimmed to "+7" and
    // read as 7.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    int platform = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), platform);
    // The whole text must be used up: "7a" stops before the 'a', and an overflowing number sets
    // ec, so both give 1 like an empty setting.
    if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size()) return 1;
    return platform;
}

// The text is stored as given and parsed at each GetPlatform call, so a value that is not an
// integer shows up there as 1.
void UtilsForLua::SetPlatform_Special(std::string_view platformId) {
    GameConfigParams::setParam(kPlatformIdKey, std::string(platformId));
}
