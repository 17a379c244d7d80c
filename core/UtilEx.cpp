/*
 * Gives scripts null-tolerant operations on scene objects and, beside them, clock differences, a
 * resource report, screen brightness, Base64 and a keyed text scrambler. The transform and
 * child-path setters first narrow their argument to a live transform, UI rectangle or child object
 * through the helpers at the top, and do nothing when that yields null; the transform getters then
 * return a default. Where a setter takes either a game object or a transform, the first form
 * passes on to the second. World and local positions and scales given as plain numbers go through
 * the shared TEMP_POS, so each such call overwrites what the last one left.
 */
#include "core/UtilEx.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "core/StringUtil.h"
#include "core/TimeManager.h"
#include "core/UtilsForLua.h"
#include "core/utility.h"
#include "engine/codec/Base64.h"
#include "engine/codec/Utf8.h"
#include "engine/core/Log.h"
#include "engine/java/JavaBridge.h"
#include "engine/java/JavaObject.h"
#include "engine/motion/Tweens.h"
#include "engine/physics/NavMesh.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "resources/FileVersionManager.h"
#include "resources/UrlManager.h"

namespace {

// Passes a raw pointer through an engine reference and reads it back; callers test this result
// instead of the pointer they were given, and treat null as nothing to work on.
template <typename T>
T* live(T* object) {
    return engine::Ref<T>(object).get();
}

// Null in, null out, so the overloads taking a transform can be handed the result unchecked.
engine::Transform* transformOf(engine::GameObject* go) {
    return live(go) ? go->transform() : nullptr;
}

// Keeps (x, y, z) in TEMP_POS for the scripts, then hands it on.
engine::Vector3 tempPos(float x, float y, float z) {
    UtilEx::TEMP_POS = {x, y, z};
    return UtilEx::TEMP_POS;
}

// TEMP_POS becomes the nearest walkable point when there is one near enough.
engine::Vector3 snappedTempPos(float x, float y, float z) {
    engine::Vector3 wanted = tempPos(x, y, z);
    auto hit = engine::NavMesh::samplePosition(wanted, UtilEx::kNavSnapDistance);
    // A miss resets TEMP_HIT to a default hit, so scripts do not read the result of an earlier
    // sampling. TEMP_POS then still holds the wanted point set by tempPos.
    UtilEx::TEMP_HIT = hit.value_or(engine::NavMeshHit{});
    if (hit) UtilEx::TEMP_POS = hit->position;
    return UtilEx::TEMP_POS;
}

// A missing transform returns null silently, while an existing one without a rectangle is logged
// by name, since that points to a wrong object being passed.
engine::RectTransform* rectOf(engine::Transform* transform) {
    if (!live(transform)) return nullptr;
    auto* rect = transform->gameObject()->getComponent<engine::RectTransform>();
    if (!rect) engine::Log::warning(transform->name() + " has no UI rectangle");
    return rect;
}

// The object itself for an empty path; null, with a warning, when the path finds nothing.
engine::GameObject* objectAt(engine::GameObject* go, std::string_view childPath) {
    if (!live(go)) return nullptr;
    if (childPath.empty()) return go;
    engine::Transform* found = go->transform()->find(childPath);
    if (!found) engine::Log::warning(go->name() + " has no child at " + std::string(childPath));
    return found ? found->gameObject() : nullptr;
}

std::tuple<float, float, float> parts(engine::Vector3 v) {
    return {v.x, v.y, v.z};
}

std::tuple<float, float, float, float> parts(engine::Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}

std::int64_t serverNow() {
    return TimeManager::Instance().NowUtcTime();
}

// A positive difference in its low 32 bits; 0 otherwise.
std::uint32_t positivePart(std::int64_t difference) {
    // 90 stays 90 and -30 becomes 0; a difference of 4294967301, which is 2^32 + 5, keeps 5.
    return difference > 0 ? static_cast<std::uint32_t>(difference) : 0;
}

// Adds nothing when the list has no such name, so a label absent from the report means the file is
// not in that list.
void appendVersion(std::string& report, const char* label, const FileVersionManager::FileList& list,
                   std::string_view name) {
    auto found = list.find(name);
    if (found != list.end()) report += label + std::to_string(found->second.version);
}

}  // namespace

void UtilEx::SetPos(engine::GameObject* go, float x, float y, float z) {
    // tempPos runs only once a transform is found, so a call on a missing object leaves TEMP_POS
    // as it was.
    if (engine::Transform* t = transformOf(go)) t->setPosition(tempPos(x, y, z));
}

