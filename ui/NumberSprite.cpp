/*
 * Builds a floating number from queued marks and digits. The add and reduce methods just append
 * sprite names and widths to contents; buildNums turns them into a row of pooled sprites and
 * empties the queue, and returnPool hands the sprites back. Entries may be queued before Start,
 * which builds whatever is waiting; buildNums does nothing until then.
 */
#include "ui/NumberSprite.h"

#include "core/QOR_Direction2D.h"
#include "data/MyUISettings.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "resources/StringCache.h"
#include "ui/QOR_TextTweenDefine.h"
#include "ui/UICreate.h"

namespace {

using D = QOR_TextTweenDefine;

constexpr const char* kDigitPool = "num_fly";

}  // namespace

void NumberSprite::Start() {
    location = transform()->localPosition();
    isCreate = true;
    if (!contents.empty()) buildNums();
}

void NumberSprite::addPreType(int s) {
    if (!D::known(s)) return;
    contents.push_back({std::string(D::spritePreType[s]), D::spritePreWidth[s]});
}

void NumberSprite::addActType(int s, int type) {
    if (!D::known(s)) return;
    switch (type) {
        case D::TYPE_CRITICAL:
            if (s == D::OTHER_SOURCE) return;
            contents.push_back({std::string(D::spriteCriType[s]), D::spriteCriWidth[s]});
            return;
        case D::TYPE_DODGE:
            contents.push_back({std::string(D::spriteDogeType[s]), D::spriteDogeWidth[s]});
            return;
        case D::TYPE_JUMP_DODGE:
            contents.push_back({std::string(D::spriteJumpDogeType[s]), D::spriteJumpDogeWidth[s]});
            return;
        default:
            // Any other type queues an empty name of width 0, which takes a sprite but no room.
            contents.push_back({});
            return;
    }
}

void NumberSprite::addAdd(int s) {
    if (!D::known(s)) return;
    contents.push_back({std::string(D::spriteAddType[s]), D::spriteAttWidth[s]});
}

void NumberSprite::reduceRe(int s) {
    if (s != D::OTHER_SOURCE) return;
    contents.push_back({std::string(D::spriteReduceType[0]), D::spriteAttWidth[0]});
}

void NumberSprite::addNum(int s, std::int64_t n) {
    if (!D::known(s)) return;
    // A numWidth of -1 means no override; the fallback here is the same for every source, while
    // reduceNum picks it by source.
    addDigits(D::spriteAddHpType[s], n, numWidth != -1 ? numWidth : D::spriteAttWidth[2]);
}

void NumberSprite::reduceNum(int s, std::int64_t n) {
    if (!D::known(s)) return;
    addDigits(D::spriteAttType[s], n, numWidth != -1 ? numWidth : D::spriteAttWidth[s]);
}

// Skips places until the first digit, then writes zeros too: 305 starts at place 100 and gives 3,
// 0, 5.
void NumberSprite::addDigits(std::string_view prefix, std::int64_t n, std::int32_t width) {
    bool writing = false;
    for (std::int64_t place : NumList) {
        if (!writing && n < place) continue;
        writing = true;
        const auto digit = static_cast<int>(n / place);
        n %= place;
        const std::string& digitText = StringCache::getInstance().getNumStr(digit);
        contents.push_back(
            {StringCache::getInstance().getCacheString(
                 prefix, digitText, StringCache::LINK_STR_Profile, {prefix, digitText}),
             width});
    }
}

void NumberSprite::buildNums() {
    if (!isCreate) return;
    std::int32_t total = 0;
    for (const auto& entry : contents) total += entry.width;
    // Widths 20 and 30 start the row at -25 and centre the sprites at -15 and 10 pixels, or -0.15
    // and 0.1 units.
    std::int32_t x = -(total / 2);
    for (const auto& entry : contents) {
        auto* sprite =
            UICreate::createPoolSprite(gameObject(), entry.str, MyUISettings::number(), kDigitPool);
        const std::int32_t half = entry.width / 2;
        engine::Transform* tf = sprite->transform();
        tf->setLocalPosition({static_cast<float>(x + half) * 0.01f, 0, -2});
        tf->setLocalScale(DEFAULT_NUMSIZE);
        tf->setRotation(QOR_Direction2D::ZERO);
        list.emplace_back(sprite);
        // Advances by twice the rounded half, so a width of 21 moves x by 20.
        x += 2 * half;
    }
    contents.clear();
}

void NumberSprite::returnPool() {
    while (!list.empty()) {
        engine::SpriteRenderer* sprite = list.front().get();
        list.erase(list.begin());
        // A sprite destroyed elsewhere is just dropped from the list.
        if (sprite) UICreate::destroyByType(sprite, UICreate::kHideFar, kDigitPool);
    }
}
