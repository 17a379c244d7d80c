#include "ui/DistortEffect.h"

#include "engine/assets/Texture.h"
#include "engine/render/Material.h"
#include "engine/scene/ComponentFields.h"
#include "engine/scene/ComponentRegistry.h"

namespace {

const engine::ComponentRegistration<DistortEffect> registration(engine::ComponentModule::MainGame,
                                                                "DistortEffect");

void copyPicture(const engine::Texture& source, engine::Texture& destination) {
    for (int y = 0; y < destination.height(); ++y)
        for (int x = 0; x < destination.width(); ++x)
            destination.setPixel(x, y, source.getPixel(x, y));
}

}  // namespace

void DistortEffect::readFields(const engine::ComponentFields& fields) {
    fields.read("DistortTimeFactor", DistortTimeFactor);
    fields.read("DistortStrength", DistortStrength);
}

void DistortEffect::OnRenderImage(const engine::Texture& source, engine::Texture& destination) {
    if (auto material = _Material()) {
        material->setTexture("_NoiseTex", NoiseTexture);
        material->setFloat("_DistortTimeFactor", DistortTimeFactor);
        material->setFloat("_DistortStrength", DistortStrength);
    }
    copyPicture(source, destination);
}
