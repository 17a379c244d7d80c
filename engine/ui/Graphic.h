#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/render/DrawCommand.h"
#include "engine/render/Material.h"
#include "engine/render/VertexHelper.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class Camera;
class Canvas;
class RectTransform;

// Something the UI draws: a mesh filled by onPopulateMesh over its rectangle, tinted by its
// colour, rebuilt when marked dirty or when the rectangle changes.
class Graphic : public UIBehaviour {
  public:
    Graphic();
    void readFields(const ComponentFields& fields) override;

    Color color() const { return color_; }
    void setColor(Color color);
    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool target) { raycastTarget_ = target; }
    // The material set, or the toolkit's default one.
    std::shared_ptr<Material> material() const;
    void setMaterial(std::shared_ptr<Material> material);
    virtual std::shared_ptr<const Texture> mainTexture() const;

    RectTransform* rectTransform() const;
    // The nearest canvas above (or on) this object.
    Canvas* canvas() const;

    virtual void setVerticesDirty() { verticesDirty_ = true; }
    virtual void setMaterialDirty() {}
    void setAllDirty();
    bool verticesDirty() const { return verticesDirty_; }

    // Brings the mesh up to date and returns it.
    const VertexHelper& mesh();

    // Fades the alpha this graphic is drawn with towards `alpha` over `duration` seconds of
    // unscaled (or scaled) time; with includeChildren every graphic below fades alike.
    void crossFadeAlpha(float alpha, float duration, bool ignoreTimeScale,
                        bool includeChildren = false);
    void crossFadeColor(Color target, float duration, bool ignoreTimeScale);
    // The colour drawn now: colour times the running fades.
    Color drawnColor() const;

    // Whether the masks above clip its drawing and its rays.
    virtual bool maskable() const { return true; }

    // Whether a screen point hits this graphic as a raycast target.
    virtual bool raycast(Vector2 screen, const Camera* camera) const;

    // Fills a draw command in local space; false when there is nothing to draw.
    virtual bool record(DrawCommand& out);

  protected:
    // Sets a setting the mesh depends on and marks the mesh for rebuilding.
    template <typename T, typename V>
    void change(T& setting, V&& value) {
        setting = std::forward<V>(value);
        setVerticesDirty();
    }
    virtual void onPopulateMesh(VertexHelper& mesh);
    // Called when the rectangle's size changed since the last mesh.
    virtual void onRectTransformDimensionsChange() {}

  private:
    struct Fade {
        Color from, to;
        double start = 0, duration = 0;
        bool unscaled = true;
        Color at() const;
    };

    Color color_ = Color::white();
    bool raycastTarget_ = true;
    std::shared_ptr<Material> material_;
    VertexHelper mesh_;
    bool verticesDirty_ = true;
    Rect meshRect_;
    Fade alphaFade_{{1, 1, 1, 1}, {1, 1, 1, 1}};
    Fade colorFade_{{1, 1, 1, 1}, {1, 1, 1, 1}};
};

}  // namespace engine
