/*
 * Answers questions about one native type: its place in the hierarchy, its members, and how values
 * are created for it or converted to it. Core types carry base, interfaces and members set from
 * outside, while registered types read them from info_ and build member wrappers in
 * loadRegisteredMembers on first use. Those wrappers turn arguments into engine values through
 * NativeTypes, call the registry record, and turn the result back, with reflected mapping failures
 * on the way. Lookups compare NativeType addresses, which works because NativeTypes hands out one
 * object per type.
 */
#include "interp/runtime/NativeType.h"

#include <algorithm>

#include "engine/reflect/Callable.h"
#include "engine/reflect/ReflectionError.h"
#include "engine/reflect/TypeInfo.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/NativeField.h"
#include "interp/runtime/NativeMethod.h"
#include "interp/runtime/NativeTypes.h"
#include "interp/runtime/VBox.h"

namespace {

// The registry speaks its own failures; interpreted code sees them as argument failures.
template <typename F>
auto reflected(F&& call) {
    // The order of handlers matters: a HostException raised while converting an argument keeps its
    // own kind, a registry failure becomes an argument failure, and any other standard exception
    // becomes a plain host exception with the same message.
    try {
        return call();
    } catch (const HostException&) {
        throw;
    } catch (const engine::ReflectionError& e) {
        throw HostException(HostErrorKind::Argument, e.what());
    } catch (const std::exception& e) {
        throw HostException(HostErrorKind::Exception, e.what());
    }
}

std::vector<engine::Value> valuesOf(const NativeTypes& types, const std::vector<HostObject>& args) {
    std::vector<engine::Value> values;
    values.reserve(args.size());
    for (const HostObject& arg : args) values.push_back(types.toValue(arg));
    return values;
}

std::vector<const NativeType*> paramTypes(const NativeTypes& types,
                                          const std::vector<engine::ParamType>& params) {
    // The pointers stay usable after this returns, because NativeTypes owns the types and keeps
    // them at fixed addresses.
    std::vector<const NativeType*> out;
    for (const engine::ParamType& p : params) out.push_back(&types.ofParam(p));
    return out;
}

}  // namespace

// Joins namespace and name with a dot, so "System" and "Int32" give "System.Int32", and an empty
// namespace gives the bare name. This relies on ns_ and name_ being declared before fullName_.
// NativeTypes::instantiate later replaces the full name of generic instances.
NativeType::NativeType(const NativeTypes& types, Kind kind, std::string ns, std::string name,
                       std::string assembly)
    : types_(&types),
      kind_(kind),
      ns_(std::move(ns)),
      name_(std::move(name)),
      fullName_(ns_.empty() ? name_ : ns_ + "." + name_),
      assembly_(std::move(assembly)) {}

// A registered type asks its registry record first; base_ is then the fallback, which
// NativeTypes::of sets to the matching core type, such as System.Enum for an enumeration.
const NativeType* NativeType::base() const {
    if (!info_) return base_;
    if (const engine::TypeInfo* b = info_->base()) return &types_->of(*b);
    return base_;
}

std::vector<const NativeType*> NativeType::interfaces() const {
    if (!info_) return interfaces_;
    std::vector<const NativeType*> out;
    for (const engine::TypeInfo* i : info_->interfaces()) out.push_back(&types_->of(*i));
    return out;
}

// Two arrays are decided by their elements alone: a String[] fits an Object[] because the elements
// are reference types and Object accepts String, while an Int32[] does not, since its elements are
// value types. For the rest, special generic cases come first, then a walk over the other type's
// bases and, recursively, their interfaces.
bool NativeType::isAssignableFrom(const NativeType& other) const {
    if (isArray() && other.isArray())
        return element_ == other.element_ ||
               (!other.element_->isValueType() && element_->isAssignableFrom(*other.element_));
    // A value boxed from a nullable is a value of it.
    if (genericDefinition_ && genericArguments_.front() == &other &&
        genericDefinition_->fullName() == "System.Nullable`1")
        return true;
    // A vector is a generic list of its elements.
    if (other.isArray() && genericDefinition_ && genericArguments_.front() == other.element_) {
        const std::string& definition = genericDefinition_->fullName();
        for (const char* list :
             {"System.Collections.Generic.IEnumerable`1",
              "System.Collections.Generic.ICollection`1", "System.Collections.Generic.IList`1",
              "System.Collections.Generic.IReadOnlyList`1",
              "System.Collections.Generic.IReadOnlyCollection`1"})
            if (definition == list) return true;
    }
    for (const NativeType* t = &other; t; t = t->base()) {
        if (t == this) return true;
        for (const NativeType* i : t->interfaces())
            if (isAssignableFrom(*i)) return true;
    }
    return false;
}

// Null is an instance of nothing here, so callers that accept null, such as coerce, must test for
// it first.
bool NativeType::isInstance(const HostObject& value) const {
    if (value.isNull()) return false;
    const NativeType* type = types_->typeOf(value);
    return type && isAssignableFrom(*type);
}

