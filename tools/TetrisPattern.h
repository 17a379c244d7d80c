#pragma once

#include <optional>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Image.h"

namespace engine {
class GameObject;
}

// The nine cell pictures of a 3 x 3 pattern: the images of the children of the item's child
// "List", in child order; cell k shows while element k of the pattern list is 1.
class TetrisPattern {
  public:
    static std::vector<engine::Ref<engine::Image>> cellsOf(engine::GameObject* item);
    // The sprite goes on every cell when given.
    static void show(const std::vector<engine::Ref<engine::Image>>& cells,
                     const std::vector<int>& pattern,
                     const std::optional<engine::Sprite>& sprite = std::nullopt);
};
