/*
 * Runs interpreted methods for callers that hold them as IMethod. Invoke first settles the target
 * through callTarget, then executes the body in the thread's context; a constructor returns its
 * receiver, and other results pass through crossBound. The override found for a receiver type, the
 * prepared body and the facts about numeric parameters are worked out on first need and kept.
 * Replacing the return type or parameter list makes those numeric facts be read again.
 */
#include "interp/runtime/Method_Common_Kestrum.h"

#include "interp/metadata/IlMethodDef.h"
#include "interp/metadata/IlParameter.h"
#include "interp/metadata/IlTypeRef.h"
#include "interp/runtime/CodeBody.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/ICLRType_System.h"
#include "interp/runtime/ICrossBind.h"
#include "interp/runtime/IKestrum_Environment.h"
#include "interp/runtime/IKestrum_Logger.h"
#include "interp/runtime/Kestrum_Instance.h"
#include "interp/runtime/NativeType.h"
#include "interp/runtime/NativeTypes.h"
#include "interp/runtime/ThreadContext.h"
#include "interp/runtime/Type_Common_Kestrum.h"
#include "interp/runtime/ValueOnStack.h"

namespace {

const IlMethodDef& checked(const IlMethodDef* method) {
    if (!method) throw HostException(HostErrorKind::Exception, "not allow null method.");
    return *method;
}

[[noreturn]] void nullReference() {
    throw HostException(HostErrorKind::NullReference,
                        "Object reference not set to an instance of an object.");
}

// A generic method's own type parameters resolve to nothing: those entries stay null, so that
// the method can still be listed and looked up by name.
MethodParamList parameterList(IKestrum_Environment& env, const IlMethodDef& method) {
    // fromMethodRef gives the whole list or throws. On failure each parameter is resolved
    // separately, so one unknown type costs only its own entry; enumerations keep their own type
    // in this pass.
    try {
        return MethodParamList::fromMethodRef(env, method);
    } catch (const std::exception&) {
        std::vector<ICLRType*> types;
        for (const IlParameter& p : method.parameters()) {
            try {
                types.push_back(env.GetType(p.type()->fullName()));
            } catch (const std::exception&) {
                types.push_back(nullptr);
            }
        }
        return MethodParamList::Make(std::move(types));
    }
}

// A type without a native counterpart, or a null entry from parameterList, does not count as a
// number.
bool isNumber(const ICLRType* type) {
    const NativeType* native = type ? type->TypeForSystem() : nullptr;
    return native && ValueOnStack::HasBox(ValueOnStack::GetTypeCode(*native));
}

bool isVoid(const ICLRType* type) {
    // Native types are compared by address with the entry of the registry they belong to.
    const NativeType* native = type ? type->TypeForSystem() : nullptr;
    return native && native == &native->types().voidType();
}

bool isSingle(const ICLRType* type) {
    const NativeType* native = type ? type->TypeForSystem() : nullptr;
    return native && native == native->types().number(NumberType::FLOAT);
}

const IlMethodDef* definitionOf(const IMethod* method) {
    // A null method or one of another kind gives null, which never equals a method's own
    // definition.
    auto* sharp = dynamic_cast<const Method_Common_Kestrum*>(method);
    return sharp ? &sharp->method_Kestrum() : nullptr;
}

}  // namespace

// The members are initialized in declaration order, so checked rejects a null method before the
// return type and parameters are read from it.
Method_Common_Kestrum::Method_Common_Kestrum(Type_Common_Kestrum& type, const IlMethodDef* method)
    : declaringType_(&type),
      method_(&checked(method)),
      returnType_(type.env()->GetType(method->returnType()->fullName())),
      paramList_(parameterList(*type.env(), *method)),
      isCtor_(method->name() == ".ctor"),
      isStatic_(method->isStatic()) {}

Method_Common_Kestrum::~Method_Common_Kestrum() = default;

void Method_Common_Kestrum::prepareBody() const {
    // A method without a body leaves body_ null, so callers of preparedBody must expect null.
    if (method_->hasBody())
        body_ = std::make_shared<const CodeBody>(*declaringType_->env(), *method_);
}

HostObject Method_Common_Kestrum::Invoke(ThreadContext* context, const HostObject& _this,
                                         std::span<const HostObject> _params) {
    return Invoke(context, _this, _params, true);
}

HostObject Method_Common_Kestrum::Invoke(ThreadContext* context, const HostObject& _this,
                                         std::span<const HostObject> _params, bool bVisual) {
    ThreadContext& ctx = ThreadContext::current(context);
    // The target gets the form without bVisual, so an interpreted one looks for an override for
    // this receiver again before it runs.
    if (IMethod& target = callTarget(_this, bVisual); &target != this)
        return target.Invoke(&ctx, _this, _params);
    if (isCtor_) {
        HostObject receiver = receiverFor(_this);
        // What the body returns is dropped: the caller of a constructor gets the object that was
        // filled.
        ctx.ExecuteFunc(*this, receiver, _params);
        return receiver;
    }
    return crossBound(ctx, ctx.ExecuteFunc(*this, _this, _params));
}

