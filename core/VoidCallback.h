#pragma once

#include "engine/core/Delegate.h"

// The callback without arguments shared across the subsystems.
using VoidCallback = engine::Delegate<void()>;
