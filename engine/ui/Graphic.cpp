/*
 * Caches a UI mesh and turns it into a draw command, with colour fades and hit tests beside it.
 * Setters only mark the mesh; record asks mesh() for it, and that is where a rebuild happens.
 * Fades are stored as two colours and a start time and are evaluated when drawnColor is called, so
 * nothing has to advance them and a running fade causes no mesh rebuild.
 */
#include "engine/ui/Graphic.h"

#include "engine/render/EnumField.h"
#include "engine/scene/ComponentFields.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "engine/ui/BaseMeshEffect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// Created on first use and shared by every graphic without a material of its own, so changing it
// through one of them changes them all.
std::shared_ptr<Material> defaultMaterial() {
    static auto material = std::make_shared<Material>(
        std::make_shared<Shader>("UI/Default", std::map<std::string, std::string>{}));
    return material;
}

double clockFor(bool unscaled) {
    return unscaled ? Time::unscaledTime() : Time::time();
}

Color times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

void fadeBelow(const Transform& t, float alpha, float duration, bool unscaled) {
    for (std::size_t i = 0; i < t.childCount(); ++i) {
        Transform* child = t.child(i);
        for (Graphic* graphic : child->gameObject()->getComponents<Graphic>()) {
            // includeChildren stays false here because the recursion below already reaches the
            // deeper levels; passing true would restart their fades once per ancestor.
            graphic->crossFadeAlpha(alpha, duration, unscaled);
        }
        fadeBelow(*child, alpha, duration, unscaled);
    }
}

}  // namespace

Color Graphic::Fade::at() const {
    // Avoids dividing by zero and covers the initial fades, whose duration is 0. Otherwise, with
    // start 10, duration 2 and the clock at 10.5, t is 0.25; the clamp holds the end colour once
    // the time is over.
    if (duration <= 0) return to;
    double t = std::clamp((clockFor(unscaled) - start) / duration, 0.0, 1.0);
    return Color::lerp(from, to, static_cast<float>(t));
}

Graphic::Graphic() = default;

void Graphic::setColor(Color color) {
    if (color == color_) return;
    color_ = color;
    setVerticesDirty();
}

std::shared_ptr<Material> Graphic::material() const {
    return material_ ? material_ : defaultMaterial();
}

void Graphic::setMaterial(std::shared_ptr<Material> material) {
    material_ = std::move(material);
    setMaterialDirty();
}

std::shared_ptr<const Texture> Graphic::mainTexture() const {
    return material()->mainTexture();
}

RectTransform* Graphic::rectTransform() const {
    return RectTransform::of(gameObject());
}

Canvas* Graphic::canvas() const {
    return gameObject()->getComponentInParent<Canvas>();
}

void Graphic::setAllDirty() {
    setVerticesDirty();
    setMaterialDirty();
}

const VertexHelper& Graphic::mesh() {
    Rect r = rectTransform()->rect();
    bool resized = r.width != meshRect_.width || r.height != meshRect_.height;
    // Runs before the dirty test, so an override that marks the vertices or changes a setting is
    // taken into account by this same call. A rectangle that only moved is rebuilt without this
    // call.
    if (resized) onRectTransformDimensionsChange();
    if (verticesDirty_ || !(r == meshRect_)) {
        meshRect_ = r;
        // Cleared before the mesh is filled, so a mark set during filling survives and causes
        // another rebuild on the next call.
        verticesDirty_ = false;
        mesh_.clear();
        onPopulateMesh(mesh_);
        BaseMeshEffect::modify(*gameObject(), mesh_);
    }
    return mesh_;
}

void Graphic::onPopulateMesh(VertexHelper& mesh) {
    Rect r = rectTransform()->rect();
    mesh.addRect(r, {0, 0, 1, 1}, color_);
}

void Graphic::crossFadeAlpha(float alpha, float duration, bool ignoreTimeScale,
                             bool includeChildren) {
    // Starting from the value reached so far lets a new fade replace a running one without a jump.
    // It must be read before the assignment, which replaces the old start time and clock choice.
    Color now = alphaFade_.at();
    alphaFade_ = {now, {1, 1, 1, alpha}, clockFor(ignoreTimeScale), duration, ignoreTimeScale};
    if (includeChildren) fadeBelow(*transform(), alpha, duration, ignoreTimeScale);
}

void Graphic::crossFadeColor(Color target, float duration, bool ignoreTimeScale) {
    Color now = colorFade_.at();
    colorFade_ = {now, target, clockFor(ignoreTimeScale), duration, ignoreTimeScale};
}

Color Graphic::drawnColor() const {
    Color drawn = times(alphaFade_.at(), colorFade_.at());
    // The group's alpha multiplies both fades: 0.5 from the alpha fade, 0.8 from the colour fade
    // and 0.5 from the groups draw at 0.2.
    drawn.a *= CanvasGroup::alphaAt(*transform());
    return drawn;
}

bool Graphic::raycast(Vector2 screen, const Camera* camera) const {
    if (!RectTransform::rectangleContainsScreenPoint(*rectTransform(), screen, camera)) {
        return false;
    }
    // Every mask above (or on) this graphic must contain the point too.
    if (!maskable()) return true;
    for (const Transform* at = transform(); at; at = at->parent()) {
        auto* mask = at->gameObject()->getComponent<Mask>();
        auto* rect = at->gameObject()->getComponent<RectTransform>();
        if (mask && rect && mask->isActiveAndEnabled() &&
            !RectTransform::rectangleContainsScreenPoint(*rect, screen, camera)) {
            return false;
        }
    }
    return true;
}

bool Graphic::record(DrawCommand& out) {
    const VertexHelper& built = mesh();
    if (built.currentVertCount() == 0) return false;
    auto mat = material();
    out.kind = DrawKind::Graphic;
    out.object = gameObject()->name();
    out.material = mat->name();
    out.shader = mat->shaderName();
    out.texture = mainTexture();
    // The graphic's own colour is left out because onPopulateMesh writes it into the vertex
    // colours; multiplying it in here would apply it twice.
    out.color = times(mat->tint(), drawnColor());
    // Vertex data is appended while the indices are replaced, so the command must arrive with
    // empty vertex lists for the indices to point at the right vertices.
    for (const auto& v : built.vertices()) {
        out.positions.push_back(v.position);
        out.uvs.push_back(v.uv0);
        out.colors.push_back(v.color);
    }
    out.indices = built.indices();
    return true;
}

void Graphic::readFields(const ComponentFields& fields) {
    fields.read("color", color_);
    fields.read("raycastTarget", raycastTarget_);
    // The fields were written without going through the setters, so the marks are set here.
    setAllDirty();
}

}  // namespace engine
