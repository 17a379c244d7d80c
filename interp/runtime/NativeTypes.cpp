/*
 * Builds and owns the NativeType objects, finds them by name, and converts values between
 * HostObject and engine::Value. The constructor creates the core types first, then the interface
 * members and the class library that refer to them; registered types, arrays, references and
 * generic instances are made on first request and cached. That cache gives one address per type,
 * on which comparisons elsewhere depend. Names are taken apart from the outside in: assembly,
 * array or reference suffix, generic arguments, then the plain name. ofParam and typeOf give the
 * NativeType for a registry parameter and for a live value, and fromValue uses such a declared
 * type to restore what an engine::Value does not carry.
 */
#include "interp/runtime/NativeTypes.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>

#include "engine/reflect/TypeInfo.h"
#include "interp/runtime/Base_IDisposable.h"
#include "interp/runtime/Base_IEnumerable.h"
#include "interp/runtime/Base_IEnumerator.h"
#include "interp/runtime/BoundDelegate.h"
#include "interp/runtime/CrossBindProxy.h"
#include "interp/runtime/HostArray.h"
#include "interp/runtime/HostDictionary.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/HostLayer.h"
#include "interp/runtime/HostList.h"
#include "interp/runtime/ICLRType.h"
#include "interp/runtime/LibraryObject.h"
#include "interp/runtime/NativeField.h"
#include "interp/runtime/NativeMethod.h"
#include "interp/runtime/VBox.h"

namespace {

using Kind = NativeType::Kind;
using Args = std::vector<HostObject>;

struct PrimitiveRow {
    const char* name;
    NumberType number;
};

// addCoreTypes turns a row into a System value type and fills the matching slot of numbers_.
// Number types without a row, such as ENUM, keep a null slot.
constexpr PrimitiveRow primitives[] = {
    {"Boolean", NumberType::BOOL},    {"Char", NumberType::CHAR},
    {"SByte", NumberType::SBYTE},     {"Byte", NumberType::BYTE},
    {"Int16", NumberType::INT16},     {"UInt16", NumberType::UINT16},
    {"Int32", NumberType::INT32},     {"UInt32", NumberType::UINT32},
    {"Int64", NumberType::INT64},     {"UInt64", NumberType::UINT64},
    {"Single", NumberType::FLOAT},    {"Double", NumberType::DOUBLE},
    {"IntPtr", NumberType::INTPTR},   {"UIntPtr", NumberType::UINTPTR},
    {"Decimal", NumberType::DECIMAL},
};

// A base kind must stand before the kinds derived from it, because addCoreTypes looks up the base
// type by name while it adds each one.
constexpr HostErrorKind errorKinds[] = {
    HostErrorKind::Exception,          HostErrorKind::SystemException,
    HostErrorKind::Arithmetic,         HostErrorKind::Overflow,
    HostErrorKind::InvalidCast,        HostErrorKind::Format,
    HostErrorKind::InvalidOperation,   HostErrorKind::IndexOutOfRange,
    HostErrorKind::NullReference,      HostErrorKind::Argument,
    HostErrorKind::NotImplemented,     HostErrorKind::MissingMember,
    HostErrorKind::ArgumentOutOfRange, HostErrorKind::KeyNotFound,
    HostErrorKind::NotSupported,       HostErrorKind::ArgumentNull,
    HostErrorKind::DivideByZero,       HostErrorKind::ArrayTypeMismatch,
    HostErrorKind::InvalidProgram,
};

// Splits "T, Assembly" at the first comma outside brackets.
std::pair<std::string_view, std::string_view> splitAssembly(std::string_view name) {
    // Depth counts open brackets, so commas between or inside generic arguments are passed over.
    // "Name`1[[System.Int32, mscorlib]], Lib" splits at the last comma, giving the bracketed name
    // and "Lib".
    int depth = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '[') ++depth;
        if (name[i] == ']') --depth;
        if (name[i] == ',' && depth == 0) {
            std::string_view rest = name.substr(i + 1);
            while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
            // Cut at the next comma, so "Lib, Version=1" leaves "Lib". Both views point into the
            // caller's text and live no longer than it does.
            return {name.substr(0, i), rest.substr(0, rest.find(','))};
        }
    }
    return {name, {}};
}

