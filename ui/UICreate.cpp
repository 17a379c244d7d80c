#include "ui/UICreate.h"

#include "core/QOR_Direction2D.h"
#include "data/MyUISettings.h"
#include "engine/assets/Bundle.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "resources/SpriteManager.h"
#include "ui/NumberSprite.h"
#include "ui/SimpleBg.h"

namespace {

bool holds(const UICreate::Atlas& atlas, const std::string& name) {
    return atlas && SpriteManager::find(atlas, name).has_value();
}

}  // namespace

engine::GameObject* UICreate::createSceneObject(engine::GameObject* p, float x, float y, float z) {
    auto* go = engine::GameObject::create("gameObject");
    if (p) {
        go->setLayer(p->layer());
        go->transform()->setParent(p->transform(), false);
    }
    go->transform()->setLocalRotation(engine::Quaternion::identity());
    go->transform()->setLocalScale({1, 1, 1});
    go->transform()->setLocalPosition({x, y, z});
    return go;
}

engine::Text* UICreate::createLabel(engine::GameObject* p, const std::string& lab, float x, float y,
                                    float, float, int) {
    auto* label = create<engine::Text>(p, x, y, 0);
    label->setFont(MyUISettings::HeitiFont());
    label->setText(lab);
    label->setColor(engine::Color::white());
    return label;
}

engine::TextMesh* UICreate::createSceneLabel(engine::GameObject* p, const std::string& lab, float x,
                                             float y, float, float, int fontSize) {
    auto* label = create<engine::TextMesh>(p, x, y, 0);
    if (MyUISettings::HeitiFont()) label->font = MyUISettings::HeitiFont();
    label->text = lab;
    label->color = engine::Color::white();
    label->fontSize = fontSize;
    label->transform()->setLocalScale({0.1f, 0.1f, 0.1f});
    return label;
}

NumberSprite* UICreate::createNumberSprite(engine::GameObject* go, float x, float y) {
    NumberSprite* row = QOR_PoolManager::getFromPool<NumberSprite>("default");
    if (row)
        QOR_PoolManager::removeOne<NumberSprite>(row, "default");
    else
        row = create<NumberSprite>(go, x, y, 0);
    row->gameObject()->setActive(true);
    return row;
}

void UICreate::reparent(engine::GameObject& go, engine::GameObject* parent) {
    go.transform()->setParent(parent ? parent->transform() : nullptr, true);
    go.setActive(true);
}

engine::Text* UICreate::createPoolLabel(engine::GameObject* go, const std::string& poolName) {
    engine::Text* label = QOR_PoolManager::getFromPool<engine::Text>(poolName);
    if (!label) return createLabel(go, "label", 0, 0, 0, 0, 0);
    QOR_PoolManager::removeOne<engine::Text>(label, poolName);
    reparent(*label->gameObject(), go);
    return label;
}

engine::SpriteRenderer* UICreate::createPoolSprite(engine::GameObject* go,
                                                   const std::string& spriteName,
                                                   const Atlas& atlas,
                                                   const std::string& poolName) {
    auto* sprite = QOR_PoolManager::getFromPool<engine::SpriteRenderer>(poolName);
    if (!sprite) return createSceneSprite(go, spriteName, 0, 0, atlas);
    QOR_PoolManager::removeOne<engine::SpriteRenderer>(sprite, poolName);
    if (atlas) {
        sprite->setSprite(findSprite(spriteName, atlas, false));
        sprite->gameObject()->setName(spriteName);
    }
    reparent(*sprite->gameObject(), go);
    return sprite;
}

std::optional<engine::Sprite> UICreate::findSprite(const std::string& spriteName,
                                                   const Atlas& atlas, bool withIcons) {
    Atlas from = atlas;
    if (!from) {
        for (const Atlas& shared : {MyUISettings::newcommon(), MyUISettings::number(),
                                    withIcons ? MyUISettings::newicon() : Atlas{}}) {
            if (holds(shared, spriteName)) {
                from = shared;
                break;
            }
        }
    }
    if (!from) {
        engine::Log::error("不存在图标:" + spriteName);
        return std::nullopt;
    }
    auto sprite = SpriteManager::find(from, spriteName);
    if (!sprite) engine::Log::error(from->name() + "中不存在图标：" + spriteName);
    return sprite;
}

engine::SpriteRenderer* UICreate::createSceneSprite(engine::GameObject* p,
                                                    const std::string& spriteName, float x, float y,
                                                    const Atlas& atlas) {
    auto* sprite = create<engine::SpriteRenderer>(p, x, y, 0);
    sprite->gameObject()->setName(spriteName);
    sprite->setSprite(findSprite(spriteName, atlas, true));
    return sprite;
}

SimpleBg* UICreate::createSimpleBg(engine::GameObject* p, const std::string& url, float x, float y,
                                   int w, int h, float z) {
    auto* go = engine::GameObject::create("bg");
    if (p) {
        go->setLayer(p->layer());
        go->transform()->setParent(p->transform(), false);
    }
    auto* bg = go->addComponent<SimpleBg>();
    bg->setSize(w, h);
    bg->setUrl(url);
    bg->setLocation(x, y, z);
    return bg;
}

engine::Image* UICreate::createUISprite(engine::GameObject* p, const std::string& spriteName,
                                        float x, float y, UIEventListener::VoidDelegate onClick,
                                        const Atlas& atlas) {
    auto* image = create<engine::Image>(p, x, y, 0);
    image->gameObject()->setName(spriteName);
    auto sprite = findSprite(spriteName, atlas, false);
    if (sprite &&
        (sprite->borderLeft || sprite->borderBottom || sprite->borderRight || sprite->borderTop))
        image->setType(engine::ImageType::Sliced);
    image->setSprite(std::move(sprite));
    if (onClick) UIEventListener::Get(image->gameObject())->onClick = std::move(onClick);
    return image;
}

void UICreate::hide(engine::GameObject& go, int hideType) {
    engine::Transform* tf = go.transform();
    switch (hideType) {
        case kHideInactive:
            go.setActive(false);
            tf->setParent(nullptr, true);
            return;
        case kHideFarUnparented:
            tf->setParent(nullptr, true);
            tf->setLocalPosition(QOR_Direction2D::HIDE_POS);
            return;
        case kHideFar:
            tf->setLocalPosition(QOR_Direction2D::HIDE_POS);
            return;
        default:
            return;
    }
}
