/*
 * Presents one native type to interpreted code: it finds methods and fields, tests and creates
 * instances, and binds methods to delegates. A lookup asks the NativeType and wraps what it finds
 * in Method_Common_System or Field_Common_System, keeping no cache of its own. CreateDelegate
 * covers the opposite direction, where native code calls a Callable whose closure turns engine
 * values into host objects, invokes the wrapped method and turns the result back. A missing field
 * or generic method, or a target that does not fit the delegate, raises a HostException.
 */
#include "interp/runtime/Type_Common_System.h"

#include <vector>

#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/Value.h"
#include "interp/runtime/BoundDelegate.h"
#include "interp/runtime/Field_Common_System.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/HostLayer.h"
#include "interp/runtime/MethodParamList.h"
#include "interp/runtime/Method_Common_System.h"
#include "interp/runtime/NativeField.h"
#include "interp/runtime/NativeMethod.h"
#include "interp/runtime/NativeType.h"
#include "interp/runtime/NativeTypes.h"

// Keeps the addresses of env and type without owning them, so both must outlive this object.
Type_Common_System::Type_Common_System(IKestrum_Environment& env, const NativeType& type,
                                       std::vector<ICLRType*> subTypes)
    : env_(&env),
      type_(&type),
      subTypes_(std::move(subTypes)),
      fullNameWithAssembly_(type.assemblyQualifiedName()) {}

HostObject Type_Common_System::CreateDelegate(const NativeType& deletype, const HostObject& _this,
                                              std::shared_ptr<IMethod_System> _method) {
    const NativeMethod& native = _method->method_System();
    const engine::TypeInfo* info = deletype.info();
    if (!info || info->kind() != engine::TypeKind::Callback)
        throw HostException(HostErrorKind::InvalidCast,
                            deletype.fullName() + " is not a delegate type");
    // Only the parameter count is compared here, not the types: a two-parameter method passes for
    // a two-parameter callback. Constructors are refused whatever their count.
    if (native.isConstructor() || native.parameters().size() != info->callbackParams().size())
        throw HostException(HostErrorKind::Argument,
                            "Cannot bind to the target method because its signature differs "
                            "from that of the delegate type.");
    const NativeTypes& types = deletype.types();
    const NativeType* result = &types.ofParam(info->callbackResult());
    // A static method drops the _this it was given, so the delegate carries an empty target.
    HostObject target = _method->isStatic() ? HostObject() : _this;
    auto key = engine::DelegateKey::named(&native, native.name());
    // The closure takes over _method, which keeps the wrapper alive as long as the closure itself.
    // types is held by reference and must live at least as long.
    auto call = [&types, &native, result, method = std::move(_method)](
                    const HostObject& target, std::span<const engine::Value> values) {
        std::vector<HostObject> args;
        args.reserve(values.size());
        // Stops at the shorter of the two lists, so native.parameters() is not indexed past its
        // end.
        for (std::size_t i = 0; i < values.size() && i < native.parameters().size(); ++i)
            args.push_back(types.fromValue(values[i], *native.parameters()[i]));
        HostObject out = method->Invoke(nullptr, target, args);
        // Void is recognised by address, which needs ofParam and voidType to hand out the same
        // NativeType object.
        if (result == &types.voidType()) return engine::Value();
        return types.toValue(hostlayer::delegateResult(*result, out));
    };
    return HostObject(std::shared_ptr<engine::Callable>(
        std::make_shared<BoundDelegate>(*info, key, std::move(target), std::move(call))));
}

std::string Type_Common_System::Name() const {
    return type_->name();
}

std::string Type_Common_System::FullName() const {
    return type_->fullName();
}

std::shared_ptr<IMethod> Type_Common_System::GetMethod(const std::string& funcname,
                                                       const MethodParamList& types) {
    const auto& params = types.ToArraySystem();
    // Constructors are kept apart from methods in NativeType, so the name .ctor selects the other
    // lookup.
    auto method =
        funcname == ".ctor" ? type_->findConstructor(params) : type_->findMethod(funcname, params);
    return std::make_shared<Method_Common_System>(*this, std::move(method));
}

std::vector<std::shared_ptr<IMethod>> Type_Common_System::GetMethods(const std::string& funcname) {
    std::vector<std::shared_ptr<IMethod>> out;
    // The name filter also runs over the constructor list. Overloads come back in list order, and
    // an unknown name gives an empty vector, not an exception.
    for (auto& m : funcname == ".ctor" ? type_->constructors() : type_->methods())
        if (m->name() == funcname) out.push_back(std::make_shared<Method_Common_System>(*this, m));
    return out;
}

// Constructors are not included; GetMethods(".ctor") returns those.
std::vector<std::shared_ptr<IMethod>> Type_Common_System::GetAllMethods() {
    std::vector<std::shared_ptr<IMethod>> out;
    for (auto& m : type_->methods())
        out.push_back(std::make_shared<Method_Common_System>(*this, m));
    return out;
}

HostObject Type_Common_System::InitObj() {
    return type_->createInstance();
}

std::shared_ptr<IMethod> Type_Common_System::GetMethodT(const std::string& funcname,
                                                        const MethodParamList& TTypes,
                                                        const MethodParamList& types) {
    // Parameter types are not compared: the counts pick the definition.
    for (auto& m : type_->methods()) {
        // With one type argument and two parameters, the first method of that name with generic
        // arity 1 and two parameters is taken; later ones with the same counts are not reached.
        if (m->name() != funcname || m->genericArity() != static_cast<int>(TTypes.Count()) ||
            m->parameters().size() != types.Count())
            continue;
        return std::make_shared<Method_Common_System>(*this,
                                                      m->instantiate(TTypes.ToArraySystem()));
    }
    throw HostException(HostErrorKind::MissingMember,
                        "no generic method " + FullName() + "::" + funcname + " with " +
                            std::to_string(TTypes.Count()) + " type arguments");
}

std::shared_ptr<IField> Type_Common_System::GetField(const std::string& name) {
    auto field = type_->findField(name);
    if (!field)
        throw HostException(HostErrorKind::MissingMember,
                            "no public field " + name + " in " + FullName());
    return std::make_shared<Field_Common_System>(*env_, std::move(field));
}

std::vector<std::string> Type_Common_System::GetFieldNames() {
    std::vector<std::string> names;
    for (auto& f : type_->fields()) names.push_back(f->name());
    return names;
}

bool Type_Common_System::IsInst(const HostObject& obj) {
    return type_->isInstance(obj);
}

ICLRType* Type_Common_System::GetNestType(IKestrum_Environment*, const std::string&) {
    throw HostException(HostErrorKind::NotImplemented,
                        "The method or operation is not implemented.");
}

bool Type_Common_System::IsEnum() const {
    return type_->isEnum();
}