void UtilEx::SetLocalPos(engine::GameObject* go, float x, float y, float z) {
    SetLocalPos(transformOf(go), x, y, z);
}

void UtilEx::SetLocalPos(engine::Transform* transform, float x, float y, float z) {
    if (live(transform)) transform->setLocalPosition(tempPos(x, y, z));
}

// Copies the numbers without converting between parents: under differently placed parents the two
// objects still end up at different world positions. TEMP_POS is not touched.
void UtilEx::SetLocalPos(engine::Transform* a, engine::Transform* b) {
    if (live(a) && live(b)) a->setLocalPosition(b->localPosition());
}

void UtilEx::SetPosNav(engine::GameObject* go, float x, float y, float z) {
    if (engine::Transform* t = transformOf(go)) t->setPosition(snappedTempPos(x, y, z));
}

void UtilEx::SetLocalPosNav(engine::GameObject* go, float x, float y, float z) {
    if (engine::Transform* t = transformOf(go)) t->setLocalPosition(snappedTempPos(x, y, z));
}

void UtilEx::SetRotation(engine::GameObject* go, float x, float y, float z, float w) {
    if (engine::Transform* t = transformOf(go)) t->setRotation({x, y, z, w});
}

// Rotations, here and in the other rotation setters, bypass TEMP_POS; it keeps the last position
// or scale.
void UtilEx::SetLocalRotation(engine::GameObject* go, float x, float y, float z, float w) {
    SetLocalRotation(transformOf(go), x, y, z, w);
}

void UtilEx::SetLocalRotation(engine::Transform* transform, float x, float y, float z, float w) {
    if (live(transform)) transform->setLocalRotation({x, y, z, w});
}

void UtilEx::SetLocalRotationEuler(engine::GameObject* go, float x, float y, float z) {
    SetLocalRotationEuler(transformOf(go), x, y, z);
}

void UtilEx::SetLocalRotationEuler(engine::Transform* transform, float x, float y, float z) {
    if (live(transform)) transform->setLocalRotation(engine::Quaternion::euler(x, y, z));
}

void UtilEx::SetLocalScale(engine::GameObject* go, float x, float y, float z) {
    SetLocalScale(transformOf(go), x, y, z);
}

void UtilEx::SetLocalScale(engine::Transform* transform, float x, float y, float z) {
    // The scale lands in TEMP_POS too, so a script that wants the position it set before must read
    // it before scaling.
    if (live(transform)) transform->setLocalScale(tempPos(x, y, z));
}

// A missing object yields a default vector, which the caller cannot tell from an object really at
// that position; check the object first where it matters.
std::tuple<float, float, float> UtilEx::GetPos(engine::GameObject* go) {
    engine::Transform* t = transformOf(go);
    return t ? parts(t->position()) : parts(engine::Vector3{});
}

std::tuple<float, float, float> UtilEx::GetLocalPos(engine::GameObject* go) {
    engine::Transform* t = transformOf(go);
    return t ? parts(t->localPosition()) : parts(engine::Vector3{});
}

std::tuple<float, float, float, float> UtilEx::GetRotation(engine::GameObject* go) {
    engine::Transform* t = transformOf(go);
    // The fallback is the identity rather than a default quaternion, so the four numbers can be
    // handed straight back to a rotation setter.
    return parts(t ? t->rotation() : engine::Quaternion::identity());
}

std::tuple<float, float, float, float> UtilEx::GetLocalRotation(engine::GameObject* go) {
    engine::Transform* t = transformOf(go);
    return parts(t ? t->localRotation() : engine::Quaternion::identity());
}

void UtilEx::SetAnchoredPos(engine::GameObject* go, float x, float y) {
    SetAnchoredPos(transformOf(go), x, y);
}

void UtilEx::SetAnchoredPos(engine::Transform* transform, float x, float y) {
    if (engine::RectTransform* rect = rectOf(transform)) rect->setAnchoredPosition({x, y});
}

void UtilEx::SetAnchoredPos3D(engine::GameObject* go, float x, float y, float z) {
    SetAnchoredPos3D(transformOf(go), x, y, z);
}

void UtilEx::SetAnchoredPos3D(engine::Transform* transform, float x, float y, float z) {
    if (engine::RectTransform* rect = rectOf(transform)) rect->setAnchoredPosition3D({x, y, z});
}

bool UtilEx::IsNull(const engine::Value& value) {
    return value.isNull();
}

