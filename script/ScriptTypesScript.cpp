#include "script/ScriptTypes.h"
#include "script/UIInterface.h"
#include "sdk/SDKBase.h"
#include "ui/UIAniImag.h"

namespace ScriptTypes {

void declareScript(engine::TypeRegistry& r) {
    r.defineCallback<SDKBase::LuaDelegate>("LuaDelegate", "SDKBase");
    r.declare<UIInterface>("UIInterface")
        .property(
            "instance", +[] { return held(UIInterface::instance()); })
        .method("AnimalShowState", &UIInterface::AnimalShowState)
        .method("SetEmoj", &UIInterface::SetEmoj);
}

}  // namespace ScriptTypes
