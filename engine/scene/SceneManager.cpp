/*
 * Holds two scenes for as long as the process runs and refills the active one from JSON files.
 * loadScene reads and checks a file, then parks the parsed data in a single pending slot;
 * loadPending empties that slot, destroys the old roots, builds the new ones and moves those
 * marked "keep" to the other scene. The building flag makes a load requested during a build wait
 * until that build is done.
 */
#include "engine/scene/SceneManager.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MainLoop.h"
#include "engine/scene/ObjectBuilder.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// Holds parsed data rather than a path, so the swap does not depend on the file once loadScene has
// returned true.
struct PendingLoad {
    std::string name;
    Json data;
};

struct Scenes {
    Scene active;
    Scene kept{"DontDestroyOnLoad"};
    std::optional<PendingLoad> pending;
    // A component that loads a scene from its Awake while one is being built waits its turn.
    bool building = false;
};

Scenes& scenes() {
    // Never destroyed: objects still in a scene when the program exits are not torn down in
    // static destruction, where the loop, the registries and the singletons their components
    // call may already be gone. A program that wants their OnDestroy calls MainLoop::shutdown.
    static auto* s = new Scenes;
    return *s;
}

// The name becomes part of a file path, so it must not lead out of the scenes folder: "level1"
// passes, "../level1" fails on its leading dot and "a/b" on the slash.
bool validName(std::string_view name) {
    return !name.empty() && !name.starts_with('.') &&
           name.find_first_of("/\\:") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

std::optional<Json> readScene(const std::filesystem::path& path, std::string_view name) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::error("scene " + std::string(name) + " is not in the package");
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The false turns exceptions off; bad text then gives a discarded value, which the next check
    // catches.
    Json data = Json::parse(text.str(), nullptr, false);
    std::string origin = "scene " + std::string(name);
    if (data.is_discarded() || !data.is_object() || !data.contains("objects")) {
        Log::error(origin + ": not a JSON object with \"objects\"");
        return std::nullopt;
    }
    if (!ObjectBuilder::validate(data["objects"], origin)) return std::nullopt;
    return data;
}

}  // namespace

Scene& SceneManager::activeScene() {
    return scenes().active;
}
const std::string& SceneManager::activeSceneName() {
    return scenes().active.name();
}
Scene& SceneManager::keptScene() {
    return scenes().kept;
}

std::filesystem::path SceneManager::scenePath(std::string_view name) {
    return Application::packageFolder() / "scenes" / (std::string(name) + ".json");
}

bool SceneManager::isSceneInPackage(std::string_view name) {
    std::error_code error;
    return validName(name) && std::filesystem::is_regular_file(scenePath(name), error);
}

bool SceneManager::loadScene(std::string_view name) {
    if (!validName(name)) {
        Log::error("scene name refused: " + std::string(name));
        return false;
    }
    auto data = readScene(scenePath(name), name);
    if (!data) return false;
    // Replaces a load that is still waiting, so the last of several requests in one frame wins.
    scenes().pending = PendingLoad{std::string(name), std::move(*data)};
    if (!MainLoop::inFrame() && !scenes().building) loadPending();
    return true;
}

void SceneManager::loadPending() {
    auto& s = scenes();
    if (!s.pending || s.building) return;
    // The slot is emptied before the build, because an Awake may fill it again and that request
    // must not be wiped afterwards.
    PendingLoad load = std::move(*s.pending);
    s.pending.reset();
    s.active.destroyAll();
    s.active.name_ = load.name;
    const Json& objects = load.data["objects"];
    s.building = true;
    auto roots = ObjectBuilder::build(objects, &s.active, nullptr, "scene " + load.name);
    for (std::size_t i = 0; i < roots.size(); ++i) {
        // Pairs each root with its description by index, so build must return roots in the order
        // of the array.
        if (objects[i].value("keep", false) && !roots[i]->isDestroyed())
            dontDestroyOnLoad(roots[i]);
    }
    s.building = false;
    Log::info("scene " + load.name + " loaded");
    // Picks up a load requested during the build; with an empty slot this returns at once.
    loadPending();
}

void SceneManager::dontDestroyOnLoad(GameObject* object) {
    if (!object || object->isDestroyed()) return;
    GameObject* root = object->transform()->root()->gameObject();
    if (root->scene() != &scenes().active) return;
    // The local pointer owns the object between the two scenes.
    auto owned = root->transform()->takeFromSiblings();
    if (owned) scenes().kept.adopt(std::move(owned));
}

GameObject* SceneManager::find(std::string_view nameOrPath) {
    if (GameObject* found = scenes().active.find(nameOrPath)) return found;
    return scenes().kept.find(nameOrPath);
}

void SceneManager::reset() {
    auto& s = scenes();
    s.pending.reset();
    s.active.destroyAll();
    s.kept.destroyAll();
    s.active.name_.clear();
}

}  // namespace engine
