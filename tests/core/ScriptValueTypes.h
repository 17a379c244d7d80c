#pragma once

#include "engine/core/Vector2.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/UiClasses.h"

// The value classes that the script-bound class list will bring, and the UI classes, in the
// global registry, so that native values reach test scripts as objects.
inline void registerScriptValueTypes() {
    if (!engine::ComponentRegistry::find("engine.ui.Toggle")) engine::UiClasses::registerAll();
    engine::TypeRegistry& registry = engine::TypeRegistry::global();
    if (!registry.find<engine::Vector2>()) {
        registry.define<engine::Vector2>("Vector2", "engine")
            .valueType()
            .field("x", &engine::Vector2::x)
            .field("y", &engine::Vector2::y);
    }
    if (!registry.find<engine::PointerEventData>()) {
        registry.define<engine::PointerEventData>("PointerEventData", "engine")
            .valueType()
            .field("pointerId", &engine::PointerEventData::pointerId);
    }
}
