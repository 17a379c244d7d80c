/*
 * Steps are grouped into one record per object in a static list shared by all callers. addTween
 * appends a step and starts the frame task if needed; onEnterFrame passes the record's age to
 * advance for each step. A record goes once its steps are finished or its object is gone, and the
 * task ends when the list is empty. Steps of one record overlap or follow one another purely by
 * their delays.
 */
#include "ui/QOR_TweenUtil.h"

#include "core/QOR_FrameTimerManager.h"
#include "engine/core/Color.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"

namespace {

float gameTime() {
    return static_cast<float>(engine::Time::time());
}

// Only direct children are changed, not the object's own sprite. The whole colour is overwritten,
// so a child's tint becomes white.
void fadeChildSprites(engine::Transform& tf, float alpha) {
    for (std::size_t i = 0; i < tf.childCount(); ++i) {
        if (auto* sprite = tf.child(i)->gameObject()->getComponent<engine::SpriteRenderer>())
            sprite->setColor({1, 1, 1, alpha});
    }
}

}  // namespace

QOR_FrameTimeItem::OnTick0 QOR_TweenUtil::task() {
    return QOR_FrameTimeItem::OnTick0(&QOR_TweenUtil::onEnterFrame);
}

void QOR_TweenUtil::addTween(engine::GameObject* go, float time, float delay,
                             std::optional<engine::Vector3> targetPos,
                             std::optional<engine::Quaternion> targetRot,
                             std::optional<engine::Vector3> targetScale,
                             std::optional<bool> targetaphla) {
    if (!go || (!targetPos && !targetRot && !targetScale && !targetaphla)) return;
    int index = getTweenStruct(go);
    // An existing record keeps its start time. If it was created at 10 s, a step added at 10.4 s
    // with delay 0.2 and time 0.3 is already (0.4 - 0.2) / 0.3 = 67 % through when first advanced.
    if (index < 0) {
        list.push_back({go, gameTime(), {}});
        index = static_cast<int>(list.size()) - 1;
    }
    QOR_TweenStateStruct step;
    step.time = time;
    step.delay = delay;
    step.targetPos = targetPos;
    step.targetRot = targetRot;
    step.targetScale = targetScale;
    step.targetaphla = targetaphla;
    list[static_cast<std::size_t>(index)].states.push_back(step);
    // The flag keeps the task registered once, however many steps are added.
    if (isRunning) return;
    isRunning = true;
    QOR_FrameTimerManager::getInstance("default")->add("TweenUtil", 1, 0, task());
}

void QOR_TweenUtil::addTransTween(engine::GameObject* go, float time, float delay,
                                  engine::Vector3 targetPos) {
    addTween(go, time, delay, targetPos, std::nullopt, std::nullopt, std::nullopt);
}

int QOR_TweenUtil::getTweenStruct(engine::GameObject* go) {
    // The null test matters because the record of a destroyed object also yields null and would
    // otherwise match.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].go.get() == go && go) return static_cast<int>(i);
    return -1;
}

// The task is left running even if this was the last record; the next onEnterFrame sees the empty
// list and removes it.
void QOR_TweenUtil::stop(engine::GameObject* go) {
    const int index = getTweenStruct(go);
    if (index >= 0) list.erase(list.begin() + index);
}

bool QOR_TweenUtil::advance(engine::GameObject& go, QOR_TweenStateStruct& step, float elapsed) {
    engine::Transform& tf = *go.transform();
    // Testing the end first makes the object land exactly on its targets, even when a long frame
    // skips the whole step.
    if (elapsed > step.delay + step.time) {
        if (step.targetPos) tf.setLocalPosition(*step.targetPos);
        if (step.targetRot) tf.setLocalRotation(*step.targetRot);
        if (step.targetScale) tf.setLocalScale(*step.targetScale);
        return true;
    }
    if (elapsed <= step.delay) return false;
    // Start values are taken when the step begins, not when it is added, so it continues from
    // wherever earlier steps left the object.
    if (!step.setStart) {
        step.startPos = tf.localPosition();
        step.startRot = tf.localRotation();
        step.startScale = tf.localScale();
        step.setStart = true;
    }
    // A step of time 0 never reaches this division, because one of the two tests above has already
    // returned. With delay 0.05 and time 0.3, an age of 0.2 s gives 0.5.
    const float c = (elapsed - step.delay) / step.time;
    if (step.targetPos)
        tf.setLocalPosition(*step.startPos + (*step.targetPos - *step.startPos) * c);
    if (step.targetScale)
        tf.setLocalScale(*step.startScale + (*step.targetScale - *step.startScale) * c);
    if (step.targetaphla) fadeChildSprites(tf, 1 - c);
    return false;
}

void QOR_TweenUtil::onEnterFrame() {
    const float now = gameTime();
    for (std::size_t i = 0; i < list.size();) {
        QOR_TweenStruct& record = list[i];
        engine::GameObject* go = record.go.get();
        // An object destroyed meanwhile takes its steps with it.
        if (go) {
            const float elapsed = now - record.startTime;
            for (std::size_t s = 0; s < record.states.size();) {
                if (advance(*go, record.states[s], elapsed))
                    record.states.erase(record.states.begin() + static_cast<std::ptrdiff_t>(s));
                else
                    ++s;
            }
        }
        // After an erase the next record moves into index i, so i advances only when the record
        // stays. The reference to the record is not used after this.
        if (!go || record.states.empty())
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    if (list.empty()) stopEnterFrame();
}

void QOR_TweenUtil::stopEnterFrame() {
    if (!isRunning) return;
    // Clearing the flag lets the next addTween register the task again.
    isRunning = false;
    QOR_FrameTimerManager::getInstance("default")->remove(task());
}

// Unfinished steps are dropped without reaching their targets.
void QOR_TweenUtil::dispose() {
    stopEnterFrame();
    list.clear();
}