// Maps a HostObject alternative to the engine's smaller set of kinds. The exact overloads win over
// the template at the end, which takes the remaining integer types and refuses what has no engine
// counterpart.
struct ValueVisitor {
    const NativeTypes& types;
    engine::Value operator()(std::monostate) const { return {}; }
    engine::Value operator()(bool b) const { return b; }
    // Characters travel as integers, so 'A' becomes 65; the declared type turns it back into a
    // character in fromValue.
    engine::Value operator()(char16_t c) const { return static_cast<int64_t>(c); }
    engine::Value operator()(float f) const { return f; }
    engine::Value operator()(double d) const { return d; }
    engine::Value operator()(const HostObject::Text& t) const {
        return t ? engine::Value(*t) : engine::Value();
    }
    engine::Value operator()(const std::shared_ptr<HostArray>& a) const {
        if (!a) return {};
        engine::Value::Array out;
        // Items are converted one by one into a new array, so the engine does not share storage
        // with the HostArray.
        for (const HostObject& item : a->values()) out.push_back(types.toValue(item));
        return out;
    }
    engine::Value operator()(const engine::ObjectHandle& h) const { return h; }
    // The enumeration's type is dropped here and comes back from the declared type in fromValue.
    engine::Value operator()(const HostEnum& e) const { return e.value; }
    engine::Value operator()(const std::shared_ptr<engine::Callable>& f) const { return f; }
    engine::Value operator()(const std::shared_ptr<VBox>& b) const {
        return b ? types.toValue(b->BoxDefine()) : engine::Value();
    }
    template <typename T>
    engine::Value operator()(const T& other) const {
        if constexpr (std::is_integral_v<T>) {
            // An unsigned 64-bit value keeps its bits: 18446744073709551615 arrives as -1, and a
            // conversion back to UInt64 has to reinterpret it.
            return static_cast<int64_t>(other);
        } else {
            throw HostException(HostErrorKind::InvalidCast,
                                "this value cannot be passed to a registered native member");
        }
    }
};

// The generic arguments of "Name`2[[A, asm],[B, asm]]", each with its assembly part.
std::vector<std::string_view> genericArgumentNames(std::string_view inner) {
    std::vector<std::string_view> out;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        // The tests rely on the side effects: depth rises on every '[' and falls on every ']', but
        // a name starts at the outermost '[' and ends at its partner. "[A, x],[B`1[[C, y]], x]"
        // therefore gives "A, x" and "B`1[[C, y]], x", with the inner brackets left for the next
        // lookup.
        if (inner[i] == '[' && depth++ == 0) start = i + 1;
        if (inner[i] == ']' && --depth == 0) out.push_back(inner.substr(start, i - start));
    }
    return out;
}

}  // namespace

// The order is needed: core expects the name to exist already, and the interface members and class
// library use the types stored in these fields.
NativeTypes::NativeTypes(const engine::TypeRegistry& registry) : registry_(&registry) {
    addCoreTypes();
    object_ = &core("System.Object");
    string_ = &core("System.String");
    void_ = &core("System.Void");
    delegate_ = &core("System.MulticastDelegate");
    kestrumInstance_ = &core("Kestrum.Kestrum_Instance");
    addInterfaceMembers();
    hostlayer::addClassLibrary(*this);
}

// The type is owned through a unique_ptr, so its address holds while coreTypes_ grows.
// membersLoaded_ is set at once because a core type has no registry record and gets its members by
// hand.
NativeType& NativeTypes::addCore(Kind kind, std::string ns, std::string name,
                                 const NativeType* base) {
    auto type =
        std::make_unique<NativeType>(*this, kind, std::move(ns), std::move(name), coreAssembly);
    type->base_ = base;
    type->membersLoaded_ = true;
    NativeType& added = *type;
    coreByName_.emplace(added.fullName(), &added);
    coreTypes_.push_back(std::move(type));
    return added;
}

