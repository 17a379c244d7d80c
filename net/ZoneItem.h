/*
 * Holds a zone's data apart from its labels, with a flag for each, so either may come first.
 */
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "net/ZoneInfo.h"

namespace engine {
class Text;
}

// One zone tab of the server list.
class ZoneItem : public engine::Component {
  public:
    void SetData(const ZoneInfo& info);
    void SetInfo();
    const ZoneInfo& zoneInfo() const { return _zoneInfo; }

    engine::Ref<engine::Text> backgroundText, checkmarkText;
    ZoneInfo _zoneInfo;
    bool isInit = false;

  protected:
    void Awake() override;

  private:
    // Keeps Awake from showing a default zone before SetData.
    bool hasData = false;
};
