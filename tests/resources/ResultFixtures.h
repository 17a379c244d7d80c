#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Bundle.h"
#include "engine/assets/BundlePacker.h"
#include "engine/assets/Texture.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Bytes.h"

// Assets of the engine's own formats for the tests of loaded results.
namespace results {

inline engine::Bytes textBytes(std::string_view text) {
    auto view = engine::asBytes(text);
    return {view.begin(), view.end()};
}

inline engine::Bytes pngBytes() {
    return engine::Texture(2, 2).encodeToPng();
}

// A short PCM WAV file of silence.
inline engine::Bytes wavBytes() {
    engine::Bytes b;
    auto text = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    auto number = [&](std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    text("RIFF");
    number(36 + 8, 4);
    text("WAVE");
    text("fmt ");
    number(16, 4);
    number(1, 2);     // PCM
    number(1, 2);     // mono
    number(8000, 4);  // rate
    number(8000, 4);  // bytes per second
    number(1, 2);     // block
    number(8, 2);     // bits
    text("data");
    number(8, 4);
    b.resize(b.size() + 8, 128);
    return b;
}

inline std::shared_ptr<const engine::AudioClip> clip() {
    return engine::AudioClip::fromBytes("hit", wavBytes());
}

// An animated model template: an animator and an animation listener on its root.
inline constexpr std::string_view kModel =
    R"({"name": "model", "components": [{"class": "engine.Animator"},
        {"class": "AnimationListener"}], "children": [{"name": "body"}]})";

// A bundle of the given assets, opened from memory.
inline std::shared_ptr<engine::Bundle> bundle(std::string name,
                                              std::vector<engine::BundleSource::Item> items) {
    engine::BundleSource source;
    source.name = std::move(name);
    source.assets = std::move(items);
    auto packed = engine::BundlePacker::pack(source);
    return packed ? engine::Bundle::openMemory(*packed) : nullptr;
}

// "hero" and "ghost" models, a texture "skin" and a text "notes".
inline std::shared_ptr<engine::Bundle> modelBundle() {
    return bundle("models/hero", {{"hero", engine::AssetKind::Prefab, textBytes(kModel), {}},
                                  {"ghost", engine::AssetKind::Prefab, textBytes(kModel), {}},
                                  {"skin", engine::AssetKind::Texture, pngBytes(), {}},
                                  {"notes", engine::AssetKind::Text, textBytes("n"), {}}});
}

}  // namespace results
