#pragma once

#include <deque>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

// The parked copies of one model of a bundle result.
struct BundleLoadStruct {
    std::string name;
    // Oldest first; a copy that the engine destroyed reads as null and is skipped.
    std::deque<engine::Ref<engine::GameObject>> list;
};
