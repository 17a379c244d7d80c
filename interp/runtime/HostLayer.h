#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "interp/runtime/HostObject.h"

class HostArray;
class IMethod;
class Kestrum_Environment;
class Kestrum_Instance;
class NativeType;
class NativeTypes;

// What the runtime asks of the hot-fix host layer above it, which defines these: the class
// library every type registry starts with, the built-in cross bindings of an environment and
// native delegates over interpreted methods.
namespace hostlayer {

// The core-library classes and their members.
void addClassLibrary(NativeTypes& types);
// The members of a multi-dimensional array class of that rank.
void addGridMembers(const NativeType& grid, int rank);
// The cells of a one- or multi-dimensional array, row by row; null for anything else.
std::shared_ptr<HostArray> arrayCells(const HostObject& array);
// A parameterless member of a native object, whatever side it lives on.
HostObject callMember(const HostObject& self, std::string_view name);
// The text of a floating value with that many significant digits.
std::string realText(double value, int precision);
// The bindings of the core interfaces an interpreted class may implement.
void addCrossBinds(Kestrum_Environment& environment);
// A native delegate of that type over an interpreted method; instance is null for a static one.
HostObject makeDelegate(const NativeType& deleType, std::shared_ptr<Kestrum_Instance> instance,
                        std::shared_ptr<IMethod> method);
// An interpreted result as a value of the declared result type of a delegate.
HostObject delegateResult(const NativeType& declared, const HostObject& result);

}  // namespace hostlayer
