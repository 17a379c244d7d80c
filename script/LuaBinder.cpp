/*
 * Makes native types available to Lua scripts from fixed lists of names. The static registration
 * object declares the client's types in the type registry, and Bind asks the engine's subsystems
 * for theirs, then looks up each listed name. Types of the eager lists are bound at once, while
 * those of the lazy list are only handed to the binder under their require name. A name that
 * cannot be found does not stop the run; it is collected and reported in one warning at the end. A
 * type that is declared but stands in no list is not bound here.
 */
#include "script/LuaBinder.h"

#include <array>
#include <string>

#include "engine/core/Log.h"
#include "engine/lua/Debugger.h"
#include "engine/lua/LuaBinder.h"
#include "engine/motion/AnimationTypes.h"
#include "engine/motion/TweenTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/SystemTypes.h"
#include "engine/time/Time.h"
#include "engine/ui/UiTypes.h"
#include "script/ScriptTypes.h"

namespace {

// The size is part of the type and has to change with the list. With one name too many the code
// does not compile; with one too few the last element is an empty name, which is looked up like
// the others. Each name must equal the type's qualified name letter for letter, and the order here
// is the order of binding.
constexpr std::array<std::string_view, 51> kClientClasses{
    "LuaRpc",
    "ByteBuffer",
    "Debugger",
    "UIEffectDepth",
    "LoadManager",
    "LoadRequest",
    "BundleLoadParam",
    "ViewTree",
    "ElementList",
    "UIEventListener",
    "UILongEventListener",
    "UILongBeatEventListener",
    "UtilsForLua",
    "SpriteManager",
    "UIAniImag",
    "LuaScrollRect",
    "CustomViewList1",
    "UIInterface",
    "MyToggle",
    "MyRichText",
    "MyRichInputField",
    "MyDropdown",
    "CustomHead",
    "MyHead",
    "WorldMapUtil",
    "SimpleBg",
    "GlobalVar",
    "PageView",
    "PageView2",
    "PkCustomView",
    "ReflectionUtil",
    "GuideTrigger",
    "HpEffects",
    "HookControl",
    "CameraControl",
    "OnLineGetReward",
    "GameConfigParams",
    "TimeManager",
    "SDKInterface",
    "AudioManager",
    "PlayerData",
    "ThingUtil",
    "ScenesEffectManager",
    "SetEffectDepth",
    "ThingData",
    "AnData",
    "MonsterData",
    "UtilEx",
    "TextMgr",
    "LoadParam",
    "ComponentSingleton_ViewTree",
};

// The engine's value types that scripts make with `New` before the classes that take them.
constexpr std::array<std::string_view, 6> kValueTypes{
    "engine.Vector2", "engine.Vector3", "engine.Quaternion",
    "engine.Color",   "engine.Ray",     "engine.DateTime",
};

// Components and transforms, cameras, audio, behaviours and objects, application services,
// physics, time, textures, shaders, screen, bundles, rectangles, system information, animators,
// input, canvases, built-in resources and platform values; then the UI toolkit, the event system
// and the engine's callback types.
constexpr std::array<std::string_view, 61> kEngineClasses{
    "engine.Component",
    "engine.Transform",
    "engine.Camera",
    "engine.AudioSource",
    "engine.Behaviour",
    "engine.MonoBehaviour",
    "engine.GameObject",
    "engine.Application",
    "engine.Physics",
    "engine.Collider",
    "engine.BoxCollider",
    "engine.Time",
    "engine.Texture",
    "engine.Texture2D",
    "engine.Shader",
    "engine.Screen",
    "engine.AssetBundle",
    "engine.Rect",
    "engine.SystemInfo",
    "engine.Animator",
    "engine.Input",
    "engine.KeyCode",
    "engine.CanvasGroup",
    "engine.ui.Canvas",
    "engine.Resources",
    "engine.ui.RectTransform",
    "engine.RuntimePlatform",
    "engine.ui.LayoutElement",
    "engine.ui.GridLayoutGroup",
    "engine.ui.VerticalLayoutGroup",
    "engine.ui.LayoutGroup",
    "engine.ui.ScrollRect",
    "engine.ui.Toggle",
    "engine.ui.ToggleGroup",
    "engine.ui.Text",
    "engine.ui.Slider",
    "engine.ui.InputField",
    "engine.ui.RawImage",
    "engine.ui.Outline",
    "engine.ui.Shadow",
    "engine.ui.BaseMeshEffect",
    "engine.ui.HorizontalOrVerticalLayoutGroup",
    "engine.ui.Selectable",
    "engine.ui.MaskableGraphic",
    "engine.ui.Graphic",
    "engine.ui.Image",
    "engine.ui.InputField.OnValidateInput",
    "engine.events.PointerEventData",
    "engine.events.UIBehaviour",
    "engine.events.BaseEventData",
    "engine.events.AbstractEventData",
    "engine.events.EventTrigger",
    "engine.UnityAction",
    "engine.Camera.CameraCallback",
    "engine.Application.LowMemoryCallback",
    "engine.Application.AdvertisingIdentifierCallback",
    "engine.Application.LogCallback",
    "engine.AudioClip.PCMReaderCallback",
    "engine.AudioClip.PCMSetPositionCallback",
    "engine.Canvas.WillRenderCanvases",
    "engine.ui.RectTransform.ReapplyDrivenProperties",
};

// The static entry point, handles, sequences, extension functions, enumerations and the
// single-tween handle; its callback types; then the core base and its reading and writing
// callbacks.
constexpr std::array<std::string_view, 37> kTweenClasses{
    "engine.tween.Tweens",
    "engine.tween.Tween",
    "engine.tween.Tweener",
    "engine.tween.Sequence",
    "engine.tween.ShortcutExtensions",
    "engine.tween.TweenSettingsExtensions",
    "engine.tween.TweenExtensions",
    "engine.tween.Ease",
    "engine.tween.LoopType",
    "engine.tween.RotateMode",
    "engine.tween.TweenHandle",
    "engine.tween.TweenCallback",
    "engine.tween.EaseFunction",
    "engine.tween.TweenCallback_int",
    "engine.tween.core.TweenBase",
    "engine.tween.core.Getter_float",
    "engine.tween.core.Setter_float",
    "engine.tween.core.Getter_int",
    "engine.tween.core.Setter_int",
    "engine.tween.core.Getter_uint",
    "engine.tween.core.Setter_uint",
    "engine.tween.core.Getter_string",
    "engine.tween.core.Setter_string",
    "engine.tween.core.Getter_Vector2",
    "engine.tween.core.Setter_Vector2",
    "engine.tween.core.Getter_Vector3",
    "engine.tween.core.Setter_Vector3",
    "engine.tween.core.Getter_Vector4",
    "engine.tween.core.Setter_Vector4",
    "engine.tween.core.Getter_Quaternion",
    "engine.tween.core.Setter_Quaternion",
    "engine.tween.core.Getter_Color",
    "engine.tween.core.Setter_Color",
    "engine.tween.core.Getter_Rect",
    "engine.tween.core.Setter_Rect",
    "engine.tween.core.Getter_RectOffset",
    "engine.tween.core.Setter_RectOffset",
};

// Callback types are looked up like classes, so each signature that scripts need requires its own
// entry; "system.Action_int" does not cover "system.Action_int_int".
constexpr std::array<std::string_view, 14> kGeneralCallbacks{
    "system.Action",
    "system.Predicate_int",
    "system.Action_int",
    "system.Action_object",
    "system.Comparison_int",
    "system.Action_AsyncOperation",
    "system.Action_PointerEventData",
    "system.Action_bool_GameObject",
    "system.Action_bool_Toggle",
    "system.Action_string",
    "system.Action_UIAniImag_string",
    "system.Action_int_int",
    "system.Action_GameObject",
    "system.Action_ScenesEffectItem",
};

// A nested callback is found by its full name, independently of its owner.
// "Thing.LoadBodyCompleteCallBack" is bound at once although "Thing" itself is in the lazy list,
// and the owner of "SDKBase.LuaDelegate" is in no list at all.
constexpr std::array<std::string_view, 10> kClientCallbacks{
    "LoadRequest.DownCompleteDelegate",
    "LoadRequest.ErrorDelegate",
    "LoadRequest.ProcessDelegate",
    "UIEventListener.VoidDelegate",
    "MyDropdown.ChangeValueDelegate",
    "SimpleBg.loadCompleteCallback",
    "SDKBase.LuaDelegate",
    "AnimatorAutoSwitch.OnSwitchCallBack",
    "Thing.LoadBodyCompleteCallBack",
    "OtherBase.InitCallback",
};

// Each row pairs the name a script requires with the registry's name of the type; in these rows
// the two are equal. No name here is also in an eager list, and a type moved from one kind of list
// to the other should leave the first, or it is handed to the binder twice.
constexpr std::array<LuaBinder::Lazy, 58> kLazyTypes{{
    {"engine.Renderer", "engine.Renderer"},
    {"engine.MeshRenderer", "engine.MeshRenderer"},
    {"engine.SkinnedMeshRenderer", "engine.SkinnedMeshRenderer"},
    {"engine.ParticleSystem", "engine.ParticleSystem"},
    {"engine.RectOffset", "engine.RectOffset"},
    {"engine.Space", "engine.Space"},
    {"engine.ui.ContentSizeFitter", "engine.ui.ContentSizeFitter"},
    {"engine.MeshCollider", "engine.MeshCollider"},
    {"engine.SphereCollider", "engine.SphereCollider"},
    {"engine.CapsuleCollider", "engine.CapsuleCollider"},
    {"engine.CharacterController", "engine.CharacterController"},
    {"engine.Animation", "engine.Animation"},
    {"engine.AnimationClip", "engine.AnimationClip"},
    {"engine.AnimationState", "engine.AnimationState"},
    {"engine.AnimationBlendMode", "engine.AnimationBlendMode"},
    {"engine.QueueMode", "engine.QueueMode"},
    {"engine.PlayMode", "engine.PlayMode"},
    {"engine.WrapMode", "engine.WrapMode"},
    {"engine.QualitySettings", "engine.QualitySettings"},
    {"engine.BlendWeights", "engine.BlendWeights"},
    {"engine.RenderTexture", "engine.RenderTexture"},
    {"engine.Rigidbody", "engine.Rigidbody"},
    {"engine.Material", "engine.Material"},
    {"engine.CameraClearFlags", "engine.CameraClearFlags"},
    {"engine.TrackedReference", "engine.TrackedReference"},
    {"engine.AudioClip", "engine.AudioClip"},
    {"engine.AsyncOperation", "engine.AsyncOperation"},
    {"engine.LightType", "engine.LightType"},
    {"engine.SleepTimeout", "engine.SleepTimeout"},
    {"NpcSpwanVo", "NpcSpwanVo"},
    {"ExitSpwanVo", "ExitSpwanVo"},
    {"AnimatorAutoSwitch", "AnimatorAutoSwitch"},
    {"RolePlayer", "RolePlayer"},
    {"UserPlayer", "UserPlayer"},
    {"ThingPlayer", "ThingPlayer"},
    {"AnimalPlayer", "AnimalPlayer"},
    {"Thing", "Thing"},
    {"GameWorld", "GameWorld"},
    {"MapDraw", "MapDraw"},
    {"MapUtil", "MapUtil"},
    {"MapData", "MapData"},
    {"SceneEffect", "SceneEffect"},
    {"ScenesEffectItem", "ScenesEffectItem"},
    {"Follower", "Follower"},
    {"FaQiObject", "FaQiObject"},
    {"Pet", "Pet"},
    {"NpcPlayer", "NpcPlayer"},
    {"Mount", "Mount"},
    {"Weapon", "Weapon"},
    {"Wing", "Wing"},
    {"Morvath", "Morvath"},
    {"OtherBase", "OtherBase"},
    {"SwordsManData", "SwordsManData"},
    {"RemoteLogSender", "RemoteLogSender"},
    {"OutLog", "OutLog"},
    {"GameConnection", "GameConnection"},
    {"UrlStruct", "UrlStruct"},
    {"QOR_ModuleConfig", "QOR_ModuleConfig"},
}};

// Declared once into the global registry, and again after each reset of it.
const engine::TypeRegistration registration([](engine::TypeRegistry& registry) {
    // The function captures nothing and writes only to the registry it is given, which lets it run
    // again after a reset. A client type that none of these calls declares ends up in the warning
    // of reportMissing.
    ScriptTypes::declareCore(registry);
    ScriptTypes::declareData(registry);
    ScriptTypes::declareResources(registry);
    ScriptTypes::declareNet(registry);
    ScriptTypes::declareUi(registry);
    ScriptTypes::declareWidgetTypes(registry);
    ScriptTypes::declareWorld(registry);
    ScriptTypes::declareEntities(registry);
    ScriptTypes::declareFollowers(registry);
    ScriptTypes::declareScene(registry);
    ScriptTypes::declareScript(registry);
    ScriptTypes::declareCallbacks(registry);
});

// One pass over the lists: it passes the types it finds to the binder and remembers the names it
// does not. It lives for a single Bind call, so the missing names start empty each time.
class Registration {
  public:
    // Only a reference is kept, so the binder must outlive this object.
    explicit Registration(engine::LuaBinder& binder) : binder_(binder) {}

