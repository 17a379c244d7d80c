#pragma once

#include "engine/scene/Component.h"

// The base of items shown by a ComList.
class ComListItem : public engine::Component {
  public:
    virtual void SetData() {}
};
