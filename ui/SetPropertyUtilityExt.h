#pragma once

#include "engine/core/Color.h"

// Property setters that report whether the value changed.
class SetPropertyUtilityExt {
  public:
    static bool SetColor(engine::Color& currentValue, engine::Color newValue) {
        if (currentValue.r == newValue.r && currentValue.g == newValue.g &&
            currentValue.b == newValue.b && currentValue.a == newValue.a)
            return false;
        currentValue = newValue;
        return true;
    }
    // Objects compare by what they hold (handles by their object).
    template <typename T>
    static bool SetClass(T& currentValue, T newValue) {
        if ((!currentValue && !newValue) || currentValue == newValue) return false;
        currentValue = newValue;
        return true;
    }
};