std::string UtilEx::GetTypeStr(const engine::Value& value) {
    // Null has to be ruled out before the object branch, which goes through the object to reach
    // its type.
    if (value.isNull()) return "null";
    if (value.kind() == engine::ValueKind::Object) return value.asObject().type()->qualifiedName();
    return engine::valueKindName(value.kind());
}

// Destroys the one component the lookup returns; an object carrying several of that type needs a
// call for each.
void UtilEx::RemoveComponent(engine::GameObject* go, std::string_view typeName) {
    if (!live(go)) return;
    if (engine::Component* component = go->getComponent(typeName)) {
        engine::Object::destroy(component);
    }
}

void UtilEx::SetText(engine::GameObject* go, std::string_view childPath, std::string_view text) {
    engine::GameObject* target = objectAt(go, childPath);
    if (!target) return;
    // Unlike a path that finds nothing, a target without a label is passed over without a warning.
    if (auto* label = target->getComponent<engine::Text>()) label->setText(std::string(text));
}

void UtilEx::SetActive(engine::GameObject* go, std::string_view childPath, bool active) {
    if (engine::GameObject* target = objectAt(go, childPath)) target->setActive(active);
}

void UtilEx::SetTextAnchor(engine::Text* label, int anchor) {
    UtilsForLua::SetTextAlignment(label, anchor);
}

void UtilEx::CrossFadeAlpha(engine::Graphic* graphic, float alpha, float duration) {
    if (!live(graphic)) return;
    // The graphic passed in fades whatever its kind; the image-or-label test below applies only to
    // the others.
    graphic->crossFadeAlpha(alpha, duration, true);
    // Without children the work ends here, so other graphics on the same object are not faded.
    if (graphic->transform()->childCount() == 0) return;
    utility::ForEachActive(graphic->gameObject(), [&](engine::GameObject* go) {
        for (engine::Graphic* each : go->getComponents<engine::Graphic>()) {
            bool imageOrLabel =
                dynamic_cast<engine::Image*>(each) || dynamic_cast<engine::Text*>(each);
            // The walk also reaches the starting object, hence the comparison: its graphic already
            // has a fade running and must not get a second one.
            if (imageOrLabel && each != graphic) each->crossFadeAlpha(alpha, duration, true);
        }
    });
}

engine::TweenHandle UtilEx::DoShakeRotation(engine::Transform* transform, float, float, float,
                                            float, int loops, float range) {
    // A missing transform gives a default handle, so callers receive a handle in either case.
    if (!live(transform)) return {};
    return engine::Tweens::shakeRotation(transform, 1, {0, 0, range}, 10, 90).setLoops(loops);
}

// Only the inverse rotation is applied, so moving the camera without turning it leaves the result
// unchanged. A missing camera gives a default vector.
engine::Vector3 UtilEx::WorldToCamera(engine::Camera* camera, float x, float y, float z) {
    if (!live(camera)) return {};
    return camera->projection().inverseRotation * engine::Vector3{x, y, z};
}

void UtilEx::DrawLine(engine::Vector3 start, engine::Vector3 end) {
    engine::DebugDraw::line(start.x, start.y, start.z, end.x, end.y, end.z);
}

// The operand is widened before subtracting so that a time still ahead goes negative and is cut to
// 0. With now at 1000 and earlierTime at 1030 the difference is -30 and the result 0; in unsigned
// 32 bits it would wrap to 4294967266.
std::uint32_t UtilEx::GetPassesSeconds(std::uint32_t earlierTime) {
    return positivePart(serverNow() - static_cast<std::int64_t>(earlierTime));
}

// The mirror of GetPassesSeconds: with now at 1000, a laterTime of 1030 gives 30 and one of 990
// gives 0.
std::uint32_t UtilEx::GetWaitingSeconds(std::uint32_t laterTime) {
    return positivePart(static_cast<std::int64_t>(laterTime) - serverNow());
}

// A time equal to now counts as reached, in step with GetWaitingSeconds, which gives 0 at that
// same moment.
bool UtilEx::IsReachThisTime(std::uint32_t time) {
    return serverNow() >= static_cast<std::int64_t>(time);
}

