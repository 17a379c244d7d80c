/*
 * Keeps one process-wide table of shaders by name, which lookup, registration and reset share. The
 * table fills with the built-in names whenever an access finds it empty, so reset only has to
 * clear it. Bundle shaders join the same table through addAll.
 */
#include "engine/render/Shader.h"

#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

std::map<std::string, std::shared_ptr<const Shader>, std::less<>>& shaders() {
    static std::map<std::string, std::shared_ptr<const Shader>, std::less<>> all;
    if (all.empty()) {
        for (const char* name :
             {"Sprites/Default", "UI/Default", "Unlit/Texture", "Unlit/Color", "Unlit/Transparent",
              "Particles/Additive", "Particles/Alpha Blended", "GUI/Text Shader"}) {
            all.emplace(name, std::make_shared<Shader>(name, std::map<std::string, std::string>{
                                                                 {"RenderType", "Transparent"}}));
        }
    }
    return all;
}

}  // namespace

std::string Shader::tag(std::string_view key) const {
    // This map has the default comparator, so the key must become a std::string; the shader
    // table's std::less<> takes a string_view directly.
    auto found = tags_.find(std::string(key));
    return found == tags_.end() ? std::string() : found->second;
}

std::shared_ptr<const Shader> Shader::find(std::string_view name) {
    auto& all = shaders();
    auto found = all.find(name);
    if (found != all.end()) return found->second;
    Log::warning("shader not found: " + std::string(name));
    return nullptr;
}

void Shader::add(std::shared_ptr<const Shader> shader) {
    if (!shader) return;
    // A shader with a known name replaces the entry, built-ins included; pointers handed out
    // earlier keep the old one alive.
    shaders()[shader->name()] = std::move(shader);
}

void Shader::addAll(const std::vector<std::shared_ptr<Asset>>& assets) {
    for (const auto& asset : assets) {
        if (asset && asset->kind() == AssetKind::Shader)
            add(std::make_shared<Shader>(asset->name(), std::map<std::string, std::string>{}));
    }
}

void Shader::reset() {
    shaders().clear();
}

}  // namespace engine
