/*
 * Draws health as image fill amounts, either jumping to a new value or rolling to it with a tween.
 * Awake fills the references for one kind of bar by the parent's name, and code that uses the
 * others skips them while they are empty. Monster and player bars share setBar, while the boss bar
 * turns health into fractional layers and reorders its child images in BossHpsame. One tween
 * handle, temp, serves them all, so a new value first stops the running roll.
 */
#include "ui/HpEffects.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/motion/Tweens.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "entities/PlayerData.h"
#include "script/UIInterface.h"

namespace {

const engine::ComponentRegistration<HpEffects> registration(engine::ComponentModule::MainGame,
                                                            "HpEffects");

engine::Image* imageOf(engine::Transform* at) {
    return at ? at->gameObject()->getComponent<engine::Image>() : nullptr;
}

void setFill(const engine::Ref<engine::Image>& image, float amount) {
    if (engine::Image* shown = image.get()) shown->setFillAmount(amount);
}

}  // namespace

// Scales health to layers: 250 of 1000 with 10 layers gives 2.5. A result that is not finite
// becomes 0.
float HpEffects::Layers::left(float v) const {
    if (maxhp <= 0) return 0;
    // Bounded, so that the layer count always fits its integer.
    float x = v / maxhp * bloodnum;
    return std::isfinite(x) ? std::clamp(x, -1e9f, 1e9f) : 0;
}

// Rounds up, so a partly drained layer still counts: 2.5 layers show as 3.
std::int32_t HpEffects::Layers::count(float v) const {
    return static_cast<std::int32_t>(std::ceil(left(v)));
}

// Gives the fill of the top layer, 0.5 for 2.5 layers. A whole number of layers gives 0, not 1.
float HpEffects::Layers::remainder(float v) const {
    float x = left(v);
    return x - std::floor(x);
}

void HpEffects::Awake() {
    engine::Transform* parent = transform()->parent();
    if (!parent) return;
    const std::string& kind = parent->gameObject()->name();
    if (kind == "Monster") {
        monsterobj = parent->gameObject();
        img = imageOf(transform()->find("ReduceHp"));
    } else if (kind == "Player") {
        playerobj = parent->gameObject();
        playerimg = gameObject()->getComponent<engine::Image>();
    } else if (kind == "Boss") {
        bossobj = parent->gameObject();
        // A missing layer or inner image leaves an empty reference, since imageOf accepts null.
        for (std::size_t i = 0; i < kLayers; ++i) {
            engine::Transform* layer = transform()->child(i);
            bosshpimg[i] = imageOf(layer);
            debosshpimg[i] = imageOf(layer ? layer->child(0) : nullptr);
        }
        if (engine::Transform* num = parent->find("Num"))
            bosshpnum = num->gameObject()->getComponent<engine::Text>();
    }
}

void HpEffects::OnEnable() {
    resetLayers();
}

void HpEffects::OnDisable() {
    if (monsterobj) temp.kill(false);
}

void HpEffects::SetHp(float hp, float maxhp, std::int32_t type, std::int64_t roleId) {
    setBar(img.get(), monsterobj.get(), hp, maxhp, type, roleId);
}

void HpEffects::SetPlayerHp(float hp, float maxhp, std::int32_t type, std::int64_t roleId) {
    setBar(playerimg.get(), playerobj.get(), hp, maxhp, type, roleId);
}

void HpEffects::setBar(engine::Image* image, engine::GameObject* root, float hp, float maxhp,
                       std::int32_t type, std::int64_t roleId) {
    // Stopped before any other check, so an older roll cannot overwrite the value set here.
    temp.kill(false);
    if (!image) return;
    // No maximum shows an empty bar rather than a NaN fill.
    float fraction = maxhp > 0 ? hp / maxhp : 0;
    if (type == 0) {
        image->setFillAmount(fraction);
        return;
    }
    if (type != 1) return;
    // The tween outlives this call, so its callbacks hold weak references and check them, in case
    // the image or root is destroyed during the roll.
    engine::Ref<engine::Image> bar(image);
    engine::Ref<engine::GameObject> barRoot(root);
    temp = engine::Tweens::to<float>([bar] { return bar ? bar->fillAmount() : 0.0f; },
                                     [bar](float amount) { setFill(bar, amount); }, fraction,
                                     kRollSeconds, this)
               .onComplete([this, barRoot, hp, roleId] { UpdateTween(barRoot.get(), hp, roleId); });
}

void HpEffects::UpdateTween(engine::GameObject* root, float hp, std::int64_t roleId) {
    temp.kill(false);
    // Compares with the roll's target, not the drawn fill, so only a roll to exactly 0 hides the
    // bar and notifies UIInterface.
    if (hp != 0) return;
    if (root) root->setActive(false);
    UIInterface::instance().AnimalShowState(roleId);
}

bool HpEffects::hasLayers() const {
    // The first layer stands for the whole set; it is found only under a parent named "Boss".
    return static_cast<bool>(bosshpimg[0]);
}

