/*
 * Loads the asset font on first use, looks up atlases by name and checks that the shared preload
 * set is present.
 */
#include "data/MyUISettings.h"

const std::shared_ptr<const engine::Font>& MyUISettings::assetFont() {
    if (!massetFont) massetFont = engine::Font::fromPackage("font/asset_font");
    return massetFont;
}

bool MyUISettings::resReady() {
    return shaderAB && heitiFont && hkytFont && newcommon() && mainview();
}

std::shared_ptr<engine::Bundle> MyUISettings::atlas(std::string_view name) {
    auto it = atalasNewDic.find(name);
    // A failed fetch and an unregistered name both give null, so resReady() stays false for
    // either.
    return it == atalasNewDic.end() ? nullptr : it->second;
}

void MyUISettings::reset() {
    heitiFont.reset();
    hkytFont.reset();
    massetFont.reset();
    shaderAB.reset();
    atalasNewDic.clear();
    mAutoUpdate.reset();
}
