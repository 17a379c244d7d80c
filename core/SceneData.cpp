/*
 * Expands the header's field list, so a new field is reset without an edit here.
 */
#include "core/SceneData.h"

void SceneData::reset() {
#define SCENEDATA_RESET(type, name, initial) name = initial;
    SCENEDATA_FIELDS(SCENEDATA_RESET)
#undef SCENEDATA_RESET
}
