#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

// The object references a template hands to the scripts.
class ElementList : public engine::Component {
  public:
    std::vector<engine::Ref<engine::Object>> elementList;
};
