/*
 * Implements the functions declared in the runtime's HostLayer.h by forwarding to the class
 * library, the cross binds and the delegate binder. Callers thus depend on that one header and not
 * on the classes behind it. No state is kept here.
 */
#include "interp/runtime/HostLayer.h"

#include "interp/host/CrossBind_IDisposable.h"
#include "interp/host/CrossBind_IEnumerable.h"
#include "interp/host/CrossBind_IEnumerator.h"
#include "interp/host/Delegate_Binder.h"
#include "interp/host/classlib/ClassLibrary.h"
#include "interp/host/classlib/Library.h"
#include "interp/host/classlib/NumberFormat.h"
#include "interp/runtime/Kestrum_Environment.h"

namespace hostlayer {

// The ClassLibrary object lives only for this statement; what it registers goes into types.
void addClassLibrary(NativeTypes& types) {
    ClassLibrary(types).addAll();
}

void addGridMembers(const NativeType& grid, int rank) {
    ClassLibrary::addGridMembers(grid, rank);
}

std::shared_ptr<HostArray> arrayCells(const HostObject& array) {
    return ClassLibrary::cellsOf(array);
}

// Passes an empty argument list, so it suits members without parameters.
HostObject callMember(const HostObject& self, std::string_view name) {
    return classlib::callMember(self, name, {});
}

std::string realText(double value, int precision) {
    return classlib::realText(value, precision);
}

// Each bind looks up its interface by name in types while being constructed and keeps that
// pointer, so the lookup is not repeated at a crossing.
void addCrossBinds(Kestrum_Environment& environment) {
    const NativeTypes& types = environment.nativeTypes();
    environment.RegCrossBind(std::make_shared<CrossBind_IEnumerable>(types));
    environment.RegCrossBind(std::make_shared<CrossBind_IEnumerator>(types));
    environment.RegCrossBind(std::make_shared<CrossBind_IDisposable>(types));
}

HostObject makeDelegate(const NativeType& deleType, std::shared_ptr<Kestrum_Instance> instance,
                        std::shared_ptr<IMethod> method) {
    return Delegate_Binder::MakeDelegate(deleType, std::move(instance), std::move(method));
}

// Gives other callers the same result conversion that bound delegates apply, so both follow one
// set of rules.
HostObject delegateResult(const NativeType& declared, const HostObject& result) {
    return Delegate_Binder::ResultAs(declared, result);
}

}  // namespace hostlayer