void NativeTypes::addCoreTypes() {
    const NativeType& object = addCore(Kind::Class, "System", "Object", nullptr);
    const NativeType& valueType = addCore(Kind::Class, "System", "ValueType", &object);
    addCore(Kind::Class, "System", "Enum", &valueType);
    addCore(Kind::ValueType, "System", "Void", &valueType);
    // One slot for each number up to ENUM, null at first, so number can index the table directly
    // and return null for a gap.
    numbers_.assign(static_cast<int>(NumberType::ENUM) + 1, nullptr);
    for (const PrimitiveRow& row : primitives) {
        NativeType& t = addCore(Kind::ValueType, "System", row.name, &valueType);
        t.number_ = row.number;
        numbers_[static_cast<int>(row.number)] = &t;
    }
    addCore(Kind::Class, "System", "String", &object);
    addCore(Kind::Class, "System", "Type",
            &addCore(Kind::Class, "System.Reflection", "MemberInfo", &object));
    addCore(Kind::Class, "System", "Array", &object);
    const NativeType& delegate = addCore(Kind::Class, "System", "Delegate", &object);
    addCore(Kind::Class, "System", "MulticastDelegate", &delegate);
    addCore(Kind::Class, "System.Runtime.CompilerServices", "RuntimeHelpers", &object);
    addCore(Kind::ValueType, "System", "RuntimeFieldHandle", &valueType);
    addCore(Kind::ValueType, "System", "RuntimeTypeHandle", &valueType);
    // The assembly is replaced after the type is entered by full name, so lookup by name still
    // works while the assembly checks in find and findIn see the client's.
    addCore(Kind::Class, "Kestrum", "Kestrum_Instance", &object).assembly_ = clientAssembly;
    addCore(Kind::Interface, "System", "IDisposable", nullptr);
    addCore(Kind::Interface, "System.Collections", "IEnumerable", nullptr);
    addCore(Kind::Interface, "System.Collections", "IEnumerator", nullptr);
    for (HostErrorKind kind : errorKinds) {
        std::string full = HostException::typeName(kind);
        // Splits at the last dot: "A.B.C" gives the namespace "A.B" and the name "C".
        std::size_t dot = full.rfind('.');
        // The Exception kind is the root and derives from Object; asking for its base kind is
        // avoided.
        const NativeType* base =
            kind == HostErrorKind::Exception ? &object : &exception(HostException::baseOf(kind));
        NativeType& t = addCore(Kind::Class, full.substr(0, dot), full.substr(dot + 1), base);
        t.isException_ = true;
        t.errorKind_ = kind;
    }
    // Done last, since the interface has to exist before String and Array can name it.
    const NativeType* enumerable = &core("System.Collections.IEnumerable");
    for (const char* name : {"System.String", "System.Array"})
        coreByName_.find(name)->second->interfaces_ = {enumerable};
}

namespace {

// The native side of the three bound interfaces: a proxy of an interpreted object answers
// through its binding, any other object through its own class's member of that name;
// interpreted receivers reach their own methods before these.
template <typename Proxy, typename F>
HostObject onProxy(const HostObject& self, const char* name, F&& call) {
    // Falls through to callMember when the receiver is no proxy, holds an empty pointer, or is a
    // proxy for a different interface. The typed proxy is borrowed for the length of the call.
    const auto* proxy = self.get<std::shared_ptr<CrossBindProxy>>();
    if (const Proxy* typed = proxy && *proxy ? dynamic_cast<const Proxy*>(proxy->get()) : nullptr)
        return call(*typed);
    return hostlayer::callMember(self, name);
}

}  // namespace

