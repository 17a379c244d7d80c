/*
 * Builds parameter lists from native methods, metadata references, locals and generic arguments by
 * resolving type names through the environment. For a method reference, the generic method's own
 * arguments are resolved first, then the markers in each parameter's name are replaced and the
 * finished name is looked up. The text, the native types and the hash are derived from the
 * finished list; the first two are kept after the first request, which relies on the list not
 * changing.
 */
#include "interp/runtime/MethodParamList.h"

#include <charconv>
#include <functional>

#include "interp/metadata/IlGenericInstanceMethod.h"
#include "interp/metadata/IlLocal.h"
#include "interp/metadata/IlMethodRef.h"
#include "interp/metadata/IlParameter.h"
#include "interp/metadata/IlTypeRef.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/ICLRType.h"
#include "interp/runtime/IKestrum_Environment.h"
#include "interp/runtime/NativeMethod.h"
#include "interp/runtime/NativeTypes.h"

namespace {

[[noreturn]] void nullReference() {
    throw HostException(HostErrorKind::NullReference,
                        "Object reference not set to an instance of an object.");
}

// Everything after the prefix must be digits: "!!12" with prefix 2 gives 12, while "!!" or "!1x"
// fails with a format error.
std::size_t numberAfter(const std::string& name, std::size_t prefix) {
    std::size_t n = 0;
    const char* begin = name.data() + prefix;
    const char* end = name.data() + name.size();
    auto [ptr, error] = std::from_chars(begin, end, n);
    if (error != std::errc() || ptr != end || begin == end)
        throw HostException(HostErrorKind::Format, "Input string was not in a correct format.");
    return n;
}

template <typename List>
auto elementAt(const List& list, std::size_t n) {
    if (n >= list.size())
        throw HostException(HostErrorKind::IndexOutOfRange,
                            "Index was outside the bounds of the array.");
    return list[n];
}

// The search resumes after the inserted text, so a marker inside the replacement is not expanded
// again. The text to find must not be empty, since it would match at every position and the loop
// would not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// An enumeration is listed as the type that carries its values (an interpreted one as the
// 32-bit integer); an absent type fails as the enumeration test on it would.
ICLRType* withEnumRule(IKestrum_Environment& env, ICLRType* type) {
    if (!type) nullReference();
    return type->IsEnum() ? env.GetType(*type->TypeForSystem()) : type;
}

// Null means the type is absent or not a generic instance; callers fail on that only when a marker
// needs an argument.
const std::vector<const IlTypeRef*>* genericArgumentsOf(const IlTypeRef* type) {
    if (type && type->kind() == IlTypeRef::Kind::GenericInstance) return &type->genericArguments();
    return nullptr;
}

}  // namespace

MethodParamList MethodParamList::fromNativeMethod(IKestrum_Environment& env,
                                                  const NativeMethod& method) {
    std::vector<ICLRType*> types;
    // Native parameter types are taken as they are; the enumeration rule is not applied here.
    for (const NativeType* p : method.parameters()) types.push_back(env.GetType(*p));
    return MethodParamList(std::move(types));
}

MethodParamList MethodParamList::fromMethodRef(IKestrum_Environment& env,
                                               const IlMethodRef& method) {
    // Returns before any generic argument is resolved, so a method without parameters cannot fail
    // on one.
    if (!method.hasParameters()) return {};
    const auto* declaring = genericArgumentsOf(method.declaringType());
    std::optional<MethodParamList> methodArgs;
    // Left empty for a method that is not a generic instance; a "!!n" marker then fails as a null
    // reference.
    if (method.kind() == IlMethodRef::Kind::GenericInstance)
        methodArgs = fromGenericInstance(env, static_cast<const IlGenericInstanceMethod&>(method));
    std::vector<ICLRType*> types;
    for (const IlParameter& p : method.parameters()) {
        std::string name = p.type()->fullName();
        if (p.type()->kind() == IlTypeRef::Kind::GenericParameter) {
            // A parameter that is itself a type parameter is replaced whole. The double mark is
            // tested first because "!!0" also contains the single one.
            if (name.find("!!") != std::string::npos) {
                if (!methodArgs) nullReference();
                name = methodArgs->at(numberAfter(name, 2))->FullName();
            } else if (name.find('!') != std::string::npos) {
                if (!declaring) nullReference();
                name = elementAt(*declaring, numberAfter(name, 1))->fullName();
            }
        }
        // Markers inside a larger name are replaced in place: with System.Int32 as argument 0,
        // "List<!!0>" becomes "List<System.Int32>". The method's markers must go first, because
        // replacing "!0" inside "!!0" would leave a stray "!" before the inserted name.
        if (name.find("!!") != std::string::npos) {
            if (!methodArgs) nullReference();
            for (std::size_t i = 0; i < methodArgs->Count(); ++i)
                replaceAll(name, "!!" + std::to_string(i), (*methodArgs)[i]->FullName());
        }
        if (name.find('!') != std::string::npos) {
            if (!declaring) nullReference();
            for (std::size_t i = 0; i < declaring->size(); ++i)
                replaceAll(name, "!" + std::to_string(i), (*declaring)[i]->fullName());
        }
        // A name that resolves to null throws in withEnumRule, so the caller gets a complete list
        // or none.
        types.push_back(withEnumRule(env, env.GetType(name)));
    }
    return MethodParamList(std::move(types));
}

