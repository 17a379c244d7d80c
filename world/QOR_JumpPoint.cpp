/*
 * Reads a jump point's numeric identifier out of its text key.
 */
#include "world/QOR_JumpPoint.h"

#include "data/ConfigField.h"

std::int32_t QOR_JumpPoint::id() const {
    return ConfigField::parseInt(key, "jump point key").value_or(0);
}
