/*
 * Shows a wanted number of items by reusing pooled clones of a hidden template. Init binds
 * container and template, and must come before items are shown, since cloning needs both.
 */
#include "tools/ComList.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Transform.h"

namespace {
const engine::ComponentRegistration<ComList> registration(engine::ComponentModule::MainGame,
                                                          "ComList");
}

ComList* ComList::Init(engine::GameObject* content, engine::GameObject* cellGo) {
    if (!content) return nullptr;
    ComList* list = content->getComponent<ComList>();
    if (!list) list = content->addComponent<ComList>();
    list->m_Content = content;
    list->m_CellGo = cellGo;
    if (cellGo) cellGo->setActive(false);
    return list;
}

std::vector<engine::GameObject*> ComList::showItems(int num) {
    // Items destroyed elsewhere leave empty references, which must go before get() is dereferenced
    // below.
    std::erase_if(m_ItemGoPool, [](const auto& item) { return !item; });
    std::vector<engine::GameObject*> shown;
    const int pooled = static_cast<int>(m_ItemGoPool.size());
    for (int i = 0; i < pooled; ++i) {
        engine::GameObject* item = m_ItemGoPool[static_cast<std::size_t>(i)].get();
        item->setActive(i < num);
        if (i < num) shown.push_back(item);
    }
    engine::GameObject* cell = m_CellGo.get();
    engine::GameObject* content = m_Content.get();
    // With 3 pooled and 5 wanted, two are cloned; with 2 wanted, the third is hidden. Without
    // template or container, fewer than num come back.
    for (int i = pooled; i < num && cell && content; ++i) {
        engine::GameObject* item = engine::GameObject::instantiate(*cell, content->transform());
        item->setActive(true);
        m_ItemGoPool.emplace_back(item);
        shown.push_back(item);
    }
    return shown;
}
