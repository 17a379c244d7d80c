/*
 * Creates the scratch folder on first use, named by process id so that runs side by side do not
 * share files.
 */
#include "fuzz/FuzzInput.h"

#include <unistd.h>

namespace fuzz {

std::filesystem::path scratchFolder() {
    static const std::filesystem::path folder = [] {
        auto path =
            std::filesystem::temp_directory_path() / ("rpg-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

}  // namespace fuzz
