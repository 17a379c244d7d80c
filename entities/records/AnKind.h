#pragma once

#include <cstdint>

// Entity kinds shared by the records, the server's actor descriptions and the scripts. Most
// kinds are formed as type x 256 + id.
class AnKind {
  public:
    static constexpr std::int32_t NONE = -1;
    static constexpr std::int32_t PLAYER = 0;
    static constexpr std::int32_t NPC = 1;
    static constexpr std::int32_t MONSTER = 2;
    static constexpr std::int32_t SCENE_OBJ = 4;
    static constexpr std::int32_t COLLECT = 5;
    static constexpr std::int32_t PET = 7;
    static constexpr std::int32_t MOUNTS = 1 * 256 + 4;
    static constexpr std::int32_t ACTIVITY_THING = 1 * 256 + 8;
    static constexpr std::int32_t EFFECT = 8 * 256 + 1;
    static constexpr std::int32_t EXIT = 9 * 256 + 1;
    static constexpr std::int32_t FOLLOWER = 10000;

    static constexpr std::int32_t getId(std::int32_t type, std::int32_t id) {
        return type * 256 + id;
    }
    // Arithmetic shift: NONE gives -1.
    static constexpr std::int32_t getType(std::int32_t kind) { return kind >> 8; }
};
