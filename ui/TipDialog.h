#pragma once

#include <any>
#include <optional>
#include <string>

#include "core/VoidCallback.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "ui/UIEventListener.h"

class LoadRequest;

namespace engine {
class GameObject;
class Text;
}  // namespace engine

// The common message box with a text and up to two buttons. At most one is open; opening
// another closes it first. It sits under "UIRoot" with sorting order 99, above every layer.
class TipDialog : public engine::Component {
  public:
    static constexpr const char* kBundle = "ui/panelpref/vexacommontipspanel";
    static constexpr const char* kAsset = "vexacommontipspanel";
    static constexpr const char* kClickSound = "ui_btn_1";
    static constexpr int WIN_UPDATE_RESOURCE = 2;
    static constexpr int WIN_UPDATE_RESOURCE_BG = 1;

    // A null caption (nullopt) hides its button.
    static void Show(const std::string& tip, VoidCallback btnCallBack1, VoidCallback btnCallBack2,
                     std::optional<std::string> btnLbl1, std::optional<std::string> btnLbl2,
                     int btnNum, int t, int pivot = 1, int size_w = 420, int size_h = 250);
    static bool IsOpen();
    static void destory();
    static void OnButtonClick(const UIEventListener::Arguments& list);

    // Kind of the dialog last shown; readers check IsOpen first.
    static inline int type = 0;
    // 1 selects the close style; every click resets it.
    static inline int style = 0;

    engine::Ref<engine::GameObject> btn1, btn2, btnClose;
    VoidCallback btnCallBack1, btnCallBack2;
    std::optional<std::string> btnLabel1, btnLabel2;
    int btnNum = 0;
    std::string dialogTip;
    int pivot = 0;
    engine::Ref<engine::Text> tipLbl;

  protected:
    void Start() override;

  private:
    struct Request;
    static void onTemplateLoaded(LoadRequest& request, const std::any& customParam);
    static void onTemplateFailed(LoadRequest&) {}
    engine::GameObject* child(const char* path, const char* alternative = nullptr) const;
    void setCaption(engine::GameObject* button, const std::string& caption);

    static inline engine::Ref<TipDialog> instance;
};
