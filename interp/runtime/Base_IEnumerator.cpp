#include "interp/runtime/Base_IEnumerator.h"

#include <string>

#include "interp/runtime/HostException.h"
#include "interp/runtime/ICLRType_Sharp.h"
#include "interp/runtime/IMethod.h"
#include "interp/runtime/Kestrum_Instance.h"
#include "interp/runtime/MethodParamList.h"
#include "interp/runtime/VBox.h"

namespace {

[[noreturn]] void nullReference() {
    throw HostException(HostErrorKind::NullReference,
                        "Object reference not set to an instance of an object.");
}

// The member itself or an explicit implementation of it: compilers implement the enumerator's
// members either way.
bool names(const std::string& name, const std::string& member) {
    return name == member || name.ends_with("." + member);
}

}  // namespace

Base_IEnumerator::Base_IEnumerator(const NativeType& type, std::shared_ptr<Kestrum_Instance> inst)
    : CrossBindProxy(type, std::move(inst)) {
    ICLRType_Sharp& cls = *this->inst().type();
    // A later name replaces an earlier match: of a generic and a non-generic current-element
    // read, the one listed last is used.
    for (const std::string& name : cls.GetMethodNames()) {
        std::shared_ptr<IMethod>* slot = names(name, "MoveNext")      ? &_MoveNext
                                         : names(name, "get_Current") ? &_get_Current
                                         : names(name, "Reset")       ? &_Reset
                                                                      : nullptr;
        if (slot) *slot = cls.GetMethod(name, MethodParamList::constEmpty());
    }
}

HostObject Base_IEnumerator::call(const std::shared_ptr<IMethod>& method) const {
    if (!method) nullReference();
    // A native caller has nobody above it to drop the frames of a failure.
    return method->Invoke(nullptr, HostObject(instPointer()), {}, true, true);
}

HostObject Base_IEnumerator::Current() const {
    return call(_get_Current);
}

bool Base_IEnumerator::MoveNext() const {
    // The answer owns its box: keep it alive while the box is read.
    const HostObject answer = call(_MoveNext);
    VBox* box = answer.box();
    if (!box) nullReference();
    return box->ToBool();
}

void Base_IEnumerator::Reset() const {
    call(_Reset);
}
