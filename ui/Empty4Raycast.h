#pragma once

#include "engine/ui/InvisibleGraphic.h"

// A graphic that draws nothing, so that pointer raycasts stop on it.
class Empty4Raycast : public engine::InvisibleGraphic {};
