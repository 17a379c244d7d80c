/*
 * Stretches the line renderers of a bolt between two pivots and animates their materials. Start
 * gathers the renderers; pivots set before that are only stored and take effect at a later fixed
 * step. From then on each fixed step reads both pivots again, so the bolt follows moving entities,
 * and derives the texture's scroll and repeat from the current length.
 */
#include "combat/effects/LinerController.h"

#include <cmath>

#include "engine/scene/ComponentFields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/CopyMap.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace {

const engine::ComponentRegistration<LinerController> registration(engine::ComponentModule::MainGame,
                                                                  "LinerController");

void collectLines(const engine::Transform& node,
                  std::vector<engine::Ref<engine::LineRenderer>>& out) {
    for (engine::LineRenderer* line : node.gameObject()->getComponents<engine::LineRenderer>()) {
        out.emplace_back(line);
    }
    for (std::size_t i = 0; i < node.childCount(); ++i) collectLines(*node.child(i), out);
}

// Null objects are left out, while an object without a line renderer adds an empty reference; the
// loops over these lists therefore test each entry.
std::vector<engine::Ref<engine::LineRenderer>> linesOf(const engine::ComponentFields& fields,
                                                       std::string_view name) {
    std::vector<engine::Ref<engine::LineRenderer>> lines;
    for (const auto& object : fields.objects(name)) {
        if (object) lines.emplace_back(object->getComponent<engine::LineRenderer>());
    }
    return lines;
}

void remapAll(const engine::CopyMap& copies,
              std::vector<engine::Ref<engine::LineRenderer>>& lines) {
    for (auto& line : lines) copies.remap(line);
}

}  // namespace

void LinerController::readFields(const engine::ComponentFields& fields) {
    aniRenderers = linesOf(fields, "aniRenderers");
    scaleRenderers = linesOf(fields, "scaleRenderers");
    fields.read("normallen", normallen);
    fields.read("speed", speed);
    fields.read("offset", offset);
    fields.read("tiling", tiling);
    fields.read("moveoffset", moveoffset);
}

// A copied controller starts with references to the renderers of its source; they have to be
// turned to the copy's own, or it would animate the source model.
void LinerController::remapReferences(const engine::CopyMap& copies) {
    remapAll(copies, lineRenderers);
    remapAll(copies, aniRenderers);
    remapAll(copies, scaleRenderers);
}

void LinerController::Start() {
    // A controller copied from a started one brings a filled list, and without the clearing its
    // lines would be listed twice.
    lineRenderers.clear();
    collectLines(*transform(), lineRenderers);
    collected_ = true;
}

void LinerController::startPivot(engine::Transform* node) {
    _startPivot = node;
    placeEnd(0, node);
}

void LinerController::endPivot(engine::Transform* node) {
    _endPivot = node;
    placeEnd(1, node);
}

void LinerController::placeEnd(std::size_t index, const engine::Transform* node) {
    if (!node || !collected_) return;
    const engine::Vector3 point = node->position() + offset;
    for (const auto& ref : lineRenderers) {
        engine::LineRenderer* line = ref.get();
        if (!line) continue;
        // A line from the model may come without its two points.
        if (line->positionCount() < 2) {
            std::vector<engine::Vector3> points = line->positions();
            points.resize(2);
            line->setPositions(std::move(points));
        }
        line->setPosition(index, point);
    }
}

void LinerController::FixedUpdate() {
    const engine::Transform* from = _startPivot.get();
    const engine::Transform* to = _endPivot.get();
    if (!collected_ || !from || !to) return;
    const float length = engine::Vector3::distance(from->position(), to->position());
    // With a length of 0 the scroll step below becomes 0 times infinity, and the resulting NaN
    // would stay in moveoffset for good.
    if (length == 0) return;
    const auto step = static_cast<float>(engine::Time::fixedDeltaTime());
    // The length cancels out, leaving step * speed / normallen. With a step of 0.02 s, speed 10
    // and normallen 5 the offset grows by 0.04, one whole repeat in 25 steps, however long the
    // bolt is.
    moveoffset.x += step * (length / normallen) * (1 / (length / speed));
    // Dropping whole repeats keeps the value small without a visible jump on a repeating texture.
    // fmod keeps the sign, so a negative speed stays between -1 and 0.
    moveoffset.x = std::fmod(moveoffset.x, 1.0f);
    // A bolt 12.5 long with normallen 5 repeats its texture 2.5 times.
    tiling.x = length / normallen;
    placeEnd(0, from);
    placeEnd(1, to);
    for (const auto& ref : aniRenderers) {
        if (engine::LineRenderer* line = ref.get()) {
            if (engine::Material* material = line->material()) {
                material->setMainTextureOffset(moveoffset);
            }
        }
    }
    for (const auto& ref : scaleRenderers) {
        engine::LineRenderer* line = ref.get();
        engine::Material* material = line ? line->material() : nullptr;
        if (!material) continue;
        // Only x follows the length; y is read back from each material so that its own vertical
        // scale survives.
        tiling.y = material->mainTextureScale().y;
        material->setMainTextureScale({tiling.x, tiling.y});
    }
}
