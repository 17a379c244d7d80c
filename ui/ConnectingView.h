#pragma once

#include <any>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

class LoadRequest;

namespace engine {
class Text;
}

// The busy overlay with one line of text that blocks input until hidden or until its timer
// runs out. At most one exists; showing it again changes only its text and timer.
class ConnectingView : public engine::Component {
  public:
    static constexpr const char* kBundle = "ui/itempref/connectingview";
    static constexpr const char* kAsset = "connectingview";

    static void Show(const std::string& tip, float autohide);
    static void Hide() { destory(); }
    static bool IsOpen();
    static void destory();

    void SetAutoHide(float timer);
    void AutoDestroy();

    engine::Ref<engine::Text> TipsLbl;
    bool destroyed = false;

    static inline float hideTimer = 0;
    static inline std::string Tips;

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    static void onTemplateLoaded(LoadRequest& request, const std::any& customParam);
    static void onTemplateFailed(LoadRequest&) {}
    void close();

    static inline engine::Ref<ConnectingView> instance;
};