void NativeTypes::addInterfaceMembers() {
    const NativeType& enumerable = core("System.Collections.IEnumerable");
    const NativeType& enumerator = core("System.Collections.IEnumerator");
    const NativeType& disposable = core("System.IDisposable");
    // These interface methods take no arguments and are instance methods, so the helper fixes both
    // and leaves name, result type and call to the caller.
    auto add = [](const NativeType& on, std::string name, const NativeType* result,
                  NativeMethod::Call call) {
        on.addMethod(std::make_shared<NativeMethod>(
            on, std::move(name), false, std::vector<const NativeType*>{}, result, std::move(call)));
    };
    add(enumerable, "GetEnumerator", &enumerator, [](const HostObject& self, Args&) {
        return onProxy<Base_IEnumerable>(
            self, "GetEnumerator", [](const Base_IEnumerable& p) { return p.GetEnumerator(); });
    });
    add(enumerator, "MoveNext", number(NumberType::BOOL), [](const HostObject& self, Args&) {
        return onProxy<Base_IEnumerator>(
            self, "MoveNext", [](const Base_IEnumerator& p) { return HostObject(p.MoveNext()); });
    });
    add(enumerator, "get_Current", &object(), [](const HostObject& self, Args&) {
        return onProxy<Base_IEnumerator>(self, "get_Current",
                                         [](const Base_IEnumerator& p) { return p.Current(); });
    });
    add(enumerator, "Reset", &voidType(), [](const HostObject& self, Args&) {
        return onProxy<Base_IEnumerator>(self, "Reset", [](const Base_IEnumerator& p) {
            p.Reset();
            return HostObject();
        });
    });
    add(disposable, "Dispose", &voidType(), [](const HostObject& self, Args&) {
        return onProxy<Base_IDisposable>(self, "Dispose", [](const Base_IDisposable& p) {
            p.Dispose();
            return HostObject();
        });
    });
    // The generic definitions have no members of their own. They list the plain interface as a
    // parent, so an IEnumerator`1 instance reaches MoveNext and Reset through IEnumerator and
    // Dispose through IDisposable; the typed member is added per instance in
    // addGenericInterfaceMembers.
    for (auto [name, base] :
         {std::pair{"IEnumerable`1", &enumerable}, std::pair{"IEnumerator`1", &enumerator}}) {
        NativeType& definition =
            addCore(Kind::Interface, "System.Collections.Generic", name, nullptr);
        definition.genericArity_ = 1;
        definition.interfaces_ = {base};
        if (base == &enumerator) definition.interfaces_.push_back(&disposable);
    }
}

// Adds the one member whose result depends on the type argument. For Int32, IEnumerable`1 gets a
// GetEnumerator that returns IEnumerator`1 of Int32, and that type gets a get_Current that returns
// Int32. The first case instantiates the second, which instantiates nothing more, so the recursion
// ends. instantiate calls this when the definition has no instanceMembers_, and any name other
// than IEnumerable`1 is treated as the enumerator.
void NativeTypes::addGenericInterfaceMembers(const NativeType& type) const {
    const NativeType& element = *type.genericArguments_.front();
    const bool enumerable = type.name() == "IEnumerable`1";
    const NativeType* result =
        enumerable ? &instantiate(core("System.Collections.Generic.IEnumerator`1"), {&element})
                   : &element;
    NativeMethod::Call call =
        enumerable ? NativeMethod::Call([](const HostObject& self, Args&) {
            return onProxy<Base_IEnumerable>(
                self, "GetEnumerator", [](const Base_IEnumerable& p) { return p.GetEnumerator(); });
        })
                   : NativeMethod::Call([](const HostObject& self, Args&) {
                         return onProxy<Base_IEnumerator>(
                             self, "get_Current",
                             [](const Base_IEnumerator& p) { return p.Current(); });
                     });
    type.addMethod(
        std::make_shared<NativeMethod>(type, enumerable ? "GetEnumerator" : "get_Current", false,
                                       std::vector<const NativeType*>{}, result, std::move(call)));
}

// For names known to have been added; findCore is the one for names that may be absent.
const NativeType& NativeTypes::core(const std::string& fullName) const {
    return *coreByName_.find(fullName)->second;
}

const NativeType* NativeTypes::number(NumberType type) const {
    // The unsigned index means a single comparison covers both ends of the table: a negative value
    // becomes a very large one and gives null.
    auto index = static_cast<std::size_t>(type);
    return index < numbers_.size() ? numbers_[index] : nullptr;
}

const NativeType& NativeTypes::exception(HostErrorKind kind) const {
    return core(HostException::typeName(kind));
}

const NativeType* NativeTypes::findCore(std::string_view name) const {
    auto it = coreByName_.find(name);
    return it == coreByName_.end() ? nullptr : it->second;
}

