#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/codec/OrderedMap.h"
#include "engine/core/Bytes.h"
#include "engine/core/Vector2.h"

namespace engine {
class GameObject;
class RectTransform;
class Transform;
}  // namespace engine

// Scene-graph helpers, file digests and UI rectangle sizes.
class utility {
  public:
    // Names from the root down to the object, joined with a backslash; "" for no object.
    static std::string GetHierarchy(engine::GameObject* obj);
    // The first descendant whose object has that name, depth-first (the parent not tested).
    static engine::Transform* FindAllChildByName(engine::Transform* parent,
                                                 std::string_view findname);
    // The object, then its descendants that are active in the hierarchy, depth-first.
    static void ForEachActive(engine::GameObject* go,
                              const std::function<void(engine::GameObject*)>& visit);
    // The drawing layer of the object and all its descendants.
    static void SetLayer(engine::GameObject* go, int layer);
    // MD5 of the whole file as 32 upper-case hexadecimal digits. Throws std::runtime_error when
    // the file is missing or cannot be read.
    static std::string Md5Sum(const std::string& fullpath);
    // Gives the rectangle the new size around its pivot, whatever its anchors.
    static void SetRectTransformSize(engine::RectTransform* trans, engine::Vector2 newSize);

    // Entry name to data, in pack order; a name met again keeps its place and takes the later
    // data.
    using CustomPack = engine::OrderedMap<std::string, engine::Bytes>;
    // The entries of a custom pack (a zlib stream of a count and named, length-prefixed
    // entries). Throws std::runtime_error on a damaged stream or a payload that does not hold
    // what it claims; nothing is allocated for a count or length past the bytes that are there.
    static CustomPack uncompressCustomPack(engine::ByteView bytes);
    // The writer of the same format (sample and test packs).
    static engine::Bytes compressCustomPack(const CustomPack& entries);
};
