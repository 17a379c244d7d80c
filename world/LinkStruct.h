#pragma once

#include <cstdint>
#include <string>

// One node of an area search: the area reached and the jump point that reached it.
struct LinkStruct {
    std::int32_t curData = 0;
    // Empty for the root.
    std::string jumpPointKey;
    // The position of the parent node in the search's node list; -1 for the root. An index,
    // so that a chain handed out holds nothing into the search's storage.
    std::int32_t parent = -1;
    bool rs = false;
};