// Const because the member lists are mutable caches; this also lets NativeTypes add members to
// types it holds by const reference.
void NativeType::addMethod(std::shared_ptr<const NativeMethod> method) const {
    (method->isConstructor() ? constructors_ : methods_).push_back(std::move(method));
}

void NativeType::loadRegisteredMembers() const {
    if (membersLoaded_) return;
    // Set before the members are built, so a request made during the build sees what has been
    // added so far instead of starting a second build and duplicating members.
    membersLoaded_ = true;
    if (!info_) return;
    const NativeTypes& types = *types_;
    // A delegate type gets two members by hand, a constructor that refuses to run and an Invoke,
    // before the registry's own records are added.
    if (kind_ == Kind::Delegate) {
        // What the compiler calls to make one; the wrapper builds the delegate itself.
        auto unreachable = [](const HostObject&, std::vector<HostObject>&) -> HostObject {
            throw HostException(HostErrorKind::NotImplemented, "delegates are made by the wrapper");
        };
        addMethod(std::make_shared<NativeMethod>(
            *this, ".ctor", false,
            std::vector<const NativeType*>{&types.object(), types.number(NumberType::INTPTR)},
            nullptr, unreachable));
        // Interpreted code calls any delegate of the type through it, native functions too.
        const NativeType* result = &types.ofParam(info_->callbackResult());
        // The receiver is the callable itself. A receiver that holds no callable, or an empty one,
        // is reported as a null reference before any argument is converted.
        auto invoke = [&types, result](const HostObject& self, std::vector<HostObject>& args) {
            const auto* callable = self.get<std::shared_ptr<engine::Callable>>();
            if (!callable || !*callable)
                throw HostException(HostErrorKind::NullReference,
                                    "Object reference not set to an instance of an object.");
            return reflected([&] {
                std::vector<engine::Value> values = valuesOf(types, args);
                return types.fromValue((*callable)->call(values), *result);
            });
        };
        addMethod(std::make_shared<NativeMethod>(
            *this, "Invoke", false, paramTypes(types, info_->callbackParams()), result, invoke));
    }
    for (const engine::ConstructorInfo& c : info_->constructors()) {
        // The wrappers here and below hold references to the registry's records, so those records
        // must stay in place for as long as the member can be called. The receiver is ignored, and
        // the new object is converted with this type as the declared one.
        auto call = [&types, &c, this](const HostObject&, std::vector<HostObject>& args) {
            return reflected(
                [&] { return types.fromValue(c.invoke(valuesOf(types, args)), *this); });
        };
        addMethod(std::make_shared<NativeMethod>(*this, ".ctor", false, paramTypes(types, c.params),
                                                 nullptr, call));
    }
    for (const engine::MethodInfo& m : info_->methods()) {
        // The result type is resolved now, while the wrapper is made, so a call only converts the
        // value.
        const NativeType* result = &types.ofParam(m.result);
        auto call = [&types, &m, result](const HostObject& self, std::vector<HostObject>& args) {
            return reflected([&] {
                engine::Value out = m.invoke(types.toValue(self), valuesOf(types, args));
                return types.fromValue(out, *result);
            });
        };
        addMethod(std::make_shared<NativeMethod>(*this, m.name, m.isStatic,
                                                 paramTypes(types, m.params), result, call));
    }
    for (const engine::FieldInfo& f : info_->fields()) {
        const NativeType& type = types.ofParam(f.type);
        auto get = [&types, &f, &type](const HostObject& self) {
            return reflected([&] { return types.fromValue(f.get(types.toValue(self)), type); });
        };
        // Stays empty for a read-only field, which is how NativeField learns that there is nothing
        // to write through.
        NativeField::Setter set;
        if (!f.readOnly())
            set = [&types, &f](const HostObject& self, const HostObject& value) {
                reflected([&] {
                    f.set(types.toValue(self), types.toValue(value));
                    return 0;
                });
            };
        fields_.push_back(
            std::make_shared<NativeField>(*this, f.name, f.isStatic, type, get, std::move(set)));
    }
    // Enumeration constants become static fields of the enumeration's own type. The number is
    // copied into the getter, so reading the field yields a HostEnum without going back to the
    // registry.
    for (const engine::EnumValue& v : info_->enumValues()) {
        auto get = [this, value = v.value](const HostObject&) { return enumValue(value); };
        fields_.push_back(std::make_shared<NativeField>(*this, v.name, true, *this, get, nullptr));
    }
}

std::vector<std::shared_ptr<const NativeMethod>> NativeType::constructors() const {
    loadRegisteredMembers();
    return constructors_;
}

std::vector<std::shared_ptr<const NativeMethod>> NativeType::methods() const {
    loadRegisteredMembers();
    std::vector<std::shared_ptr<const NativeMethod>> out = methods_;
    const NativeType* b = base();
    if (!b) return out;
    // Inherited methods are compared with the type's own ones alone, hence the count taken before
    // any are appended. If the type declares Run(Int32) and its base has Run(Int32) and
    // Run(String), the result holds its own Run(Int32) followed by the base's Run(String). The
    // recursive call has already applied the same rule further up.
    std::size_t own = out.size();
    for (auto& inherited : b->methods()) {
        bool hidden = std::any_of(out.begin(), out.begin() + own, [&](const auto& m) {
            return m->name() == inherited->name() && m->parameters() == inherited->parameters();
        });
        if (!hidden) out.push_back(inherited);
    }
    return out;
}

