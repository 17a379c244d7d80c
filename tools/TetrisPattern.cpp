/*
 * Gathers an item's cell images once and then switches them on and off by a pattern; the caller
 * keeps the list between the two calls.
 */
#include "tools/TetrisPattern.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

std::vector<engine::Ref<engine::Image>> TetrisPattern::cellsOf(engine::GameObject* item) {
    std::vector<engine::Ref<engine::Image>> cells;
    engine::Transform* list = item ? item->transform()->find("List") : nullptr;
    if (!list) return cells;
    for (std::size_t i = 0; i < list->childCount(); ++i) {
        // A child without an image is skipped, and the images after it move up one pattern
        // position.
        if (auto* image = list->child(i)->gameObject()->getComponent<engine::Image>()) {
            cells.emplace_back(image);
        }
    }
    return cells;
}

void TetrisPattern::show(const std::vector<engine::Ref<engine::Image>>& cells,
                         const std::vector<int>& pattern,
                         const std::optional<engine::Sprite>& sprite) {
    for (std::size_t k = 0; k < cells.size(); ++k) {
        engine::Image* cell = cells[k].get();
        if (!cell) continue;
        // Cells beyond the end of a short pattern are hidden.
        cell->gameObject()->setActive(k < pattern.size() && pattern[k] == 1);
        if (sprite) cell->setSprite(sprite);
    }
}
