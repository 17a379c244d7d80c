#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Asset;

// A named material program. The drawing backends know a few looks; every other shader draws
// as textured and tinted. Shaders come from bundles or the built-in list.
class Shader {
  public:
    Shader(std::string name, std::map<std::string, std::string> tags, bool supported = true)
        : name_(std::move(name)), tags_(std::move(tags)), supported_(supported) {}

    const std::string& name() const { return name_; }
    // The value of a tag ("RenderType"), empty when the shader has none.
    std::string tag(std::string_view key) const;
    bool isSupported() const { return supported_; }

    // A registered shader by name; null (with a warning) for unknown names.
    static std::shared_ptr<const Shader> find(std::string_view name);
    static void add(std::shared_ptr<const Shader> shader);
    // Every shader asset among them (a shader bundle's, once loaded) becomes known by its name.
    static void addAll(const std::vector<std::shared_ptr<Asset>>& assets);
    // The built-in list again (tests).
    static void reset();

  private:
    std::string name_;
    std::map<std::string, std::string> tags_;
    bool supported_;
};

}  // namespace engine
