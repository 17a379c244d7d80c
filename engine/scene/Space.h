#pragma once

namespace engine {

// The frame a move or turn is given in: the world's axes or the object's own.
enum class Space { World = 0, Self = 1 };

}  // namespace engine
