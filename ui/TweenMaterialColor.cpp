/*
 * Gathers materials on first use and writes one blended colour to them on each update. Cache takes
 * them from the object's own renderer or, if it has none and includeChild is set, from the active
 * children; AddMaterial adds further ones.
 */
#include "ui/TweenMaterialColor.h"

#include <algorithm>

#include "engine/render/Renderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "ui/UiValueTween.h"

namespace {

const engine::ComponentRegistration<TweenMaterialColor> registration(
    engine::ComponentModule::MainGame, "TweenMaterialColor");

constexpr const char* kTintColor = "_TintColor";

// The renderer's own copies of its materials.
void addInstances(engine::Renderer& renderer, std::vector<std::shared_ptr<engine::Material>>& out) {
    for (std::size_t i = 0; i < renderer.sharedMaterials().size(); ++i) {
        // material(i) is asked for first, so that the slot read next holds the renderer's own
        // copy.
        if (renderer.material(i)) out.push_back(renderer.sharedMaterials()[i]);
    }
}

void addUnder(engine::Transform* parent, std::vector<std::shared_ptr<engine::Material>>& out) {
    for (std::size_t i = 0; i < parent->childCount(); ++i) {
        engine::GameObject* child = parent->child(i)->gameObject();
        // An inactive child is skipped with everything under it.
        if (!child->activeInHierarchy()) continue;
        for (auto* renderer : child->getComponents<engine::Renderer>())
            addInstances(*renderer, out);
        addUnder(child->transform(), out);
    }
}

}  // namespace

void TweenMaterialColor::Cache() {
    mCached = true;
    if (auto* renderer = gameObject()->getComponent<engine::Renderer>()) {
        // Shared materials may serve other renderers too, which then change colour with this one.
        // Materials of children are taken as instances whatever shadred says.
        if (shadred) {
            for (const auto& mat : renderer->sharedMaterials())
                if (mat) mMats.push_back(mat);
        } else {
            addInstances(*renderer, mMats);
        }
        return;
    }
    if (includeChild) addUnder(transform(), mMats);
}

void TweenMaterialColor::AddMaterial(std::shared_ptr<engine::Material> mat) {
    // mat must not be null, as value calls through the entries untested. Materials added before
    // the first Cache come first, and the first entry is the one value() reports.
    mMats.push_back(std::move(mat));
}

engine::Color TweenMaterialColor::value() {
    if (!mCached) Cache();
    return mMats.empty() ? engine::Color::black() : mMats.front()->color();
}

void TweenMaterialColor::value(engine::Color color) {
    if (!mCached) Cache();
    for (const auto& mat : mMats) {
        mat->setColor(color);
        mat->setColor(kTintColor, color);
    }
}

void TweenMaterialColor::OnUpdate(float factor, bool) {
    value(engine::Color::lerp(from, to, std::clamp(factor, 0.0f, 1.0f)));
}

TweenMaterialColor* TweenMaterialColor::Begin(engine::GameObject* go, float duration,
                                              engine::Color color) {
    return beginValueTween<TweenMaterialColor>(go, duration, color);
}
