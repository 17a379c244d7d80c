#pragma once

#include <optional>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/ui/Image.h"

// An image that cycles through a list of sprites (animated emoji), one every `duration` seconds.
class UIAniImag : public engine::Image {
  public:
    using SpriteList = std::vector<std::optional<engine::Sprite>>;

    const SpriteList& spriteList() const { return _spriteList; }
    // Shows the first frame when there is one; an empty list keeps what the image shows.
    void spriteList(SpriteList list);
    float duration() const { return _duration; }
    void duration(float seconds) { _duration = seconds; }
    void SetEmoj(SpriteList list, float seconds);
    // No frames and no sprite.
    void Release();

    int currentFrame() const { return curInx; }

  protected:
    void Update() override;

  private:
    float _duration = 0;
    SpriteList _spriteList;
    int curInx = -1;
    float tmpTime = 0;
};
