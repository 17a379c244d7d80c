#include "core/utility.h"

#include <stdexcept>

#include "engine/codec/Md5.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"

std::string utility::Md5Sum(const std::string& fullpath) {
    std::optional<std::string> digest = engine::Md5::fileHex(fullpath, true);
    if (!digest) throw std::runtime_error("cannot read file for MD5: " + fullpath);
    return *digest;
}

std::string utility::GetHierarchy(engine::GameObject* obj) {
    if (!obj) return {};
    std::string path = obj->name();
    for (engine::Transform* at = obj->transform()->parent(); at; at = at->parent()) {
        path = at->gameObject()->name() + "\\" + path;
    }
    return path;
}

engine::Transform* utility::FindAllChildByName(engine::Transform* parent,
                                               std::string_view findname) {
    if (!parent) return nullptr;
    for (std::size_t i = 0; i < parent->childCount(); ++i) {
        engine::Transform* child = parent->child(i);
        if (child->gameObject()->name() == findname) return child;
        if (engine::Transform* found = FindAllChildByName(child, findname)) return found;
    }
    return nullptr;
}

void utility::SetLayer(engine::GameObject* go, int layer) {
    if (!go) return;
    go->setLayer(layer);
    engine::Transform* transform = go->transform();
    std::size_t count = transform->childCount();
    for (std::size_t i = 0; i < count; ++i) SetLayer(transform->child(i)->gameObject(), layer);
}

void utility::SetRectTransformSize(engine::RectTransform* trans, engine::Vector2 newSize) {
    if (!trans) return;
    engine::Rect current = trans->rect();
    // The lower-left corner moving by -d*pivot and the upper-right one by d*(1 - pivot) leaves
    // the pivot in place: only the size delta grows by d.
    engine::Vector2 d = newSize - engine::Vector2{current.width, current.height};
    trans->setSizeDelta(trans->sizeDelta() + d);
}
