/*
 * Each text gets a parent, a rotation and a starting scale, then one of five builders sets its
 * start position and hands timed steps to QOR_TweenUtil. beginTween records the text in proList
 * with its end time, and onMove, on the "default" frame timer while that list has entries, ends
 * the expired ones. Steps run on game time but lifetimes on real time, so where a text is cut off
 * depends on both clocks. Ending a live text means both dropping its steps and returning its
 * pieces through finish.
 */
#include "ui/QOR_TextTweenEffect.h"

#include <optional>

#include "core/QOR_ContainerUtil.h"
#include "core/QOR_Direction2D.h"
#include "core/QOR_FrameTimerManager.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "ui/NumberSprite.h"
#include "ui/QOR_TweenUtil.h"
#include "ui/UICreate.h"

namespace {

using engine::Vector3;

float realTime() {
    return static_cast<float>(engine::Time::realtimeSinceStartup());
}

Vector3 uniform(float s) {
    return {s, s, s};
}

// The delay counts from the creation of the object's tween record, not from the end of the
// previous step, so the builders choose delays that leave room for earlier steps.
void move(engine::Component* text, float time, float delay, Vector3 to) {
    QOR_TweenUtil::addTween(text->gameObject(), time, delay, to, std::nullopt, std::nullopt,
                            std::nullopt);
}

void scale(engine::Component* text, float time, float delay, float to) {
    QOR_TweenUtil::addTween(text->gameObject(), time, delay, std::nullopt, std::nullopt,
                            uniform(to), std::nullopt);
}

void place(engine::Component* text, Vector3 at) {
    text->transform()->setLocalPosition(at);
}

}  // namespace

QOR_TextTweenEffect::QOR_TextTweenEffect() : random_(std::random_device{}()) {}

// Adding and removing the task both take their handler from here, so they name the same object and
// method.
QOR_FrameTimeItem::OnTick0 QOR_TextTweenEffect::task() {
    return QOR_FrameTimeItem::OnTick0::bind(this, &QOR_TextTweenEffect::onMove);
}

float QOR_TextTweenEffect::height() {
    return std::uniform_real_distribution<float>(-2.6f, -1.6f)(random_);
}

void QOR_TextTweenEffect::beginTween(engine::Vector2 point, engine::Component* numImg,
                                     Vector3 offset, int effectType) {
    if (!numImg) return;
    ++s_id;
    engine::Transform* tf = numImg->transform();
    engine::GameObject* container = QOR_ContainerUtil::getConainer("Thing");
    tf->setParent(container ? container->transform() : nullptr, true);
    tf->setRotation(QOR_Direction2D::TITLE_RATATION);
    // Style 1 begins enlarged because its first step shrinks the text from 1.5 to 1.
    tf->setLocalScale(uniform(effectType == 1 ? 1.5f : 1.0f));
    // A style outside 1 to 5 adds no steps and keeps lifetime 0, so the next onMove ends the text.
    float lifetime = 0;
    switch (effectType) {
        case 1:
            lifetime = buildEffectType1(numImg, point, offset);
            break;
        case 2:
            lifetime = buildEffectType2(numImg, point, offset);
            break;
        case 3:
            lifetime = buildEffectType3(numImg, point, offset);
            break;
        case 4:
            lifetime = buildEffectType4(numImg, point);
            break;
        case 5:
            lifetime = buildEffectType5(numImg, point);
            break;
        default:
            break;
    }
    // This test must come before addTextStruct: the first text finds the list empty and adds the
    // task, later ones find an entry and add no second one.
    if (proList.empty()) QOR_FrameTimerManager::getInstance("default")->add("onMove", 1, 0, task());
    addTextStruct(s_id, lifetime, numImg);
    lastTime = realTime() * 1000;
}

// The height is drawn once so that both steps share it. At normal game speed the fading step would
// last from 0.6 to 1.5 s, but the lifetime ends it at (1.25 - 0.6) / 0.9 = 72 %, with alpha near
// 0.28.
float QOR_TextTweenEffect::buildEffectType1(engine::Component* text, engine::Vector2 p, Vector3 o) {
    const float r = height();
    place(text, {p.x, r, p.y});
    QOR_TweenUtil::addTween(text->gameObject(), 0.3f, 0.05f, Vector3{p.x + o.x, r + o.y, p.y + o.z},
                            std::nullopt, uniform(1), std::nullopt);
    QOR_TweenUtil::addTween(text->gameObject(), 0.9f, 0.6f,
                            Vector3{p.x + o.x, r - 0.9f + o.y, p.y + o.z}, std::nullopt,
                            std::nullopt, true);
    return 1.25f;
}