MethodParamList MethodParamList::fromLocals(IKestrum_Environment& env,
                                            const std::vector<IlLocal>& variables) {
    std::vector<ICLRType*> types;
    for (const IlLocal& local : variables) {
        ICLRType* type = env.GetType(local.type()->fullName());
        // A null entry is kept so that the position in the list stays the local's index.
        types.push_back(type ? withEnumRule(env, type) : nullptr);
    }
    return MethodParamList(std::move(types));
}

MethodParamList MethodParamList::fromGenericInstance(IKestrum_Environment& env,
                                                     const IlGenericInstanceMethod& method) {
    std::vector<ICLRType*> types;
    for (const IlTypeRef* argument : method.genericArguments()) {
        std::string name = argument->fullName();
        // An argument may point to the declaring type's arguments: "!1" takes the second of them.
        // A "!!0" also passes this test, but numberAfter then sees "!0" and fails with a format
        // error.
        if (argument->kind() == IlTypeRef::Kind::GenericParameter && name.starts_with("!")) {
            std::size_t n = numberAfter(name, 1);
            const auto* declaring = genericArgumentsOf(method.declaringType());
            if (!declaring) nullReference();
            name = elementAt(*declaring, n)->fullName();
        }
        types.push_back(withEnumRule(env, env.GetType(name)));
    }
    return MethodParamList(std::move(types));
}

const MethodParamList& MethodParamList::constEmpty() {
    static const MethodParamList empty;
    return empty;
}

const MethodParamList& MethodParamList::const_OneParam_Int(IKestrum_Environment& env) {
    // Rebuilt when another environment asks: a list kept from a destroyed one would point at
    // wrappers that are gone.
    static MethodParamList one;
    // The wrapper is looked up on each call, since comparing its address shows whether the kept
    // list belongs to this environment.
    ICLRType* int32 = env.GetType(*env.nativeTypes().number(NumberType::INT32));
    if (one.Count() == 0 || one.types_[0] != int32) one = MethodParamList({int32});
    return one;
}

// Replaces the method's "!!n" markers only; "!n" markers stay in the name, and an enumeration is
// returned as itself. The entries of methodTypeArguments must not be null, because each one's full
// name is read.
ICLRType* MethodParamList::GetTType(IKestrum_Environment& env, const IlParameter& param,
                                    const MethodParamList& methodTypeArguments) {
    std::string name = param.type()->fullName();
    for (std::size_t i = 0; i < methodTypeArguments.Count(); ++i)
        replaceAll(name, "!!" + std::to_string(i), methodTypeArguments[i]->FullName());
    return env.GetType(name);
}

ICLRType* MethodParamList::at(std::size_t i) const {
    return elementAt(types_, i);
}

const std::vector<const NativeType*>& MethodParamList::ToArraySystem() const {
    if (!systemType_) {
        systemType_.emplace();
        // Null entries stay null, so indexes match those of the interpreter types.
        for (ICLRType* t : types_) systemType_->push_back(t ? t->TypeForSystem() : nullptr);
    }
    return *systemType_;
}

const std::string& MethodParamList::ToString() const {
    if (!name_) {
        name_.emplace();
        // Each name ends with a semicolon, so a System.Int32 followed by a missing type reads
        // "System.Int32;null;", and an empty list gives empty text.
        for (ICLRType* t : types_) *name_ += (t ? t->FullName() : std::string("null")) + ";";
    }
    return *name_;
}

std::size_t MethodParamList::GetHashCode() const {
    // Lists with the same type names hash alike, even when they are separate objects.
    return std::hash<std::string>()(ToString());
}