const NativeType* NativeTypes::findClient(std::string_view name) const {
    const engine::TypeInfo* info = registry_->find(name);
    // The spelling with '+' is tried first, and then "Outer+Inner" is looked up as "Outer.Inner".
    if (!info && name.find('+') != std::string_view::npos) {
        // A nested native type is registered under its outer class as the namespace.
        std::string dotted(name);
        std::replace(dotted.begin(), dotted.end(), '+', '.');
        info = registry_->find(dotted);
    }
    return info ? &of(*info) : nullptr;
}

namespace {

// An array's or a reference's assembly is its element's.
std::string_view assemblyOf(const NativeType& type) {
    const NativeType* named = &type;
    while (named->element() && (named->isArray() || named->isByRef())) named = named->element();
    return named->assembly();
}

}  // namespace

// With an assembly part the type must belong to that assembly; without one it must belong to the
// client or the core library. The arguments inside a generic name pass through here again, so each
// follows the same rule with its own assembly part.
const NativeType* NativeTypes::find(std::string_view name) const {
    auto [plain, assembly] = splitAssembly(name);
    if (!assembly.empty()) return findIn(plain, assembly);
    // Without an assembly part only the client's own types and the core library's answer;
    // other libraries' types need their assembly named.
    const NativeType* type = findAnyAssembly(plain);
    if (!type) return nullptr;
    std::string_view declaring = assemblyOf(*type);
    return declaring == clientAssembly || declaring == coreAssembly ? type : nullptr;
}

// The last suffix is the outermost type, so it is removed first: "System.Int32[]&" is a reference
// to what "System.Int32[]" names, which is an array of System.Int32. An unknown element makes the
// whole name unknown. No assembly is checked here; find and findIn do that on the result.
const NativeType* NativeTypes::findAnyAssembly(std::string_view plain) const {
    if (plain.ends_with("[]")) {
        const NativeType* element = findAnyAssembly(plain.substr(0, plain.size() - 2));
        return element ? &arrayOf(*element) : nullptr;
    }
    if (plain.ends_with("...]")) {
        std::size_t open = plain.rfind('[');
        if (open == std::string_view::npos) return nullptr;
        const NativeType* element = findAnyAssembly(plain.substr(0, open));
        // The rank is the number of commas after the last '[' plus one, so "T[0...,0...]" has one
        // comma and rank 2.
        int rank = static_cast<int>(std::count(plain.begin() + open, plain.end(), ',')) + 1;
        return element ? &gridOf(*element, rank) : nullptr;
    }
    if (plain.ends_with("&")) {
        const NativeType* element = findAnyAssembly(plain.substr(0, plain.size() - 1));
        return element ? &byRefOf(*element) : nullptr;
    }
    // A client type is tried before a core type, so it wins when both have the same full name.
    if (const NativeType* generic = findGeneric(plain)) return generic;
    if (const NativeType* client = findClient(plain)) return client;
    return findCore(plain);
}

const NativeType* NativeTypes::findGeneric(std::string_view name) const {
    std::size_t open = name.find("[[");
    // Names without a "[[" and a closing "]]" are not generic instances, and null lets
    // findAnyAssembly go on with the plain lookups.
    if (open == std::string_view::npos || !name.ends_with("]]")) return nullptr;
    const NativeType* definition = find(name.substr(0, open));
    if (!definition || definition->genericArity() == 0) return nullptr;
    std::vector<const NativeType*> arguments;
    for (std::string_view argument :
         genericArgumentNames(name.substr(open + 1, name.size() - open - 2))) {
        const NativeType* type = find(argument);
        if (!type) return nullptr;
        arguments.push_back(type);
    }
    if (static_cast<int>(arguments.size()) != definition->genericArity()) return nullptr;
    return &instantiate(*definition, std::move(arguments));
}

