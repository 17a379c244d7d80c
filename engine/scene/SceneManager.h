#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class GameObject;
class Scene;

// Scenes are JSON files "scenes/<name>.json" in the package folder:
//   {"objects": [object descriptions as ObjectBuilder reads them, "keep": true for kept ones]}
// Loading replaces the active scene's objects; kept objects live on in a scene of their own.
class SceneManager {
  public:
    static Scene& activeScene();
    static const std::string& activeSceneName();
    static Scene& keptScene();

    static bool isSceneInPackage(std::string_view name);
    // Reads and checks the file now; the swap happens at once outside a frame and at the end
    // of the frame inside one. False (with an error line, nothing changed) when the scene is
    // missing or its data is bad.
    static bool loadScene(std::string_view name);
    // Moves the object's root to the kept objects, which survive scene loads.
    static void dontDestroyOnLoad(GameObject* object);

    // An active object by name or '/' path: the active scene first, then the kept objects.
    static GameObject* find(std::string_view nameOrPath);

    // The main loop calls this at the end of each frame.
    static void loadPending();
    // Every object of both scenes destroyed at once, the active scene unnamed (tests, quit).
    static void reset();

  private:
    static std::filesystem::path scenePath(std::string_view name);
};

}  // namespace engine
