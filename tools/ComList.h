#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

// A reusable list of items cloned from one template under one container.
class ComList : public engine::Component {
  public:
    // The list component of the container (added when it has none), with the template hidden.
    static ComList* Init(engine::GameObject* content, engine::GameObject* cellGo);

    // num visible items' components of type T, in pool order; more are cloned when needed.
    template <typename T>
    std::vector<T*> ShowList(int num);

    engine::Ref<engine::GameObject> m_Content;
    engine::Ref<engine::GameObject> m_CellGo;
    std::vector<engine::Ref<engine::GameObject>> m_ItemGoPool;

  private:
    // The first num items shown (cloned as needed), the others hidden.
    std::vector<engine::GameObject*> showItems(int num);
};

template <typename T>
std::vector<T*> ComList::ShowList(int num) {
    std::vector<T*> items;
    for (engine::GameObject* item : showItems(num)) {
        if (T* component = item->getComponent<T>()) items.push_back(component);
    }
    return items;
}
