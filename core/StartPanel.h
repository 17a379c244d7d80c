#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

class SimpleBg;

namespace engine {
class Text;
}

// The login scene's start panel: starts the hot-fix code, the manifest and the UI preload,
// shows the version and the channel's regulatory logo, creates the persistent network pump and,
// once UI resources and hot-fix code are ready, opens the login a second later or on a click.
// While active it pumps the frame timers, at most once per rendered frame.
class StartPanel : public engine::Component {
  public:
    static constexpr double kReadyPoll = 0.1;
    static constexpr double kAutoClickDelay = 1.0;

    // The label colour of a "versioncolor" value RRGGBBAA; none when it is not hexadecimal.
    static std::optional<engine::Color> versionColor(std::string_view hex);
    // Text 107415, then packversion.resversion and "(patchconfig)" when set.
    static std::string versionText();

    void init();
    void hotfixScriptStartComplete() { scriptLoaded = true; }
    void OnLoginClick();
    void AutoClickLogin() { OnLoginClick(); }
    void ToLoginPanel();
    void OnShowSdkMenu();
    // The login background on "RawImage" under the grandparent and the logo on "RawImage"
    // under the parent; nothing in the client calls it.
    void loadLogoAndBG();

    engine::Ref<SimpleBg> bg;
    // Set by the scene stub that adds this component.
    engine::Ref<engine::GameObject> btnStart;
    engine::Ref<engine::GameObject> btnMenu;
    engine::Ref<engine::Text> lblVersion;
    engine::Ref<engine::GameObject> dontDestroyObject;
    engine::Ref<engine::GameObject> loginPanel;
    bool scriptLoaded = false;
    bool ready = false;

  protected:
    void Start() override;
    void OnEnable() override;

  private:
    void Update() override;
    void ensureMainCamera();
    engine::Routine loadBanHao();
    void showRegulatoryLogo();
    // The picture under the images folder as the background of the object's "RawImage".
    static void showBackground(engine::GameObject* root, const std::string& picture);
    void createDontDestroyObject();
    // The panel's parent and grandparent objects, or null.
    engine::GameObject* ancestor(int levels) const;
};