const NativeType& NativeTypes::instantiate(const NativeType& definition,
                                           std::vector<const NativeType*> arguments) const {
    if (definition.genericArity() != static_cast<int>(arguments.size()))
        throw HostException(HostErrorKind::Argument, definition.fullName() + " takes " +
                                                         std::to_string(definition.genericArity()) +
                                                         " type arguments");
    // The key holds the definition and the argument addresses, so the same arguments lead to the
    // same instance. Adding members below can insert more instances while slot is in use, so
    // generics_ must keep references to its elements valid across insertions.
    auto& slot = generics_[{&definition, arguments}];
    if (slot) return *slot;
    slot = std::make_unique<NativeType>(*this, definition.kind(), definition.ns(),
                                        definition.name(), definition.assembly());
    // Builds the name that findGeneric can read back: for one argument "Name`1[[System.Int32,
    // mscorlib]]", for two "Name`2[[A, x],[B, y]]". The arguments are read here before they are
    // moved into the type. name() remains the definition's short name.
    std::string full = definition.fullName() + "[";
    for (std::size_t i = 0; i < arguments.size(); ++i)
        full += (i ? ",[" : "[") + arguments[i]->assemblyQualifiedName() + "]";
    slot->fullName_ = full + "]";
    slot->base_ = definition.base_;
    slot->interfaces_ = definition.interfaces_;
    slot->genericDefinition_ = &definition;
    slot->genericArguments_ = std::move(arguments);
    slot->membersLoaded_ = true;
    // Members come last, when the slot is already complete, so a member that mentions this same
    // instance finds it in the cache instead of building it again.
    if (definition.instanceMembers_)
        definition.instanceMembers_(*slot);
    else
        addGenericInterfaceMembers(*slot);
    return *slot;
}

const NativeType* NativeTypes::findIn(std::string_view name, std::string_view assembly) const {
    // An assembly part still attached to the name is dropped, and the separate argument decides.
    // For an array or a reference the assembly compared is that of its innermost element.
    const NativeType* type = findAnyAssembly(splitAssembly(name).first);
    return type && assemblyOf(*type) == assembly ? type : nullptr;
}

// Core types come first, then the registry's, which are created here if they were not yet
// requested. Arrays, references and generic instances are left out, though generic definitions
// kept among the core types are included.
std::vector<const NativeType*> NativeTypes::all() const {
    std::vector<const NativeType*> out;
    for (const auto& t : coreTypes_) out.push_back(t.get());
    for (const auto& info : registry_->types()) out.push_back(&of(*info));
    return out;
}

const NativeType& NativeTypes::of(const engine::TypeInfo& info) const {
    // Keyed by the record's address, so a record must stay in place and is described by one
    // NativeType.
    auto& slot = registered_[&info];
    if (slot) return *slot;
    // Enumerations and callbacks are recognised before the value-type test, so those two kinds are
    // settled whatever isValueType answers.
    Kind kind = info.kind() == engine::TypeKind::Enum       ? Kind::Enum
                : info.kind() == engine::TypeKind::Callback ? Kind::Delegate
                : info.isValueType()                        ? Kind::ValueType
                                                            : Kind::Class;
    slot = std::make_unique<NativeType>(*this, kind, info.ns(), info.name(),
                                        info.assembly().empty() ? clientAssembly : info.assembly());
    slot->info_ = &info;
    // The fallback that NativeType::base uses when the record names no base. membersLoaded_ stays
    // false, so the members are built on first use.
    slot->base_ = kind == Kind::Enum        ? &core("System.Enum")
                  : kind == Kind::Delegate  ? &delegate()
                  : kind == Kind::ValueType ? &core("System.ValueType")
                                            : &object();
    return *slot;
}

// One array type per element type, which lets isAssignableFrom compare elements by address. Int32
// gives "System.Int32[]" in the element's assembly, with System.Array as its base.
const NativeType& NativeTypes::arrayOf(const NativeType& element) const {
    auto& slot = arrays_[&element];
    if (!slot) {
        slot = std::make_unique<NativeType>(*this, Kind::Array, element.ns(), element.name() + "[]",
                                            element.assembly());
        slot->element_ = &element;
        slot->base_ = &core("System.Array");
        slot->membersLoaded_ = true;
    }
    return *slot;
}

const NativeType& NativeTypes::gridOf(const NativeType& element, int rank) const {
    auto& slot = grids_[{&element, rank}];
    if (!slot) {
        // The name has one comma fewer than the rank, so rank 2 gives "[,]"; rank must be at least
        // 1. The kind is Class and not Array, so isArray is false and the array rules of
        // isAssignableFrom do not apply to it.
        slot = std::make_unique<NativeType>(*this, Kind::Class, element.ns(),
                                            element.name() + "[" + std::string(rank - 1, ',') + "]",
                                            element.assembly());
        slot->element_ = &element;
        slot->base_ = &core("System.Array");
        slot->membersLoaded_ = true;
        hostlayer::addGridMembers(*slot, rank);
    }
    return *slot;
}

