#include "ui/UIAniImag.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Time.h"

namespace {

const engine::ComponentRegistration<UIAniImag> registration(engine::ComponentModule::MainGame,
                                                            "UIAniImag");

}  // namespace

void UIAniImag::spriteList(SpriteList list) {
    _spriteList = std::move(list);
    if (_spriteList.empty() || !_spriteList.front()) return;
    curInx = 0;
    setSprite(_spriteList.front());
}

void UIAniImag::SetEmoj(SpriteList list, float seconds) {
    spriteList(std::move(list));
    duration(seconds);
}

void UIAniImag::Release() {
    _spriteList.clear();
    _spriteList.shrink_to_fit();
    setSprite(std::nullopt);
}

void UIAniImag::Update() {
    if (_spriteList.size() < 2) return;
    tmpTime += static_cast<float>(engine::Time::deltaTime());
    if (tmpTime <= _duration) return;
    tmpTime = 0;
    if (++curInx >= static_cast<int>(_spriteList.size())) curInx = 0;
    setSprite(_spriteList[static_cast<std::size_t>(curInx)]);
}
