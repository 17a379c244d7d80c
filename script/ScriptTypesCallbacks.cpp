/*
 * Registers the std::function types that scripts may fill with their own functions, each under a
 * name in the "system" namespace. One function does it all, writing to the registry it is given,
 * and the entries do not depend on each other. LuaBinder refers to types by registered qualified
 * name, so a name changed here has to change in its lists too.
 */
#include <functional>

#include "engine/scene/GameObject.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "script/ScriptTypes.h"
#include "ui/UIAniImag.h"
#include "world/ScenesEffectItem.h"

namespace ScriptTypes {

// The general callback types by signature, in the "system" namespace.
void declareCallbacks(engine::TypeRegistry& r) {
    using engine::GameObject;
    r.defineCallback<std::function<void()>>("Action", "system");
    // Differs from Action_int in its result alone: the bool goes back to the C++ caller.
    // Comparison_int and Action_int_int differ in the same way.
    r.defineCallback<std::function<bool(int)>>("Predicate_int", "system");
    r.defineCallback<std::function<void(int)>>("Action_int", "system");
    // Takes an engine::Value, so one callback type covers arguments whose C++ type is not fixed in
    // the signature.
    r.defineCallback<std::function<void(const engine::Value&)>>("Action_object", "system");
    r.defineCallback<std::function<int(int, int)>>("Comparison_int", "system");
    r.defineCallback<std::function<void(engine::ObjectHandle)>>("Action_AsyncOperation", "system");
    r.defineCallback<std::function<void(engine::PointerEventData*)>>("Action_PointerEventData",
                                                                     "system");
    r.defineCallback<std::function<void(bool, GameObject*)>>("Action_bool_GameObject", "system");
    r.defineCallback<std::function<void(bool, engine::Toggle*)>>("Action_bool_Toggle", "system");
    r.defineCallback<std::function<void(const std::string&)>>("Action_string", "system");
    r.defineCallback<std::function<void(UIAniImag*, const std::string&)>>("Action_UIAniImag_string",
                                                                          "system");
    r.defineCallback<std::function<void(int, int)>>("Action_int_int", "system");
    r.defineCallback<std::function<void(GameObject*)>>("Action_GameObject", "system");
    r.defineCallback<std::function<void(ScenesEffectItem*)>>("Action_ScenesEffectItem", "system");
}

}  // namespace ScriptTypes
