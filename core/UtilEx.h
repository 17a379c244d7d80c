#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "engine/core/Vector3.h"
#include "engine/motion/TweenHandle.h"
#include "engine/physics/NavMeshHit.h"
#include "engine/reflect/Value.h"

namespace engine {
class Camera;
class GameObject;
class Graphic;
class Text;
class Transform;
}  // namespace engine

// General services for the scripts: transforms set from plain numbers (with an optional snap to
// the navigation mesh), texts and visibility by child path, fades and shakes, time arithmetic
// against the server-corrected clock, a resource report, brightness, Base64 and the text
// scrambler. A missing object, label or graphic is left alone. Main thread only.
class UtilEx {
  public:
    // Filled by the position and scale setters before they apply it.
    static inline engine::Vector3 TEMP_POS;
    // The last navigation-mesh sampling.
    static inline engine::NavMeshHit TEMP_HIT;
    // How far the navigation-mesh snap looks for a walkable point.
    static constexpr float kNavSnapDistance = 2;

    static void SetPos(engine::GameObject* go, float x, float y, float z);
    static void SetLocalPos(engine::GameObject* go, float x, float y, float z);
    static void SetLocalPos(engine::Transform* transform, float x, float y, float z);
    // a's local position := b's.
    static void SetLocalPos(engine::Transform* a, engine::Transform* b);
    // The nearest walkable point within kNavSnapDistance, else (x, y, z).
    static void SetPosNav(engine::GameObject* go, float x, float y, float z);
    static void SetLocalPosNav(engine::GameObject* go, float x, float y, float z);
    static void SetRotation(engine::GameObject* go, float x, float y, float z, float w);
    static void SetLocalRotation(engine::GameObject* go, float x, float y, float z, float w);
    static void SetLocalRotation(engine::Transform* transform, float x, float y, float z, float w);
    // Euler angles in degrees.
    static void SetLocalRotationEuler(engine::GameObject* go, float x, float y, float z);
    static void SetLocalRotationEuler(engine::Transform* transform, float x, float y, float z);
    static void SetLocalScale(engine::GameObject* go, float x, float y, float z);
    static void SetLocalScale(engine::Transform* transform, float x, float y, float z);
    static std::tuple<float, float, float> GetPos(engine::GameObject* go);
    static std::tuple<float, float, float> GetLocalPos(engine::GameObject* go);
    static std::tuple<float, float, float, float> GetRotation(engine::GameObject* go);
    static std::tuple<float, float, float, float> GetLocalRotation(engine::GameObject* go);
    // The object's UI rectangle; an object without one is logged and left alone.
    static void SetAnchoredPos(engine::GameObject* go, float x, float y);
    static void SetAnchoredPos(engine::Transform* transform, float x, float y);
    static void SetAnchoredPos3D(engine::GameObject* go, float x, float y, float z);
    static void SetAnchoredPos3D(engine::Transform* transform, float x, float y, float z);

    static bool IsNull(const engine::Value& value);
    // The registered type's full name for objects, the value's kind otherwise; "null" for none.
    static std::string GetTypeStr(const engine::Value& value);
    static void RemoveComponent(engine::GameObject* go, std::string_view typeName);
    // On the object itself (empty path) or the descendant at the path; a path that finds
    // nothing is logged and changes nothing.
    static void SetText(engine::GameObject* go, std::string_view childPath, std::string_view text);
    static void SetActive(engine::GameObject* go, std::string_view childPath, bool active);
    static void SetTextAnchor(engine::Text* label, int anchor);
    // Over unscaled time; with children, every image and text label on and below the object.
    static void CrossFadeAlpha(engine::Graphic* graphic, float alpha, float duration);
    // A 1 s rotation shake about z of strength `range`, repeated `loops` times; x, y, z and
    // duration are accepted for the scripts' sake and unused.
    static engine::TweenHandle DoShakeRotation(engine::Transform* transform, float x, float y,
                                               float z, float duration, int loops, float range);
    // A direction in camera space; the camera's position is not subtracted.
    static engine::Vector3 WorldToCamera(engine::Camera* camera, float x, float y, float z);
    static void DrawLine(engine::Vector3 start, engine::Vector3 end);

    // Against the server-corrected now, worked out in 64 bits.
    static std::uint32_t GetPassesSeconds(std::uint32_t earlierTime);
    static std::uint32_t GetWaitingSeconds(std::uint32_t laterTime);
    static bool IsReachThisTime(std::uint32_t time);

    // Logs where the resource is read from, its versions in the file lists and, for a copy in
    // local storage, its digest; the report goes out as an error.
    static void reportResourceInfo(std::string_view name);
    static void SetApplicationBrightnessTo(float brightness);

    // Empty text is returned as it is; a text that is not Base64 too, with a warning.
    static std::string EncodeString(std::string_view text);
    static std::string DecodeString(std::string_view text);
    // A repeating XOR over 16-bit units, written as four upper-case hexadecimal digits per unit.
    // An empty key takes the scrambler key setting (StringUtil); nothing of the text is logged.
    static std::string StrEncrypt(std::string_view text, std::string_view key);
    static std::string StrDecrypt(std::string_view hex);
};
