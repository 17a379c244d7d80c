/*
 * Turns an interpreted method into a native delegate. MakeDelegate picks a bind tool by the
 * delegate type's shape, and the tool checks that shape and calls Bind, which wraps the method in
 * a closure. When native code calls the delegate, the closure converts the arguments, invokes the
 * method and passes its result through ResultAs. The chosen tools sit in one static map shared by
 * all environments.
 */
#include "interp/host/Delegate_Binder.h"

#include <vector>

#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/Value.h"
#include "interp/host/Delegate_BindTool.h"
#include "interp/host/Delegate_BindTool_Ret.h"
#include "interp/runtime/BoundDelegate.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/IMethod.h"
#include "interp/runtime/Kestrum_Instance.h"
#include "interp/runtime/NativeType.h"
#include "interp/runtime/NativeTypes.h"
#include "interp/runtime/VBox.h"
#include "interp/runtime/ValueOnStack.h"

namespace {

// Guards every use of the callback description: a type without engine info, or of another kind,
// throws InvalidCast instead of being read as a callback.
const engine::TypeInfo& callbackInfo(const NativeType& deleType) {
    const engine::TypeInfo* info = deleType.info();
    if (!info || info->kind() != engine::TypeKind::Callback)
        throw HostException(HostErrorKind::InvalidCast,
                            deleType.fullName() + " is not a delegate type");
    return *info;
}

bool returnsNothing(const engine::TypeInfo& info) {
    return info.callbackResult().kind == engine::ParamKind::Void;
}

}  // namespace

HostObject Delegate_Binder::MakeDelegate(const NativeType& deleType,
                                         std::shared_ptr<Kestrum_Instance> instance,
                                         std::shared_ptr<IMethod> method) {
    // Must precede the isStatic call, which dereferences the method.
    if (!method)
        throw HostException(HostErrorKind::NullReference,
                            "Object reference not set to an instance of an object.");
    // A static method has no target, so an instance passed along is dropped; the delegate's key
    // then holds a null target whatever the caller gave.
    if (method->isStatic()) instance = nullptr;
    // The null context is stored in the closure, which leaves the choice of context to the moment
    // the delegate is called.
    return GetBindTool(deleType)->CreateDele(deleType, nullptr, std::move(instance),
                                             std::move(method));
}

std::shared_ptr<IDelegate_BindTool> Delegate_Binder::GetBindTool(const NativeType& deleType) {
    auto found = mapBind.find(deleType.fullName());
    // A hit skips the callback check here; CheckShape repeats it when the built-in tools create
    // the delegate.
    if (found != mapBind.end()) return found->second;
    const engine::TypeInfo& info = callbackInfo(deleType);
    const int count = static_cast<int>(info.callbackParams().size());
    // Four parameters still get a tool, five throw, and nothing is entered in the map for the
    // refused type.
    if (count > 4) throw HostException(HostErrorKind::Exception, "还没有支持这么多参数的委托");
    std::shared_ptr<IDelegate_BindTool> tool =
        returnsNothing(info)
            ? std::shared_ptr<IDelegate_BindTool>(std::make_shared<Delegate_BindTool>(count))
            : std::make_shared<Delegate_BindTool_Ret>(count);
    mapBind.emplace(deleType.fullName(), tool);
    return tool;
}

void Delegate_Binder::RegBind(const NativeType& deleType,
                              std::shared_ptr<IDelegate_BindTool> tool) {
    mapBind[deleType.fullName()] = std::move(tool);
}

// Needed although the tool was chosen by shape, because tools are found by name only and RegBind
// can enter any tool. A tool for 2 parameters throws on a delegate type with 3, and a tool without
// a result throws on a type that has one.
void Delegate_Binder::CheckShape(const NativeType& deleType, int paramCount, bool hasResult) {
    const engine::TypeInfo& info = callbackInfo(deleType);
    if (static_cast<int>(info.callbackParams().size()) != paramCount ||
        returnsNothing(info) == hasResult)
        throw HostException(HostErrorKind::Argument,
                            "Cannot bind to the target method because its signature differs "
                            "from that of the delegate type.");
}

HostObject Delegate_Binder::Bind(const NativeType& deleType, ThreadContext* context,
                                 std::shared_ptr<Kestrum_Instance> _this,
                                 std::shared_ptr<IMethod> method) {
    const engine::TypeInfo& info = callbackInfo(deleType);
    // The closure keeps this by reference and the parameter types as raw pointers, so the type
    // table must be alive whenever the delegate is called.
    const NativeTypes& types = deleType.types();
    std::vector<const NativeType*> params;
    for (const engine::ParamType& p : info.callbackParams()) params.push_back(&types.ofParam(p));
    const NativeType* result = &types.ofParam(info.callbackResult());
    HostObject target = _this ? HostObject(_this) : HostObject();
    // Built from the target's address and the method's name, so binding the same pair again gives
    // a key from the same parts. It has to be made before method is moved into the closure.
    auto key = engine::DelegateKey::named(_this.get(), method->Name());
    // A second owner of the method, handed to BoundDelegate, since the closure below takes the
    // first.
    std::shared_ptr<IMethod> runs = method;
    auto call = [&types, params = std::move(params), result, context, method = std::move(method)](
                    const HostObject& target, std::span<const engine::Value> values) {
        std::vector<HostObject> args;
        args.reserve(params.size());
        // Stops at the shorter list: with 3 parameters and 2 values, 2 arguments are passed.
        for (std::size_t i = 0; i < params.size() && i < values.size(); ++i)
            args.push_back(types.fromValue(values[i], *params[i]));
        // Without a context the thread's runs it; a failure is logged with the dump and
        // reaches the native caller.
        HostObject out = method->Invoke(context, target, args, true, true);
        // A void delegate returns an empty value and its result is not converted.
        engine::Value value =
            result == &types.voidType() ? engine::Value() : types.toValue(ResultAs(*result, out));
        // Comes after the conversion, which still reads out.
        ValueOnStack::UnUseResult(out);
        return value;
    };
    return HostObject(std::shared_ptr<engine::Callable>(std::make_shared<BoundDelegate>(
        info, key, std::move(target), std::move(call), std::move(runs))));
}

HostObject Delegate_Binder::ResultAs(const NativeType& declared, const HostObject& result) {
    NumberType number = declared.numberType();
    const VBox* box = result.box();
    // Without a conversion to make, a box is unwrapped by its own definition and anything else
    // passes unchanged. This covers null, non-numbers, decimals and the two pointer-sized types,
    // even when the declared type is a number.
    if (result.isNull() || number == NumberType::IsNotNumber || number == NumberType::DECIMAL ||
        number == NumberType::INTPTR || number == NumberType::UINTPTR)
        return box ? box->BoxDefine() : result;
    // The target box takes both its stack kind and its number type from the declared type, so the
    // value is converted on being set and comes out as what the native caller expects.
    VBox converted(VBox::stackKindOf(number), number);
    if (box)
        converted.Set(*box);
    else
        converted.SetDirect(result);
    return converted.BoxDefine();
}
