#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

namespace engine {
class Camera;
}

// The logo step of the first scene: initialises the channel SDK, shows the package's logo for
// 2 s when there is one, loads the edition's language early and loads the update scene.
class SDKLogo : public engine::Component {
  public:
    static constexpr const char* LogoFile = "loading/sdk_logo";
    static constexpr double kLogoSeconds = 2.0;

    // The uniform scale of the logo for a screen of that size.
    static double logoScale(int width, int height);

    // "AutoUpdate", or the login scene when the update server is "none".
    static std::string nextScene();

    void ToAutoUpdate();
    // Drops the asset loader's entry of a loaded background; nothing in the client calls it.
    static void loadBgComplete(const std::string& address);

    engine::Ref<engine::GameObject> autoUpdate;
    engine::Ref<engine::Camera> curCamera;

  protected:
    void Start() override;

  private:
    void Update() override;
    void loadNextScene();
    // The logo picture of the package, or false without one.
    bool showLogo();

    engine::RoutineHandle language_;
    bool waitingForLanguage_ = false;
};
