#pragma once

#include <vector>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

// The bolt of a chain lightning: every line renderer of the model runs from the start pivot to
// the end pivot, the scrolling ones move their texture along and the tiling ones repeat it once
// per `normallen` of length. Updated once per fixed step. Main thread only.
class LinerController : public engine::Component {
  public:
    LinerController() = default;
    LinerController(const LinerController&) = default;

    void readFields(const engine::ComponentFields& fields) override;
    void remapReferences(const engine::CopyMap& copies) override;

    engine::Transform* startPivot() const { return _startPivot.get(); }
    void startPivot(engine::Transform* node);
    engine::Transform* endPivot() const { return _endPivot.get(); }
    void endPivot(engine::Transform* node);
    bool collected() const { return collected_; }

    std::vector<engine::Ref<engine::LineRenderer>> lineRenderers;
    std::vector<engine::Ref<engine::LineRenderer>> aniRenderers;
    std::vector<engine::Ref<engine::LineRenderer>> scaleRenderers;
    float normallen = 5;
    float speed = 10;
    engine::Vector3 offset;
    engine::Vector2 tiling{1, 1};
    engine::Vector2 moveoffset;

  protected:
    void Start() override;

  private:
    void FixedUpdate() override;
    // Point `index` of every line renderer at the node's world position plus the offset.
    void placeEnd(std::size_t index, const engine::Transform* node);

    engine::Ref<engine::Transform> _startPivot;
    engine::Ref<engine::Transform> _endPivot;
    bool collected_ = false;
};
