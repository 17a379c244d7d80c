/*
 * Runs the stored function with the target held in runs_.
 */
#include "interp/runtime/BoundDelegate.h"

#include "engine/reflect/Value.h"

engine::Value BoundDelegate::call(std::span<const engine::Value> args) const {
    return function_(runs_.target, args);
}
