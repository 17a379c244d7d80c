/*
 * Stores the flag that decides whether masks apply; changing it through the setter marks the
 * material dirty, while loading does not.
 */
#include "engine/ui/MaskableGraphic.h"

#include "engine/scene/ComponentFields.h"

namespace engine {

void MaskableGraphic::setMaskable(bool maskable) {
    if (maskable == maskable_) return;
    maskable_ = maskable;
    setMaterialDirty();
}

void MaskableGraphic::readFields(const ComponentFields& fields) {
    Graphic::readFields(fields);
    fields.read("maskable", maskable_);
}

}  // namespace engine
