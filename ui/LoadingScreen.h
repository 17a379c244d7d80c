#pragma once

#include <string>
#include <vector>

#include "core/VoidCallback.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

class LoadProgressBar;
class SimpleBg;

namespace engine {
class GameObject;
class Text;
}  // namespace engine

// The full-screen overlay shown while resources update, the main scene is entered and maps
// change: a picture, a tip that changes every 250 ticks and a progress bar. Entering the main
// scene keeps it up for at least MINI_SHOW_TIME while its bar creeps towards 100.
class LoadingScreen : public engine::Component {
  public:
    static constexpr int BEGIN_LOAD = 0;
    static constexpr int ENTER_LOAD = 1;
    static constexpr int CODE_UPDATE = 2;
    static constexpr int LOGIN = 3;
    static constexpr double MINI_SHOW_TIME = 2.0;
    static constexpr const char* kTemplate = "LoadingScreen";

    // Null when the built-in template is missing.
    static LoadingScreen* getInstance();

    void show(int type, int pro, int setPic);
    void hide(VoidCallback ff);
    bool isShow() const { return _isShow; }
    void setPrgress(const std::string& str, int value);
    void changeScene(int oldType, int newType);
    void dispose();

    void checkhide();
    void onFrame();
    void setBg(int v);
    void OnBgloadComplete(const std::string& url);

    int barValue = 0;
    std::string barStr;
    bool isBarVisible = false;
    int index1 = 1;
    int msgIndex = 0;
    int uiPanelDepth = 0;
    double startShowTime = 0;
    int _type = 0;

    LoadingScreen();

  protected:
    void Start() override;

  private:
    void _hide();
    void moveIntoScene();
    engine::GameObject* bar() const;
    static void destroyNamed(const char* name);

    VoidCallback _hideFun;
    bool _isShow = false;
    engine::Ref<SimpleBg> bgs;
    engine::Ref<LoadProgressBar> loadBar;
    engine::Ref<engine::Text> _tipsLabel;
    // The built-in loading tips, shown translated.
    std::vector<std::string> _msgArr;

    static inline engine::Ref<LoadingScreen> instance;
};
