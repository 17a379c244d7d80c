#pragma once

#include <optional>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "net/ServerInfo.h"
#include "ui/UIEventListener.h"

namespace engine {
class GameObject;
class Image;
class Text;
class Toggle;
}  // namespace engine

// One server row of the server list.
class ServerListCell : public engine::Component {
  public:
    // Stores the server; shows it once the row has found its children.
    void SetData(const ServerInfo& info);
    const ServerInfo& GetInfo() const { return serverInfo; }
    void SetInfo();
    void OnClick(const UIEventListener::Arguments&);

    engine::Ref<engine::Image> imgState;
    engine::Ref<engine::Text> lblServerName, charInfoTxt;
    engine::Ref<engine::GameObject> newFlag, startTip;
    engine::Ref<engine::Toggle> toggle;
    ServerInfo serverInfo;
    bool isInit = false;

  protected:
    void Awake() override;

  private:
    bool hasData = false;
};
