#pragma once

#include "engine/ui/Graphic.h"

namespace engine {

// A graphic whose clipping by the masks above it can be switched off.
class MaskableGraphic : public Graphic {
  public:
    void readFields(const ComponentFields& fields) override;

    bool maskable() const override { return maskable_; }
    void setMaskable(bool maskable);

  private:
    bool maskable_ = true;
};

}  // namespace engine