    // A name without a type is skipped and the loop goes on, so one absent type does not cost
    // scripts the rest of the list.
    void eager(std::span<const std::string_view> names) {
        for (std::string_view name : names)
            if (const engine::TypeInfo* type = find(name)) binder_.bind(*type);
    }
    // The type is looked up now and only its binding is left for later. An unknown lazy name is
    // therefore reported during Bind and not at the first require in a script.
    void lazy(std::span<const LuaBinder::Lazy> entries) {
        for (const LuaBinder::Lazy& entry : entries)
            if (const engine::TypeInfo* type = find(entry.type))
                binder_.addLazy(std::string(entry.requireName), *type);
    }
    // One line for every type of the lists that no subsystem registered.
    void reportMissing() const {
        // Silent when all names were found. With two absent types the line ends in "(2): Pet,
        // Wing".
        if (missing_.empty()) return;
        engine::Log::warning("types not registered for scripts (" + std::to_string(missingCount_) +
                             "): " + missing_);
    }

  private:
    // Returns null for a name that cannot be used and records it at the same time, so each failed
    // call adds to the report. A name listed twice would be counted twice.
    const engine::TypeInfo* find(std::string_view name) {
        const engine::TypeInfo* type = binder_.registry().find(name);
        // A hit counts only if its qualified name is the listed one. A type that the registry
        // returns for another spelling is treated as not found.
        if (type && type->qualifiedName() == name) return type;
        // The separator is added only from the second name on: "Pet", then "Pet, Wing".
        missing_ += missing_.empty() ? "" : ", ";
        missing_ += name;
        ++missingCount_;
        return nullptr;
    }

