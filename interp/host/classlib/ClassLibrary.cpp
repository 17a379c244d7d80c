/*
 * Turns short declarations of library types and members into entries of the reflection service
 * behind types_. addAll runs the areas in a fixed order; they create types through the define
 * functions and attach members with method, staticMethod, constructor, genericMethod and
 * staticField. The object holds just the pointer to the service, so a copy of it works on the same
 * types. Generic definitions are filled in later: the callback stored by defineGeneric may look up
 * types that did not exist when the definition was made.
 */
#include "interp/host/classlib/ClassLibrary.h"

#include "interp/runtime/HostException.h"
#include "interp/runtime/NativeTypes.h"

void ClassLibrary::addAll() {
    // Runs first because members added later look up its interfaces by name, such as
    // System.Collections.IList for List`1, and core throws for a name that is not yet defined.
    addInterfaces();
    addObjects();
    addStrings();
    addStringBuilder();
    addNumbers();
    addMath();
    addConversions();
    addCharacters();
    addValues();
    addEnums();
    addTimes();
    addArrays();
    addCollections();
    addContainers();
    addDelegates();
    addExceptions();
    addThreading();
    addCultures();
}

const NativeType& ClassLibrary::core(std::string_view fullName) const {
    const NativeType* type = types_->findCore(fullName);
    // Callers use the returned reference unchecked, so a missing name has to end in an exception
    // here.
    if (!type)
        throw HostException(HostErrorKind::MissingMember, "no core type " + std::string(fullName));
    return *type;
}

NativeType& ClassLibrary::define(Kind kind, std::string ns, std::string name,
                                 const NativeType* base) {
    return types_->addCore(kind, std::move(ns), std::move(name), base);
}

NativeType& ClassLibrary::defineGeneric(Kind kind, std::string ns, std::string name,
                                        const NativeType* base, int arity,
                                        InstanceMembers members) {
    NativeType& type = define(kind, std::move(ns), std::move(name), base);
    type.genericArity_ = arity;
    // Stored, not run: nothing in members is looked up at this point.
    type.instanceMembers_ = std::move(members);
    return type;
}

NativeType& ClassLibrary::defineEnum(std::string ns, std::string name,
                                     std::vector<std::string> constants) {
    NativeType& type = define(Kind::Enum, std::move(ns), std::move(name), &core("System.Enum"));
    for (std::size_t i = 0; i < constants.size(); ++i)
        staticField(type, constants[i], type, [&type, i](const HostObject&) {
            return type.enumValue(static_cast<int64_t>(i));
        });
    return type;
}

void ClassLibrary::setInterfaces(const NativeType& type,
                                 std::vector<const NativeType*> interfaces) {
    // Replaces the whole list instead of adding to it, so callers pass the complete set. The cast
    // lets callers work with the const references that lookups return.
    const_cast<NativeType&>(type).interfaces_ = std::move(interfaces);
}

void ClassLibrary::setDefault(const NativeType& type, std::function<HostObject()> make) {
    const_cast<NativeType&>(type).makeDefault_ = std::move(make);
}

const NativeType& ClassLibrary::generic(std::string_view definition, Params arguments) const {
    return types_->instantiate(core(definition), std::move(arguments));
}

const NativeType& ClassLibrary::number(NumberType type) const {
    return *types_->number(type);
}

const NativeType& ClassLibrary::object() const {
    return types_->object();
}

const NativeType& ClassLibrary::text() const {
    return types_->string();
}

const NativeType& ClassLibrary::none() const {
    return types_->voidType();
}

const NativeType& ClassLibrary::arrayOf(const NativeType& element) const {
    return types_->arrayOf(element);
}

const NativeType& ClassLibrary::byRefOf(const NativeType& element) const {
    return types_->byRefOf(element);
}

void ClassLibrary::method(const NativeType& on, std::string name, Params params,
                          const NativeType* result, Call call) {
    on.addMethod(std::make_shared<NativeMethod>(on, std::move(name), false, std::move(params),
                                                result, std::move(call)));
}

void ClassLibrary::staticMethod(const NativeType& on, std::string name, Params params,
                                const NativeType* result, Call call) {
    on.addMethod(std::make_shared<NativeMethod>(on, std::move(name), true, std::move(params),
                                                result, std::move(call)));
}

void ClassLibrary::constructor(const NativeType& on, Params params, Call call) {
    // An instance constructor is recorded as a non-static method with the reserved name .ctor and
    // no result type.
    on.addMethod(std::make_shared<NativeMethod>(on, ".ctor", false, std::move(params), nullptr,
                                                std::move(call)));
}

void ClassLibrary::genericMethod(const NativeType& on, std::string name, bool isStatic, int arity,
                                 int paramCount, NativeMethod::Instantiate instantiate) {
    // Built before name is moved from below; afterwards name could no longer be read.
    std::string fullName = on.fullName() + "::" + name;
    auto definition = std::make_shared<NativeMethod>(
        on, std::move(name), isStatic, Params(paramCount, &on.types().object()),
        &on.types().object(), [fullName](const HostObject&, Args&) -> HostObject {
            throw HostException(HostErrorKind::InvalidOperation,
                                "Late bound operations cannot be performed on open generic "
                                "methods: " +
                                    fullName);
        });
    definition->makeGeneric(arity, std::move(instantiate));
    on.addMethod(std::move(definition));
}

void ClassLibrary::staticField(const NativeType& on, std::string name, const NativeType& type,
                               NativeField::Getter get) {
    on.fields_.push_back(
        std::make_shared<NativeField>(on, std::move(name), true, type, std::move(get), nullptr));
}