// A reference type gets no base, so it is not assignable to Object and keeps apart from its
// element type.
const NativeType& NativeTypes::byRefOf(const NativeType& element) const {
    auto& slot = byRefs_[&element];
    if (!slot) {
        slot = std::make_unique<NativeType>(*this, Kind::ByRef, element.ns(), element.name() + "&",
                                            element.assembly());
        slot->element_ = &element;
        slot->membersLoaded_ = true;
    }
    return *slot;
}

const NativeType& NativeTypes::ofParam(const engine::ParamType& param) const {
    using engine::ParamKind;
    switch (param.kind) {
        case ParamKind::Any:
            return object();
        case ParamKind::Bool:
            return *number(NumberType::BOOL);
        case ParamKind::Int: {
            // A registered type wins over the width of the number, so an enumeration passed as an
            // integer is shown as that enumeration.
            if (const engine::TypeInfo* e = registry_->find(param.cppType)) return of(*e);
            const std::type_index n = param.number;
            if (n == typeid(int8_t) || n == typeid(char)) return *number(NumberType::SBYTE);
            if (n == typeid(uint8_t)) return *number(NumberType::BYTE);
            if (n == typeid(int16_t)) return *number(NumberType::INT16);
            if (n == typeid(uint16_t)) return *number(NumberType::UINT16);
            if (n == typeid(char16_t)) return *number(NumberType::CHAR);
            if (n == typeid(int32_t)) return *number(NumberType::INT32);
            if (n == typeid(uint32_t)) return *number(NumberType::UINT32);
            // Both are tested because uint64_t and unsigned long long can be different C++ types
            // of the same size. Integer types that match no test are treated as Int64.
            if (n == typeid(uint64_t) || n == typeid(unsigned long long))
                return *number(NumberType::UINT64);
            return *number(NumberType::INT64);
        }
        case ParamKind::Float:
            return *number(param.number == typeid(float) ? NumberType::FLOAT : NumberType::DOUBLE);
        case ParamKind::Text:
            return string();
        case ParamKind::Object: {
            const engine::TypeInfo* info = registry_->find(param.cppType);
            return info ? of(*info) : object();
        }
        case ParamKind::Array:
            // The parameter is exposed as an array of Object whatever the items are.
            return arrayOf(object());
        case ParamKind::Function:
            return callbackOf(param.cppType);
        case ParamKind::Void:
            return voidType();
    }
    return object();
}

const NativeType& NativeTypes::callbackOf(std::type_index signature) const {
    // Callback types of one signature share their C++ type: only a single one names it.
    const engine::TypeInfo* found = nullptr;
    // Scans the whole registry, since a second match changes the answer: with one callback type
    // for the signature that type is returned, with two or more, or none, the general delegate
    // type.
    for (const auto& info : registry_->types()) {
        if (info->kind() != engine::TypeKind::Callback || info->cppType() != signature) continue;
        if (found) return delegate();
        found = info.get();
    }
    return found ? of(*found) : delegate();
}