void HpEffects::resetLayers() {
    setFill(img, 1);
    if (!hasLayers()) return;
    for (int i = kLayers - 1; i >= 0; --i) {
        engine::Image* layer = bosshpimg[static_cast<std::size_t>(i)].get();
        if (!layer) continue;
        layer->gameObject()->setActive(true);
        layer->setFillAmount(1);
        setFill(debosshpimg[static_cast<std::size_t>(i)], 1);
        layer->transform()->setSiblingIndex(static_cast<std::size_t>(i));
    }
}

void HpEffects::showCount(std::int32_t layers) {
    if (engine::Text* label = bosshpnum.get()) label->setText("X" + std::to_string(layers));
}

void HpEffects::SetBossHp(float nowhp, float maxhp, float bloodnum, std::int32_t type,
                          std::int64_t roleId) {
    temp.kill(false);
    const Layers layers{maxhp, bloodnum};
    const std::int64_t selected = PlayerData::getInstance().selectedId();
    if (type == 0) {
        resetLayers();
        bossid = selected;
        lasthp = nowhp;
        std::int32_t n = layers.count(lasthp);
        showCount(n);
        // Full health is a whole number of layers, whose remainder would be 0, so a fill of 1 is
        // passed explicitly.
        if (nowhp == maxhp) {
            BossHpsame(n, n, 1, 1);
        } else {
            float f = layers.remainder(lasthp);
            BossHpsame(n, n, f, f);
        }
        return;
    }
    if (type != 1) return;
    // A boss that was not the selected one at the last update starts from full health, so its
    // first roll drains from maxhp down to nowhp.
    if (bossid != selected) {
        resetLayers();
        bossid = selected;
        lasthp = maxhp;
        showCount(layers.count(nowhp));
    }
    // The target's layer and fill are computed once and captured by value; only lasthp changes
    // during the roll.
    const std::int32_t nowbloodnum = layers.count(nowhp);
    const float nowamount = layers.remainder(nowhp);
    // The tween moves lasthp itself, and each update redraws the layers from it. A new roll for
    // the same boss therefore continues from the health last drawn.
    temp = engine::Tweens::to<float>([this] { return lasthp; }, [this](float v) { lasthp = v; },
                                     nowhp, kRollSeconds, this)
               .onUpdate([this, layers, nowbloodnum, nowamount] {
                   UpdateBossTween(layers, nowbloodnum, nowamount);
               })
               .onComplete([this, nowhp, roleId] { UpdateBossDieTween(nowhp, roleId); });
}

void HpEffects::UpdateBossTween(const Layers& layers, std::int32_t nowbloodnum, float nowamount) {
    std::int32_t n = layers.count(lasthp);
    showCount(n);
    BossHpsame(n, nowbloodnum, layers.remainder(lasthp), nowamount);
    if (lasthp == 0) temp.kill(false);
}

void HpEffects::UpdateBossDieTween(float nowhp, std::int64_t roleId) {
    temp.kill(false);
    if (nowhp != 0) return;
    showCount(0);
    resetLayers();
    if (engine::GameObject* bar = bossobj.get()) bar->setActive(false);
    UIInterface::instance().AnimalShowState(roleId);
}

// Puts the layer being drained last among the siblings. With num = 7, k is 2, so layers 4, 3 and 2
// go to the front in turn and the order becomes 2, 3, 4, 0, 1. Child 4 is then layer 1, the top,
// and child 3 is layer 0, the one beneath it.
void HpEffects::BossHpsame(std::int32_t num, std::int32_t nowbloodnum, float amount,
                           float nowamount) {
    if (!hasLayers()) return;
    const std::int32_t k = num % kLayers;
    for (std::int32_t i = kLayers - 1; i >= k; --i) {
        // The remainder takes the sign of num, so a negative layer count makes the loop run below
        // index 0.
        if (i < 0) {
            engine::Log::error("出现小于0的情况" + std::to_string(i));
            continue;
        }
        engine::Image* layer = bosshpimg[static_cast<std::size_t>(i)].get();
        if (!layer) continue;
        layer->transform()->setAsFirstSibling();
        // With fewer than four layers left, the images moved to the front stand for layers already
        // used up and are hidden.
        layer->gameObject()->setActive(num >= 4);
    }
    engine::Transform* bar = transform();
    if (engine::Image* below = imageOf(bar->child(3))) {
        // The layer beneath the top one is still untouched, so it and its inner image are drawn
        // full.
        below->setFillAmount(1);
        if (engine::Image* inner = imageOf(below->transform()->child(0))) {
            inner->gameObject()->setActive(true);
            inner->setFillAmount(1);
        }
    }
    if (engine::Image* top = imageOf(bar->child(4))) {
        if (engine::Image* inner = imageOf(top->transform()->child(0))) {
            // The inner image marks where the roll will end, so it shows only once the roll has
            // reached the target's layer. Rolling from 2.5 to 1.25 layers hides it while num is 3
            // and shows it at 0.25 when num is 2.
            inner->gameObject()->setActive(nowbloodnum == num);
            inner->setFillAmount(nowamount);
        }
        top->setFillAmount(amount);
    }
}
