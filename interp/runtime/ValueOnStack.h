#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "interp/runtime/NumberType.h"
#include "interp/runtime/VBox.h"

class HostObject;
class ICLRType;
class NativeType;

// Number boxes: the type code of a native type, and the calling thread's pool of free boxes
// (first in, first out, never shrinking), so that arithmetic allocates nothing once warm.
class ValueOnStack {
  public:
    ValueOnStack() = delete;

    struct PoolCounters {
        uint64_t created = 0;  // boxes allocated because the pool was empty
        uint64_t reused = 0;   // boxes taken from the pool
        std::size_t free = 0;  // boxes waiting in the pool
    };

    static NumberType GetTypeCode(const NativeType& type);
    // Null for the types that travel as host objects.
    static std::shared_ptr<VBox> MakeVBox(NumberType code);
    static std::shared_ptr<VBox> MakeVBox(const NativeType& type);
    static std::shared_ptr<VBox> MakeVBox(const ICLRType* type);
    static std::shared_ptr<VBox> MakeVBoxBool(bool b);
    // A new box of the type holding box's value converted as the conv instructions do.
    static std::shared_ptr<VBox> Convert(const VBox& box, NumberType type);
    // The same conversion into a number held outside the pool; type must have a box.
    static VBox ConvertValue(const VBox& box, NumberType type);
    static bool HasBox(NumberType code);
    static void UnUse(std::shared_ptr<VBox> box);
    // Empties a native caller's spent call result; its box, when nobody else holds it, goes
    // back to the pool.
    static void UnUseResult(HostObject& result);
    static PoolCounters poolCounters();
};