IMethod& Method_Common_Kestrum::callTarget(const HostObject& _this, bool bVisual) {
    // Non-virtual methods and calls with bVisual off skip the receiver check, so a null receiver
    // passes through here.
    if (!bVisual || !method_->isVirtual()) return *this;
    const auto* instance = _this.get<std::shared_ptr<Kestrum_Instance>>();
    if (!instance || !*instance) nullReference();
    ICLRType_Sharp* receiverType = (*instance)->type();
    // A receiver of the declaring type itself needs no lookup.
    if (receiverType && receiverType != declaringType_)
        if (IMethod* target = overrideFor(*receiverType)) return *target;
    return *this;
}

HostObject Method_Common_Kestrum::receiverFor(const HostObject& _this) const {
    const auto* instance = _this.get<std::shared_ptr<Kestrum_Instance>>();
    return instance && *instance ? _this : declaringType_->InitObj();
}

IMethod* Method_Common_Kestrum::overrideFor(ICLRType_Sharp& receiverType) {
    auto it = overrides_.find(&receiverType);
    // A stored null is an answer too: the search was made and this method applies, so it is not
    // repeated.
    if (it != overrides_.end()) return it->second.get();
    std::shared_ptr<IMethod> target = receiverType.GetVMethod(*this);
    // Another wrapper over the same definition counts as this method. Storing null for it keeps
    // the body prepared here in use and avoids wrappers holding each other.
    if (!target || target.get() == this || definitionOf(target.get()) == method_) target = nullptr;
    return overrides_.emplace(&receiverType, std::move(target)).first->second.get();
}

HostObject Method_Common_Kestrum::crossBound(ThreadContext& context,
                                             const HostObject& result) const {
    const auto* instance = result.get<std::shared_ptr<Kestrum_Instance>>();
    // Only a non-null interpreted object returned where the signature names a native type can need
    // a binding; everything else goes back unchanged, as does an object whose return type has no
    // binder.
    if (!instance || !*instance || !dynamic_cast<ICLRType_System*>(returnType_)) return result;
    ICrossBind* bind = context.environment().GetCrossBind(*returnType_->TypeForSystem());
    return bind ? bind->CreateBind(**instance) : result;
}

HostObject Method_Common_Kestrum::Invoke(ThreadContext* context, const HostObject& _this,
                                         std::span<const HostObject> _params, bool bVisual, bool) {
    ThreadContext* ctx = context ? context : ThreadContext::activeContext();
    // Taken before the call, so that a failure drops the frames this call added and keeps those of
    // its callers.
    std::size_t depth = ctx ? ctx->GetStackFrames().size() : 0;
    try {
        return Invoke(context, _this, _params, bVisual);
    } catch (const std::exception& error) {
        // There is no stack to dump without a context, so the failure is passed on inside a new
        // exception.
        if (!ctx)
            throw HostException(HostErrorKind::Exception, "当前线程没有创建ThreadContext,无法Dump",
                                HostException::from(error));
        // The dump must be written before the stacks are cut, while the failed frames are still on
        // them.
        if (IKestrum_Logger* logger = ctx->environment().logger()) logger->Log_Error(ctx->Dump());
        // The frames the failure left are logged; later calls must not find them below theirs.
        ctx->TruncateStacks(depth);
        // Rethrows the original exception, so callers can still catch it by its own type.
        throw;
    }
}

bool Method_Common_Kestrum::numbersOnly(const IMethod& method) {
    // A method without a result qualifies, provided its parameters do.
    if (!isVoid(method.ReturnType()) && !isNumber(method.ReturnType())) return false;
    const MethodParamList& params = method.ParamList();
    for (std::size_t i = 0; i < params.Count(); ++i)
        if (!isNumber(params[i])) return false;
    return true;
}

void Method_Common_Kestrum::learnForms() const {
    numbersOnly_ = numbersOnly(*this);
    // This can run again after setParamList, so bits from the earlier list must be cleared. Bit i
    // stands for parameter i: for (float, int, float) bits 0 and 2 are set, giving 5.
    singleParams_ = 0;
    for (std::size_t i = 0; i < paramList_.Count() && i < 64; ++i)
        if (isSingle(paramList_[i])) singleParams_ |= uint64_t(1) << i;
    // Set last, so a failure while reading the types leaves the facts to be learned on the next
    // request.
    formsKnown_ = true;
}

bool Method_Common_Kestrum::singleParamOutside(std::size_t i) const {
    // Parameters from index 64 on have no bit in the mask, so their type is examined on each call;
    // an index beyond the list fails.
    return isSingle(paramList_[i]);
}

bool Method_Common_Kestrum::numbersOnly() const {
    if (!formsKnown_) learnForms();
    return numbersOnly_;
}

std::string Method_Common_Kestrum::Name() const {
    return method_->name();
}

const std::string& Method_Common_Kestrum::name() const {
    return method_->name();
}

ICLRType* Method_Common_Kestrum::DeclaringType() const {
    return declaringType_;
}
