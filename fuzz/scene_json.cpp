/*
 * Uses the first byte modulo three to pick a decoder and gives it the rest of the input as text.
 * The scene loader is asked by name, so its text is first written as a file under this process's
 * scratch folder. Scene and template runs finish by resetting the scene manager, so that what they
 * built is not carried into the next input.
 */
#include <string>

#include "engine/motion/AnimatorController.h"
#include "engine/platform/Application.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/FileSystem.h"
#include "fuzz/FuzzInput.h"

// Scene, template and animator JSON (by the first byte), each through the entry the client
// loads it by; a template is instantiated as well.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Without a first byte there is nothing to choose by, and size - 1 would wrap round.
    if (size == 0) return 0;
    const std::string_view json = fuzz::text(data + 1, size - 1);
    return fuzz::refusedCleanly([&] {
        switch (data[0] % 3) {
            case 0: {
                const auto package = fuzz::scratchFolder();
                engine::Application::setPackageFolder(package);
                std::filesystem::create_directories(package / "scenes");
                engine::FileSystem::writeAllText(package / "scenes" / "fuzz.json", json);
                engine::SceneManager::loadScene("fuzz");
                engine::SceneManager::reset();
                return;
            }
            case 1: {
                auto prefab = engine::Prefab::parse(json, "fuzz");
                if (prefab) prefab->instantiate(nullptr);
                engine::SceneManager::reset();
                return;
            }
            default:
                engine::AnimatorController::fromText(json, "fuzz");
        }
    });
}
