#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

// The object references a template hands to the scripts, filled on the template; a copy's
// references point into the copy.
class ElementList : public engine::Component {
  public:
    void readFields(const engine::ComponentFields& fields) override;
    void remapReferences(const engine::CopyMap& copies) override;

    std::vector<engine::Ref<engine::Object>> elementList;
};
