#pragma once

#include <memory>
#include <string>

#include "engine/reflect/Value.h"
#include "engine/scene/Component.h"
#include "interp/runtime/HostObject.h"

class ICLRType;
class IMethod;
class MethodParamList;
namespace engine {
class GameObject;
}

// Lets a class of the hot-fix assembly act as a component of the object it sits on: the scene
// names the class, the host makes one object of it when it starts and forwards the frame and
// three callback entries to it. Needs the hot-fix assembly loaded before it starts.
class HotfixComponentHost : public engine::Component {
  public:
    void readFields(const engine::ComponentFields& fields) override;
    void Start() override;
    void Update() override;

    void VoidCallBack();
    void OneParamCallBack(const engine::Value& param);
    // param, when a text, names the method that takes the scene object.
    void ScriptCallBack(engine::GameObject* wnd, const engine::Value& param);

    // Full name of the interpreted class; set by the scene.
    std::string m_BehaviourName;

  private:
    void InitStriptContex();
    void callBack(const std::string& name, const MethodParamList& params,
                  std::span<const HostObject> args);
    // Every entry logs the hot-fix context's dump when it fails and raises the failure again.
    template <typename F>
    void guarded(F&& call);

    ICLRType* m_wantType = nullptr;
    HostObject m_scriptInstance;
    std::shared_ptr<IMethod> m_Start;
    std::shared_ptr<IMethod> m_Update;
};
