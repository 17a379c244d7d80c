#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/reflect/ComponentClass.h"
#include "engine/scene/Object.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

namespace engine {

class ComponentFields;
class CopyMap;
class GameObject;
class Transform;

using OperationHandler = std::function<void(const std::string& text)>;

// Behaviour attached to a game object. The engine calls the lifecycle operations:
// Awake when the object is first active, OnEnable/OnDisable as the component starts and stops
// running, Start before its first Update, Update per frame, FixedUpdate per fixed step,
// LateUpdate after every Update, OnDestroy when it goes, OnApplicationQuit before the end.
class Component : public Object {
  public:
    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled on an object that is active in the hierarchy: it gets Update calls.
    bool isActiveAndEnabled() const { return running_; }

    template <typename T>
    T* getComponent() const;

    // Field values from scene or template data; references resolve to objects of the same data.
    virtual void readFields(const ComponentFields& fields);
    // A fresh copy made by GameObject::instantiate points its references into the copied
    // hierarchy (a button's target graphic, a scroll view's content); others stay as they were.
    virtual void remapReferences(const CopyMap& copies) { (void)copies; }

    // Operations callable by name: messages, delayed and repeated calls.
    void registerOperation(std::string name, OperationHandler handler);
    void registerOperation(std::string name, std::function<void()> handler);
    bool hasOperation(std::string_view name) const;
    // False (and nothing called) when no such operation is registered.
    bool callOperation(std::string_view name, const std::string& text = {});

    // Runs the routine until its first wait; it never resumes once this component is gone.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(const RoutineHandle& handle);
    void stopAllRoutines();

    // Calls the operation after `delay` scaled seconds, then every `interval` seconds when
    // repeating.
    void invoke(std::string_view operation, double delay);
    void invokeRepeating(std::string_view operation, double delay, double interval);
    void cancelInvoke(std::string_view operation);
    void cancelInvoke();
    bool isInvoking(std::string_view operation) const;

  protected:
    Component() = default;
    // Copies for instantiation take the settings, never the engine's bookkeeping.
    Component(const Component& other) : Object(), enabled_(other.enabled_) {}

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}
    // The object's transform has just been given another parent.
    virtual void OnTransformParentChanged(bool worldPositionStays) { (void)worldPositionStays; }

    // Transform is part of its object and never runs in the loop.
    bool runsInLoop_ = true;

  private:
    friend class GameObject;
    friend class MainLoop;
    friend class ObjectBuilder;
    friend class Transform;

    // The per-frame calls a class leaves to these, learned on the first call; the loop then
    // passes the component by. Private, so that no override can call them and be taken for none.
    enum Skips : std::uint8_t { kSkipsUpdate = 1, kSkipsFixedUpdate = 2, kSkipsLateUpdate = 4 };
    virtual void Update() { skipFromNowOn(kSkipsUpdate); }
    virtual void FixedUpdate() { skipFromNowOn(kSkipsFixedUpdate); }
    virtual void LateUpdate() { skipFromNowOn(kSkipsLateUpdate); }
    void skipFromNowOn(Skips call);

    void teardown() override;
    void markDestroying() override;
    // Null when no such operation is registered.
    const OperationHandler* findOperation(std::string_view name) const;
    void runOperation(const OperationHandler& handler, std::string_view name,
                      const std::string& text);
    // Brings Awake/OnEnable/OnDisable in line with the object's state.
    void refreshRunning();
    void safeCall(void (Component::*callback)(), const char* what);

    GameObject* gameObject_ = nullptr;
    ComponentCopier copier_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool running_ = false;
    std::uint8_t skips_ = 0;
    std::size_t liveIndex_ = 0;
    std::vector<std::pair<std::string, OperationHandler>> operations_;
    std::vector<std::shared_ptr<RoutineFrame>> routines_;
};

}  // namespace engine

#include "engine/scene/GameObject.h"

template <typename T>
T* engine::Component::getComponent() const {
    return gameObject_->getComponent<T>();
}