void UtilEx::reportResourceInfo(std::string_view name) {
    engine::Log::info("生成玩家的本地资源报告:" + std::string(name));
    std::string address(UrlManager::GetRealResourcesRootPath(name, false).rsUrl);
    // The file lists are searched by the name without leading slashes, while the address above is
    // resolved from the name as given.
    std::string relative(UrlManager::trimLeadingSlashes(name));
    std::string report = "资源路径:" + address;
    appendVersion(report, " 内部:", FileVersionManager::allFilesInlayDic, relative);
    appendVersion(report, " 本地:", FileVersionManager::allFilesDic, relative);
    appendVersion(report, " 远程:", FileVersionManager::modelUpdateListDic, relative);
    // Only an address with this folder in it, and something before it, is treated as local
    // storage; for others the report ends with the versions and no digest is tried.
    std::size_t local = address.find("files/MMOResources/Android");
    if (local != std::string::npos && local > 0) {
        std::string path = address;
        for (auto at = path.find("file://"); at != std::string::npos; at = path.find("file://")) {
            path.erase(at, 7);
        }
        std::error_code error;
        // The overload with an error code does not throw on a failed lookup; it returns false, and
        // the file is reported as absent. The digest is computed only for an existing regular
        // file.
        if (std::filesystem::is_regular_file(path, error)) {
            report += " MD5:" + utility::Md5Sum(path);
        } else {
            report += " 本地不存在文件";
        }
    }
    engine::Log::error(report);
}

void UtilEx::SetApplicationBrightnessTo(float brightness) {
    char value[32];
    std::snprintf(value, sizeof value, "%g", brightness);
    engine::Log::info(std::string("设置屏幕亮度:") + value);
    engine::JavaObject activity = engine::JavaBridge::currentActivity();
    // Without a current activity there is no window to change, so the call ends after logging the
    // value.
    if (activity.isNull()) return;
    engine::Log::contained(
        [&] {
            // Android expects window changes on the UI thread, so the work is posted there. It may
            // run after this function has returned, which is why activity and brightness are
            // captured by value.
            activity.call("runOnUiThread", {engine::JavaRunnable([activity, brightness] {
                              engine::JavaObject window = activity.callObject("getWindow");
                              engine::JavaObject attributes = window.callObject("getAttributes");
                              attributes.setField("screenBrightness", brightness);
                              // Changing the field alone alters only the attributes object;
                              // handing it back to the window is what applies the brightness.
                              window.call("setAttributes", {attributes.ref()});
                          })});
        },
        [] { return "SetApplicationBrightnessTo"; });
}

// Encodes the bytes of the text as they are, with no character conversion: "Hi" becomes "SGk=".
std::string UtilEx::EncodeString(std::string_view text) {
    if (text.empty()) return std::string(text);
    return engine::Base64::encode(engine::asBytes(text));
}

std::string UtilEx::DecodeString(std::string_view text) {
    if (text.empty()) return std::string(text);
    auto bytes = engine::Base64::decode(text);
    // The input comes back unchanged on failure, so the result alone does not tell a caller
    // whether decoding took place; only the warning does.
    if (!bytes) {
        engine::Log::warning("the text is not Base64, UtilEx::DecodeString");
        return std::string(text);
    }
    return std::string(bytes->begin(), bytes->end());
}

std::string UtilEx::StrEncrypt(std::string_view text, std::string_view key) {
    // Checked before the key, so empty text gives an empty result even when no key is set, instead
    // of throwing.
    if (text.empty()) return {};
    std::u16string keyUnits = engine::Utf8::toUtf16(key.empty() ? StringUtil::RandomSeed() : key);
    // An empty key cannot be allowed past this point: the loop takes the position modulo the key
    // length, and a remainder by zero is undefined.
    if (keyUnits.empty()) {
        throw std::logic_error("the text scrambler key is not set (launch setting \"" +
                               std::string(StringUtil::RandomSeedSetting) + "\")");
    }
    std::u16string units = engine::Utf8::toUtf16(text);
    std::string hex;
    // Four digits per 16-bit unit. A character outside the basic plane takes two units and so
    // eight digits.
    hex.reserve(units.size() * 4);
    for (std::size_t i = 0; i < units.size(); ++i) {
        char group[5];
        // The key repeats when shorter than the text. With text "AB" and key "1", 0x41 ^ 0x31 is
        // 0x70 and 0x42 ^ 0x31 is 0x73, giving "00700073". The zero padding keeps groups at a
        // fixed width, so the digits can be split again without separators.
        std::snprintf(group, sizeof group, "%04X",
                      static_cast<unsigned>(units[i] ^ keyUnits[i % keyUnits.size()]));
        hex += group;
    }
    return hex;
}

// Takes no key, unlike StrEncrypt; the digits alone go to StringUtil.
std::string UtilEx::StrDecrypt(std::string_view hex) {
    return StringUtil::StrDecrypt(hex);
}
