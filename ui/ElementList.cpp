/*
 * Loads a list of object references from the component's fields and, for a copied object, passes
 * each one through the copy map.
 */
#include "ui/ElementList.h"

#include "engine/scene/ComponentFields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/CopyMap.h"
#include "engine/scene/GameObject.h"

namespace {

const engine::ComponentRegistration<ElementList> registration(engine::ComponentModule::MainGame,
                                                              "ElementList");

}  // namespace

void ElementList::readFields(const engine::ComponentFields& fields) {
    // Emptied first, so that reading the fields again replaces the list instead of extending it.
    elementList.clear();
    for (const auto& object : fields.objects("elementList")) elementList.emplace_back(object.get());
}

void ElementList::remapReferences(const engine::CopyMap& copies) {
    for (auto& element : elementList) copies.remap(element);
}
