#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"

// Base of components of which the client wants exactly one: the one in the scene, or one made
// on first use on its own object that survives scene loads. Main thread only.
template <typename T>
class ComponentSingleton : public engine::Component {
  public:
    static T* Instance() {
        if (T* live = instance.get()) return live;
        std::vector<T*> found;
        for (engine::Scene* scene :
             {&engine::SceneManager::activeScene(), &engine::SceneManager::keptScene()}) {
            for (const auto& root : scene->roots()) collect(root.get(), found);
        }
        if (found.size() > 1) engine::Log::error("More than 1!");
        if (!found.empty()) {
            instance = found.front();
            return found.front();
        }
        engine::GameObject* object = engine::GameObject::create(className());
        T* made = object->addComponent<T>();
        instance = made;
        engine::SceneManager::dontDestroyOnLoad(object);
        return made;
    }

  protected:
    ComponentSingleton() = default;

  private:
    // Components of live, active objects, depth-first.
    static void collect(engine::GameObject* object, std::vector<T*>& found) {
        if (object->isDestroying() || !object->activeInHierarchy()) return;
        for (T* component : object->getComponents<T>()) found.push_back(component);
        engine::Transform* transform = object->transform();
        for (std::size_t i = 0; i < transform->childCount(); ++i) {
            collect(transform->child(i)->gameObject(), found);
        }
    }

    static std::string className() {
        int status = 0;
        std::unique_ptr<char, decltype(&std::free)> name(
            abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), &std::free);
        return status == 0 && name ? std::string(name.get()) : std::string(typeid(T).name());
    }

    // Reads as null once the component is destroyed, so the next Instance looks again.
    static inline engine::Ref<T> instance;
};
