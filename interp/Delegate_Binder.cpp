/*
 * Wraps an interpreted method as a native callback. MakeDelegate resolves the parameter and result
 * types once; each later call converts the native values to interpreted arguments, invokes the
 * method and passes its result through ResultAs before it becomes an engine::Value.
 */
#include "interp/Delegate_Binder.h"

#include <vector>

#include "engine/reflect/Callable.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/Value.h"
#include "interp/HostException.h"
#include "interp/IMethod.h"
#include "interp/Kestrum_Instance.h"
#include "interp/NativeType.h"
#include "interp/NativeTypes.h"
#include "interp/VBox.h"

HostObject Delegate_Binder::MakeDelegate(const NativeType& deleType,
                                         std::shared_ptr<Kestrum_Instance> instance,
                                         std::shared_ptr<IMethod> method) {
    const engine::TypeInfo* info = deleType.info();
    if (!info || info->kind() != engine::TypeKind::Callback || !method)
        throw HostException(HostErrorKind::InvalidCast,
                            deleType.fullName() + " is not a delegate type");
    if (info->callbackParams().size() > 4)
        throw HostException(HostErrorKind::Exception, "还没有支持这么多参数的委托");
    const NativeTypes& types = deleType.types();
    // The closure keeps these pointers and a reference to the type table, so the table must
    // outlive the delegate.
    std::vector<const NativeType*> params;
    for (const engine::ParamType& p : info->callbackParams()) params.push_back(&types.ofParam(p));
    const NativeType* result = &types.ofParam(info->callbackResult());
    // The target holds a shared pointer, so the delegate keeps its instance alive.
    HostObject target = instance ? HostObject(instance) : HostObject();
    // The key must be built before method is moved into the closure below.
    auto key = engine::DelegateKey::named(instance.get(), method->Name());
    auto call = [&types, params = std::move(params), result, target = std::move(target),
                 method = std::move(method)](std::span<const engine::Value> values) {
        std::vector<HostObject> args;
        args.reserve(params.size());
        // Surplus values are dropped, and missing ones leave args shorter than the parameter list.
        for (std::size_t i = 0; i < params.size() && i < values.size(); ++i)
            args.push_back(types.fromValue(values[i], *params[i]));
        // The context is the thread's; a failure is logged with the dump and reaches the caller.
        HostObject out = method->Invoke(nullptr, target, args, true, true);
        // Types are unique in their table, so comparing addresses is enough to recognise void.
        if (result == &types.voidType()) return engine::Value();
        return types.toValue(ResultAs(*result, out));
    };
    return HostObject(engine::Callable::of(key, std::move(call)));
}

HostObject Delegate_Binder::ResultAs(const NativeType& declared, const HostObject& result) {
    // IsNotNumber, decimal and the pointer-sized types have no conversion here: a box is only
    // unwrapped and other results pass unchanged.
    NumberType number = declared.numberType();
    const VBox* box = result.box();
    if (result.isNull() || number == NumberType::IsNotNumber || number == NumberType::DECIMAL ||
        number == NumberType::INTPTR || number == NumberType::UINTPTR)
        return box ? box->BoxDefine() : result;
    // The target number type is fixed first and the value set into it, so an Int32 box holding 5
    // for a declared Byte comes back as the byte 5.
    VBox converted(VBox::stackKindOf(number), number);
    if (box)
        converted.Set(*box);
    else
        converted.SetDirect(result);
    return converted.BoxDefine();
}