    engine::LuaBinder& binder_;
    std::string missing_;
    // Counted separately, because missing_ holds the names as one joined text.
    int missingCount_ = 0;
};

}  // namespace

void LuaBinder::Bind(engine::LuaBinder& binder) {
    // These calls come before the first lookup, because a name the registry does not know by then
    // is skipped and reported, with no second try later in this run.
    engine::UiTypes::declared();
    engine::TweenTypes::declared();
    engine::RenderTypes::declared();
    engine::PhysicsTypes::declared();
    engine::SystemTypes::declared();
    engine::AnimationTypes::declared();
    // Timing starts after the declarations, so the logged figure covers the lookups, the eager
    // bindings and the handing over of lazy entries.
    double start = engine::Time::realtimeSinceStartup();
    // Inside this function the name hides the static registration object above, which has a
    // different type and task.
    Registration registration(binder);
    // The eager lists hold 179 names, with the client's classes first and the callback types last.
    // The binder receives the types in exactly this order.
    registration.eager(ClientClasses());
    registration.eager(kValueTypes);
    registration.eager(EngineClasses());
    registration.eager(TweenClasses());
    registration.eager(GeneralCallbacks());
    registration.eager(ClientCallbacks());
    // Adds the 58 lazy entries after all eager bindings are made.
    registration.lazy(LazyTypes());
    // Taken before the report, so writing the warning does not count towards the time.
    double seconds = engine::Time::realtimeSinceStartup() - start;
    registration.reportMissing();
    // std::to_string prints six decimals, so 0.0425 seconds appears as "0.042500".
    engine::Debugger::Log("Register lua type cost time: " + std::to_string(seconds));
}

// This and the accessors below return views of constant arrays, which stay valid for the whole run
// and copy nothing. The engine's value types have no accessor here, since Bind reads kValueTypes
// directly; a total made from these views leaves out those six names.
std::span<const std::string_view> LuaBinder::ClientClasses() {
    return kClientClasses;
}

std::span<const std::string_view> LuaBinder::EngineClasses() {
    return kEngineClasses;
}

std::span<const std::string_view> LuaBinder::TweenClasses() {
    return kTweenClasses;
}

std::span<const std::string_view> LuaBinder::GeneralCallbacks() {
    return kGeneralCallbacks;
}

std::span<const std::string_view> LuaBinder::ClientCallbacks() {
    return kClientCallbacks;
}

// Unlike the other views this one yields pairs, so a caller has to choose between the require name
// and the type name.
std::span<const LuaBinder::Lazy> LuaBinder::LazyTypes() {
    return kLazyTypes;
}