const NativeType* NativeTypes::typeOf(const HostObject& value) const {
    if (value.isNull()) return nullptr;
    const auto& data = value.data();
    if (value.isBoxedPrimitive()) {
        // Indexed by the position of the value's variant alternative, so the entries must follow
        // the order of HostObject's alternatives: index 7 stands for a 32-bit integer and gives
        // Int32. A change of that order has to be made here too.
        static constexpr NumberType order[] = {
            NumberType::IsNotNumber, NumberType::BOOL,  NumberType::CHAR,   NumberType::SBYTE,
            NumberType::BYTE,        NumberType::INT16, NumberType::UINT16, NumberType::INT32,
            NumberType::UINT32,      NumberType::INT64, NumberType::UINT64, NumberType::FLOAT,
            NumberType::DOUBLE};
        return number(order[data.index()]);
    }
    if (value.textValue()) return &string();
    if (auto* array = value.get<std::shared_ptr<HostArray>>())
        return &arrayOf((*array)->elementType());
    if (auto* list = value.get<std::shared_ptr<HostList>>()) return &(*list)->type();
    if (auto* map = value.get<std::shared_ptr<HostDictionary>>()) return &(*map)->type();
    if (auto* handle = value.get<engine::ObjectHandle>()) return &of(*handle->type());
    if (auto* e = value.get<HostEnum>()) return e->type;
    if (auto* error = value.get<std::shared_ptr<const HostException>>())
        return &exception((*error)->kind());
    if (value.is<std::shared_ptr<Kestrum_Instance>>()) return &kestrumInstance();
    if (auto* object = value.get<std::shared_ptr<LibraryObject>>()) return &(*object)->type();
    if (value.is<ICLRType*>()) return &core("System.Type");
    if (auto* callable = value.get<std::shared_ptr<engine::Callable>>()) {
        // A BoundDelegate knows the callback type it was made for; any other callable can be
        // described only as a general delegate.
        const auto* bound = dynamic_cast<const BoundDelegate*>(callable->get());
        return bound ? &of(bound->type()) : &delegate();
    }
    if (value.is<std::shared_ptr<IField>>()) return &core("System.RuntimeFieldHandle");
    if (auto* proxy = value.get<std::shared_ptr<CrossBindProxy>>())
        return &(*proxy)->interfaceType();
    // A value that matches no test has no type here, and NativeType::isInstance then answers false
    // for it.
    return nullptr;
}

engine::Value NativeTypes::toValue(const HostObject& value) const {
    return std::visit(ValueVisitor{*this}, value.data());
}

// The declared type decides what the engine's value becomes, since integers and floats arrive in
// one width. An Int of 65 becomes a Char 'A' for Char, a HostEnum for an enumeration, and an Int64
// where Object is declared.
HostObject NativeTypes::fromValue(const engine::Value& value, const NativeType& declared) const {
    using engine::ValueKind;
    switch (value.kind()) {
        case ValueKind::Null:
            return nullptr;
        case ValueKind::Bool:
            return value.asBool();
        case ValueKind::Int:
        case ValueKind::Float: {
            if (declared.isEnum()) return declared.enumValue(value.asInt());
            NumberType target = declared.numberType();
            // The declared type names no ordinary primitive here, so the number keeps the engine's
            // own width: Int64 for an integer, Double for a float.
            if (target == NumberType::IsNotNumber || target == NumberType::INTPTR ||
                target == NumberType::UINTPTR || target == NumberType::DECIMAL)
                target = value.kind() == ValueKind::Int ? NumberType::INT64 : NumberType::DOUBLE;
            VBox box(VBox::stackKindOf(target), target);
            if (value.kind() == ValueKind::Int)
                box.SetDirect(HostObject(value.asInt()));
            else
                box.SetDirect(HostObject(value.asFloat()));
            return box.BoxDefine();
        }
        case ValueKind::Text:
            return HostObject::text(value.asText());
        case ValueKind::Object:
            return value.asObject();
        case ValueKind::Array: {
            // Items take the declared element type, or Object when the declared type is not an
            // array, and are converted recursively, so nested arrays work the same way.
            const NativeType& element = declared.isArray() ? *declared.element() : object();
            auto array = std::make_shared<HostArray>(element, value.asArray().size());
            for (std::size_t i = 0; i < value.asArray().size(); ++i)
                array->put(i, fromValue(value.asArray()[i], element));
            return array;
        }
        case ValueKind::Function: {
            std::shared_ptr<engine::Callable> function = value.asFunction();
            // A native function takes the callback type it arrives as.
            if (declared.info() && declared.info()->kind() == engine::TypeKind::Callback &&
                !dynamic_cast<const BoundDelegate*>(function.get()))
                function = std::make_shared<BoundDelegate>(
                    *declared.info(), function->key(), HostObject(),
                    [function](const HostObject&, std::span<const engine::Value> args) {
                        // The lambda copied the pointer before function was reassigned, so it
                        // calls the original callable and not the new wrapper around it. The
                        // receiver is ignored because a native function has none. After wrapping,
                        // typeOf reports the declared callback type instead of the general
                        // delegate.
                        return function->call(args);
                    });
            return function;
        }
    }
    return nullptr;
}
