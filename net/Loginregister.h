#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

// The login panel of the login scene: opens the development login or the channel SDK's login.
class Loginregister : public engine::Component {
  public:
    // The login component, made once on the scene object "Panel" (or a new one), remembering the
    // start panel; then the login opens.
    static Loginregister* CreateLoginPanel(engine::Component* startPanel);
    static inline engine::Ref<Loginregister> instance;

    // Hides the start panel's object after a successful SDK login, shows it after a failed one.
    void CloseStartPanel();
    void ReOpenStartPanel();

    engine::Ref<engine::Component> startPanel;
    int openCount = 0;
};
