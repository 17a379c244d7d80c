/*
 * Holds per-child layout overrides that LayoutGroup looks up on the child's object when it gathers
 * and measures its children.
 */
#pragma once

#include <utility>

#include "engine/scene/Component.h"
#include "engine/scene/ComponentFields.h"

namespace engine {

// Sizes a layout group uses for this child instead of its own; negative means unset.
class LayoutElement : public Component {
  public:
    void readFields(const ComponentFields& fields) override {
        // Fields absent from the data keep their defaults.
        fields.read("ignoreLayout", ignoreLayout);
        for (auto [name, field] : {std::pair{"minWidth", &minWidth},
                                   {"minHeight", &minHeight},
                                   {"preferredWidth", &preferredWidth},
                                   {"preferredHeight", &preferredHeight},
                                   {"flexibleWidth", &flexibleWidth},
                                   {"flexibleHeight", &flexibleHeight}}) {
            fields.read(name, *field);
        }
    }
    // LayoutGroup honours this only while the component is active and enabled.
    bool ignoreLayout = false;
    float minWidth = -1;
    float minHeight = -1;
    // Zero is a real size here: LayoutGroup takes any value from 0 up, each axis separately.
    float preferredWidth = -1;
    float preferredHeight = -1;
    float flexibleWidth = -1;
    float flexibleHeight = -1;
};

}  // namespace engine