// Unlike methods, a base field of the same name is kept. Own fields come first, so findField
// returns the one nearest to this type.
std::vector<std::shared_ptr<const NativeField>> NativeType::fields() const {
    loadRegisteredMembers();
    std::vector<std::shared_ptr<const NativeField>> out = fields_;
    if (const NativeType* b = base())
        for (auto& f : b->fields()) out.push_back(f);
    return out;
}

// Takes the first match in the order of methods(), so the type's own method is found before an
// inherited one. There is no conversion of parameters: a search for Int64 does not find a method
// taking Int32.
std::shared_ptr<const NativeMethod> NativeType::findMethod(
    std::string_view name, std::span<const NativeType* const> params) const {
    for (auto& m : methods())
        if (m->name() == name && m->hasParameters(params)) return m;
    return nullptr;
}

std::shared_ptr<const NativeMethod> NativeType::findConstructor(
    std::span<const NativeType* const> params) const {
    for (auto& c : constructors())
        if (c->hasParameters(params)) return c;
    return nullptr;
}

std::shared_ptr<const NativeField> NativeType::findField(std::string_view name) const {
    for (auto& f : fields())
        if (f->name() == name) return f;
    return nullptr;
}

// Primitives with a box of their own return a typed zero, so that the result has the right variant
// alternative. IntPtr, UIntPtr and Decimal have no case and go on to the steps below, where
// makeDefault_ may supply a value. A registered value type is constructed without arguments, and
// whatever remains gives null.
HostObject NativeType::defaultValue() const {
    switch (number_) {
        case NumberType::BOOL:
            return false;
        case NumberType::CHAR:
            return char16_t{0};
        case NumberType::SBYTE:
            return int8_t{0};
        case NumberType::BYTE:
            return uint8_t{0};
        case NumberType::INT16:
            return int16_t{0};
        case NumberType::UINT16:
            return uint16_t{0};
        case NumberType::INT32:
            return int32_t{0};
        case NumberType::UINT32:
            return uint32_t{0};
        case NumberType::INT64:
            return int64_t{0};
        case NumberType::UINT64:
            return uint64_t{0};
        case NumberType::FLOAT:
            return 0.0f;
        case NumberType::DOUBLE:
            return 0.0;
        default:
            break;
    }
    if (isEnum()) return enumValue(0);
    if (kind_ == Kind::ValueType && info_)
        return reflected([&] { return types_->fromValue(info_->construct({}), *this); });
    if (makeDefault_) return makeDefault_();
    return nullptr;
}

// A value type never reaches the constructor search, so it needs no parameterless constructor.
HostObject NativeType::createInstance() const {
    if (isValueType()) return defaultValue();
    auto constructor = findConstructor({});
    if (!constructor)
        throw HostException(HostErrorKind::MissingMember,
                            "no public parameterless constructor: " + fullName_);
    std::vector<HostObject> none;
    return constructor->invoke(nullptr, none);
}

// Three routes by target: primitives go through a VBox of the target's number type, enumerations
// through a 64-bit integer, and other types are checked and copied. IntPtr, UIntPtr and Decimal
// take the last route.
HostObject NativeType::coerce(const HostObject& value) const {
    if (number_ != NumberType::IsNotNumber && number_ != NumberType::INTPTR &&
        number_ != NumberType::UINTPTR && number_ != NumberType::DECIMAL) {
        VBox converted(VBox::stackKindOf(number_), number_);
        converted.SetDirect(value);
        return converted.BoxDefine();
    }
    if (isEnum()) {
        // A value of this very enumeration is returned as it is. Anything else is read as a 64-bit
        // number, so an Int32 of 3 becomes this enumeration's value 3.
        if (const HostEnum* e = value.get<HostEnum>(); e && e->type == this) return value;
        VBox converted(NumberOnStack::Int64, NumberType::INT64);
        converted.SetDirect(value);
        return enumValue(converted.v64);
    }
    // An interpreter number stored as an object becomes the native number it stands for.
    HostObject stored = value.box() ? value.box()->BoxDefine() : value;
    if (!stored.isNull() && !isInstance(stored))
        throw HostException(HostErrorKind::InvalidCast,
                            "Unable to cast a value to " + fullName_ + ".");
    // The copy keeps two variables of a value type apart, so a change made through one does not
    // show in the other.
    return stored.memberwiseCopy();
}

// The number is not compared with the declared constants, so a combination of flags such as 1 | 4
// = 5 is accepted even when no constant has the value 5.
HostObject NativeType::enumValue(int64_t value) const {
    if (!isEnum()) throw HostException(HostErrorKind::InvalidCast, fullName_ + " is not an enum");
    return HostEnum{this, value};
}