// Of the offset only y is used. The two scale steps run from 0.2 to 0.3 s and from 0.35 to 0.45 s,
// during the move; they do not disturb it because a step writes only the properties it has targets
// for.
float QOR_TextTweenEffect::buildEffectType2(engine::Component* text, engine::Vector2 p, Vector3 o) {
    place(text, {p.x, -2.2f, p.y});
    scale(text, 0.1f, 0.2f, 1.5f);
    scale(text, 0.1f, 0.35f, 1);
    move(text, 0.6f, 0, {p.x, o.y - 3.2f, p.y});
    return 0.7f;
}

// The jump to 2.5 and back to 1.2 is over at 0.3 s, when the flight starts. That ends at 0.6 s and
// the text rests until 1 s.
float QOR_TextTweenEffect::buildEffectType3(engine::Component* text, engine::Vector2 p, Vector3 o) {
    const float r = height();
    place(text, {p.x, r, p.y});
    scale(text, 0.1f, 0, 2.5f);
    scale(text, 0.2f, 0.1f, 1.2f);
    QOR_TweenUtil::addTween(text->gameObject(), 0.3f, 0.3f, Vector3{p.x + o.x, r + o.y, p.y + o.z},
                            std::nullopt, uniform(1.2f), std::nullopt);
    return 1.0f;
}

// The lifetime cuts the move short: at 1.3 s it has run (1.3 - 0.2) / 1.5 = 73 %, about 1.6 of the
// 2.2 units.
float QOR_TextTweenEffect::buildEffectType4(engine::Component* text, engine::Vector2 p) {
    place(text, {p.x, -2.2f, p.y});
    scale(text, 0.05f, 0, 1.8f);
    scale(text, 0.05f, 0.05f, 1);
    move(text, 1.5f, 0.2f, {p.x + 2.2f, -2.2f, p.y});
    return 1.3f;
}

float QOR_TextTweenEffect::buildEffectType5(engine::Component* text, engine::Vector2 p) {
    place(text, {p.x, -2.2f, p.y});
    QOR_TweenUtil::addTween(text->gameObject(), 1.5f, 0.1f, Vector3{p.x, -4, p.y}, std::nullopt,
                            std::nullopt, true);
    return 1.2f;
}

void QOR_TextTweenEffect::addTextStruct(std::int64_t tId, float tFrameCount,
                                        engine::Component* tEffect) {
    // tFrameCount is in seconds, since it is added directly to the real time.
    proList.push_back({true, tId, realTime() + tFrameCount, tEffect});
}

void QOR_TextTweenEffect::finish(engine::Component* text) {
    if (auto* row = dynamic_cast<NumberSprite*>(text)) {
        engine::Transform* tf = row->transform();
        for (std::size_t i = 0; i < tf->childCount(); ++i) {
            // Fading steps leave the digits partly transparent, so they are reset before going
            // back for reuse. The single sprite below needs no reset, as fading touches only
            // children.
            if (auto* sprite = tf->child(i)->gameObject()->getComponent<engine::SpriteRenderer>())
                sprite->setColor(engine::Color::white());
        }
        row->dispose();
        UICreate::destroyByType(row, UICreate::kHideFar, "default");
    } else if (auto* sprite = dynamic_cast<engine::SpriteRenderer*>(text)) {
        UICreate::destroyByType(sprite, UICreate::kHideFar, "default");
    }
}

void QOR_TextTweenEffect::onMove() {
    const float now = realTime();
    // Running backwards lets an entry be erased without shifting those still to be visited.
    for (std::size_t i = proList.size(); i-- > 0;) {
        engine::Component* text = proList[i].numberEff.get();
        if (text && proList[i].endTime > now) {
            text->transform()->setRotation(QOR_Direction2D::TITLE_RATATION);
            continue;
        }
        if (text) {
            // A leftover record would go on moving the pooled object, and steps added on its reuse
            // would count from the old start time.
            QOR_TweenUtil::stop(text->gameObject());
            finish(text);
        }
        proList.erase(proList.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (proList.empty()) QOR_FrameTimerManager::getInstance("default")->remove(task());
}

void QOR_TextTweenEffect::destroy() {
    QOR_FrameTimerManager::getInstance("default")->remove(task());
    while (!proList.empty()) {
        // A text whose component is already gone has nothing to return and is only dropped from
        // the list.
        if (engine::Component* text = proList.back().numberEff.get()) {
            finish(text);
            QOR_TweenUtil::stop(text->gameObject());
        }
        proList.pop_back();
    }
}
