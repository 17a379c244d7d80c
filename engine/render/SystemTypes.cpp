/*
 * Binds engine types to the names, properties and overloads that scripts use. Four functions each
 * declare one group of types, and a static registration object at the end passes them the type
 * registry. Most entries bind a member directly; lambdas stand in where an argument must be filled
 * in, clamped or converted. Texture pixels are stored as bytes but exposed as float colours, so
 * the small helpers at the top convert both ways.
 */
#include "engine/render/SystemTypes.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/assets/Bundle.h"
#include "engine/assets/DataAsset.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Color.h"
#include "engine/core/Color32.h"
#include "engine/platform/KeyCode.h"
#include "engine/platform/SleepTimeout.h"
#include "engine/platform/SystemInfo.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/render/LightType.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {
namespace {

std::uint8_t channelByte(float channel) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255));
}

Color colorOf(Color32 c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

Color32 bytesOf(Color c) {
    return {channelByte(c.r), channelByte(c.g), channelByte(c.b), channelByte(c.a)};
}

void declareDevice(TypeRegistry& r) {
    using S = SystemInfo;
    r.declare<SystemInfo>("SystemInfo", "engine")
        .property("deviceModel", &S::deviceModel)
        .property("deviceName", &S::deviceName)
        .property("deviceUniqueIdentifier", &S::deviceUniqueIdentifier)
        .property("operatingSystem", &S::operatingSystem)
        .property("processorCount", &S::processorCount)
        .property("systemMemorySize", &S::systemMemorySize)
        .property("graphicsDeviceName", &S::graphicsDeviceName)
        .property("graphicsMemorySize", &S::graphicsMemorySize);
    // Key names are derived from keyCodeName where possible, so scripts and the engine share one
    // spelling; the loops below only patch the names that differ.
    auto keys = r.defineEnum<KeyCode>("KeyCode", "engine");
    for (KeyCode named :
         {KeyCode::None, KeyCode::Backspace, KeyCode::Tab, KeyCode::Return, KeyCode::Escape,
          KeyCode::Space, KeyCode::Delete, KeyCode::UpArrow, KeyCode::DownArrow,
          KeyCode::RightArrow, KeyCode::LeftArrow, KeyCode::Home, KeyCode::End}) {
        std::string name = keyCodeName(static_cast<int>(named));
        // None gets its name here instead of whatever keyCodeName returns for it.
        if (named == KeyCode::None) name = "None";
        // The suffix goes to every listed key whose value lies between UpArrow and LeftArrow, so
        // this depends on the enum keeping the arrows together with no other listed key among
        // them.
        if (named >= KeyCode::UpArrow && named <= KeyCode::LeftArrow) name += "Arrow";
        keys.value(name, named);
    }
    // Walks the numeric values, so A to Z must stay consecutive in the enum; the digit loop below
    // needs the same of Alpha0 to Alpha9.
    for (int code = static_cast<int>(KeyCode::A); code <= static_cast<int>(KeyCode::Z); ++code)
        keys.value(keyCodeName(code), static_cast<KeyCode>(code));
    for (int code = static_cast<int>(KeyCode::Alpha0); code <= static_cast<int>(KeyCode::Alpha9);
         ++code)
        keys.value("Alpha" + keyCodeName(code), static_cast<KeyCode>(code));
    r.declare<SleepTimeout>("SleepTimeout", "engine")
        .constant("NeverSleep", SleepTimeout::NeverSleep)
        .constant("SystemSetting", SleepTimeout::SystemSetting);
}

void declareQuality(TypeRegistry& r) {
    r.defineEnum<BlendWeights>("BlendWeights", "engine")
        .value("OneBone", BlendWeights::OneBone)
        .value("TwoBones", BlendWeights::TwoBones)
        .value("FourBones", BlendWeights::FourBones);
    r.defineEnum<AnisotropicFiltering>("AnisotropicFiltering", "engine")
        .value("Disable", AnisotropicFiltering::Disable)
        .value("Enable", AnisotropicFiltering::Enable)
        .value("ForceEnable", AnisotropicFiltering::ForceEnable);
    using Q = QualitySettings;
    // SetQualityLevel is declared twice, with one and with two arguments; the second form drops
    // its flag and forwards the level.
    r.declare<QualitySettings>("QualitySettings", "engine")
        .property(
            "names",
            +[] {
                auto names = Q::names();
                // Copies the names into strings of their own, so the script receives a list that
                // does not refer to the settings' storage.
                return std::vector<std::string>(names.begin(), names.end());
            })
        .method("GetQualityLevel", &Q::getQualityLevel)
        .method("SetQualityLevel", &Q::setQualityLevel)
        // The platform's second argument allows costly changes; here every change is cheap.
        .method(
            "SetQualityLevel", +[](int level, bool) { Q::setQualityLevel(level); })
        .property("pixelLightCount", &Q::pixelLightCount, &Q::setPixelLightCount)
        .property("shadowDistance", &Q::shadowDistance, &Q::setShadowDistance)
        .property("vSyncCount", &Q::vSyncCount, &Q::setVSyncCount)
        .property("antiAliasing", &Q::antiAliasing, &Q::setAntiAliasing)
        .property("anisotropicFiltering", &Q::anisotropicFiltering, &Q::setAnisotropicFiltering)
        .property("blendWeights", &Q::blendWeights, &Q::setBlendWeights)
        .property("masterTextureLimit", &Q::masterTextureLimit, &Q::setMasterTextureLimit);
    r.defineEnum<LightType>("LightType", "engine")
        .value("Spot", LightType::Spot)
        .value("Directional", LightType::Directional)
        .value("Point", LightType::Point)
        .value("Area", LightType::Area);
    using M = SkinnedMeshRenderer;
    // The skinning settings are exposed here, while what all renderers share comes through the
    // base. Reading quality gives the global blend weights until a script sets it.
    r.declare<SkinnedMeshRenderer>("SkinnedMeshRenderer", "engine")
        .base<Renderer>()
        .property("quality", &M::quality, &M::setQuality)
        .property("updateWhenOffscreen", &M::updateWhenOffscreen, &M::setUpdateWhenOffscreen);
}

void declareTextures(TypeRegistry& r) {
    // Pixel access goes through lambdas because scripts work in float Color and the texture in
    // Color32: SetPixel with red 0.5 stores 128, and GetPixel then returns about 0.502, not 0.5.
    r.declare<Texture2D>("Texture2D", "engine")
        .base<Texture>()
        .constructor<int, int>()
        .extension("LoadImage", [](Texture2D& t, const Bytes& bytes) { return t.loadImage(bytes); })
        .extension("EncodeToJPG", [](const Texture2D& t) { return t.encodeToJpg(); })
        .extension("EncodeToJPG",
                   [](const Texture2D& t, int quality) {
                       // Keeps the script's quality within 1 to 100: 0 becomes 1 and 250 becomes
                       // 100. The overload without a quality leaves the choice to encodeToJpg's
                       // default.
                       return t.encodeToJpg(std::clamp(quality, 1, 100));
                   })
        .extension("EncodeToPNG", [](const Texture2D& t) { return t.encodeToPng(); })
        .extension("GetPixel",
                   [](const Texture2D& t, int x, int y) { return colorOf(t.getPixel(x, y)); })
        .extension("SetPixel", [](Texture2D& t, int x, int y,
                                  Color color) { t.setPixel(x, y, bytesOf(color)); })
        // Pixels reach the backends as they change; scripts call this after their edits.
        .extension("Apply", [](Texture2D&) {});
    using T = RenderTexture;
    // GetTemporary has two entries because a function pointer carries no default arguments: the
    // lambda takes width and height and lets the C++ defaults fill in the rest, the other entry
    // takes the full list.
    r.declare<RenderTexture>("RenderTexture", "engine")
        .base<Texture>()
        .constructor<int, int, int>()
        .property("depth", &T::depth)
        .method("Create", &T::create)
        .method("Release", &T::release)
        .method("IsCreated", &T::isCreated)
        .method(
            "GetTemporary", +[](int width, int height) { return T::getTemporary(width, height); })
        .method("GetTemporary", &T::getTemporary)
        .method("ReleaseTemporary", &T::releaseTemporary);
}

void declareAssets(TypeRegistry& r) {
    r.declare<Asset>("Asset", "engine").property("name", &Asset::name);
    // The script name differs from the C++ one: a DataAsset appears as TextAsset, just as a Bundle
    // appears as AssetBundle below. Renaming the C++ class must leave these strings alone, since
    // scripts look types up by them.
    r.declare<DataAsset>("TextAsset", "engine")
        .base<Asset>()
        .property("text", &DataAsset::text)
        .property("bytes", &DataAsset::bytes);
    r.declare<Resources>("Resources", "engine")
        .method(
            "Load", +[](const std::string& path) { return Resources::load(path); })
        .method("UnloadUnusedAssets", &Resources::unloadUnusedAssets);
    using B = Bundle;
    // The two loading lambdas take just a path or the bytes, and the cast on load spells out the
    // signature to bind, the one that takes a name and returns a plain Asset.
    r.declare<Bundle>("AssetBundle", "engine")
        .property("name", &B::name)
        .method(
            "LoadFromFile", +[](const std::string& path) { return B::openFile(path); })
        .method(
            "LoadFromMemory", +[](const Bytes& bytes) { return B::openMemory(bytes); })
        .method("LoadAsset", static_cast<std::shared_ptr<Asset> (B::*)(std::string_view)>(&B::load))
        .method("LoadAllAssets", &B::loadAll)
        .extension("Contains",
                   [](const Bundle& b, const std::string& name) {
                       // A linear scan with an exact, case-sensitive match; a bundle without
                       // entries gives false.
                       for (const auto& entry : b.entries())
                           if (entry.name == name) return true;
                       return false;
                   })
        .extension("GetAllAssetNames",
                   [](const Bundle& b) {
                       // Names come out in the order of the bundle's entries, and an empty bundle
                       // gives an empty list.
                       std::vector<std::string> names;
                       for (const auto& entry : b.entries()) names.push_back(entry.name);
                       return names;
                   })
        .method("Unload", &B::unload);
}

// Constructed during static initialisation, so no code has to call the declare functions by name;
// a new group of types must be added to this lambda to be seen.
const TypeRegistration registration([](TypeRegistry& r) {
    declareDevice(r);
    declareQuality(r);
    declareTextures(r);
    declareAssets(r);
});

}  // namespace

// Empty on purpose: a call to it makes the linker keep this object file when it comes from a
// static library, and the registration object above comes along with it.
void SystemTypes::declared() {}

}  // namespace engine
