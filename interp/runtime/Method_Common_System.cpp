/*
 * Carries calls from interpreted code into a NativeMethod. Invoke sends constructors to construct,
 * which hands delegate types on to delegateOver, and sends other methods to call with the receiver
 * that targetOf picks. Both convert a copy of the arguments before the native method runs, while
 * InvokeInPlace converts the caller's own list. Text concatenation is answered here without the
 * native method, but only through the overload with one flag or through InvokeInPlace. The copies
 * made by call come from a pool per thread, so nested calls do not share a list.
 */
#include "interp/runtime/Method_Common_System.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "interp/runtime/HostArray.h"
#include "interp/runtime/HostDelegate.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/HostLayer.h"
#include "interp/runtime/ICLRType.h"
#include "interp/runtime/ICLRType_Sharp.h"
#include "interp/runtime/ICLRType_System.h"
#include "interp/runtime/ICrossBind.h"
#include "interp/runtime/IKestrum_Environment.h"
#include "interp/runtime/IKestrum_Logger.h"
#include "interp/runtime/IMethod_System.h"
#include "interp/runtime/Kestrum_Instance.h"
#include "interp/runtime/NativeMethod.h"
#include "interp/runtime/NativeTypes.h"
#include "interp/runtime/RefFunc.h"
#include "interp/runtime/RefObj.h"
#include "interp/runtime/ThreadContext.h"
#include "interp/runtime/VBox.h"

namespace {

// Runs inside the constructor's initializer list, so a null method fails before the parameter list
// is built from it.
std::shared_ptr<const NativeMethod> checked(std::shared_ptr<const NativeMethod> method) {
    if (!method) throw HostException(HostErrorKind::Exception, "not allow null method.");
    return method;
}

// The integral value of a number, read through the decimal conversion.
int64_t integralOf(const HostObject& value) {
    VBox reading(NumberOnStack::Int64, NumberType::INT64);
    // An enumeration value carries its number and is read directly; anything else is converted by
    // SetDirect into the INT64 box, which leaves the result in v64.
    if (const HostEnum* e = value.get<HostEnum>())
        reading.v64 = e->value;
    else
        reading.SetDirect(value);
    return reading.v64;
}

// Rows A2 and B2: an integer given for an enumeration parameter becomes its value.
bool toEnum(const NativeType& param, const HostObject& arg, HostObject& out) {
    if (!param.isEnum()) return false;
    out = param.enumValue(integralOf(arg));
    return true;
}

// Rows B3 to B6: the same bits under the other signedness.
template <typename From, typename To>
bool resign(const NativeType& param, NumberType target, const HostObject& arg, HostObject& out) {
    // get yields null when the argument is not held as exactly From, so an argument of another
    // type is left for the next rule. An int64_t of -1 for a UINT64 parameter becomes
    // 18446744073709551615.
    const From* v = arg.get<From>();
    if (param.numberType() != target || !v) return false;
    out = static_cast<To>(*v);
    return true;
}

std::string textOf(const HostObject& value) {
    return value.isNull() ? "null" : value.toText();
}

// The interpreter's concatenation: a null part reads "null"; a single array joins its elements.
std::string concatenated(std::span<const HostObject> args) {
    if (args.size() == 1) {
        // A lone argument that is no array, or an empty array pointer, is turned into text like
        // any other part. With no arguments at all the loop below yields an empty text.
        auto* array = args[0].get<std::shared_ptr<HostArray>>();
        if (!array || !*array) return textOf(args[0]);
        std::string out;
        for (const HostObject& item : (*array)->values()) out += item.toText();
        return out;
    }
    std::string out;
    for (const HostObject& arg : args) out += textOf(arg);
    return out;
}

}  // namespace

// The parameter list reads *method_, so method_ has to stay declared before paramList_ in the
// class: members are initialized in declaration order, not in the order written here.
Method_Common_System::Method_Common_System(ICLRType& declaringType,
                                           std::shared_ptr<const NativeMethod> method)
    : declaringType_(&declaringType),
      method_(checked(std::move(method))),
      paramList_(MethodParamList::fromNativeMethod(*declaringType.env(), *method_)),
      namedConcat_(method_->name() == "Concat") {
    // A constructor keeps a null return type and both delegate flags false.
    if (method_->isConstructor()) return;
    returnType_ = declaringType.env()->GetType(*method_->returnType());
    const NativeType& type = method_->declaringType();
    const bool invoke = method_->name() == "Invoke" &&
                        declaringType.env()->nativeTypes().delegate().isAssignableFrom(type);
    // At most one of the two flags is set: a delegate type without info() belongs to the core
    // library, one with info() is a registered callback type.
    delegateInvoke_ = invoke && !type.info();
    callbackInvoke_ = invoke && type.info();
}

bool Method_Common_System::isStatic() const {
    return method_->isStatic();
}

std::string Method_Common_System::Name() const {
    return method_->name();
}

HostObject Method_Common_System::delegateOver(std::span<const HostObject> args) const {
    // Exactly two arguments are expected, the target and then the method pointer; another count or
    // an empty pointer ends as an invalid cast.
    const auto* pointer = args.size() == 2 ? args[1].get<std::shared_ptr<RefFunc>>() : nullptr;
    if (!pointer || !*pointer)
        throw HostException(HostErrorKind::InvalidCast, "Specified cast is not valid.");
    const std::shared_ptr<IMethod>& method = (*pointer)->method();
    const NativeType& deleType = method_->declaringType();
    // The core library's delegate types (Action, Func...) hold the method and its target.
    if (!deleType.info()) {
        if (!method) throw HostException(HostErrorKind::NullReference, "no method");
        // A static method drops whatever target was given, while an instance method needs one that
        // is not null.
        HostObject target = method->isStatic() ? HostObject() : args[0];
        if (!method->isStatic() && target.isNull())
            throw HostException(HostErrorKind::Argument,
                                "Delegate to an instance method cannot have null 'this'.");
        return HostObject(std::shared_ptr<LibraryObject>(std::make_shared<HostDelegate>(
            deleType, std::vector<HostDelegate::Entry>{{std::move(target), method}})));
    }
    // From here the delegate type is a registered one. The class declaring the method decides who
    // builds the delegate: an interpreted class goes through its instance's GetDelegate, a native
    // one through CreateDelegate.
    auto* sharp = method ? dynamic_cast<ICLRType_Sharp*>(method->DeclaringType()) : nullptr;
    if (!sharp) {
        auto* native = method ? dynamic_cast<ICLRType_System*>(method->DeclaringType()) : nullptr;
        auto callee = std::dynamic_pointer_cast<IMethod_System>(method);
        if (!native || !callee) throw HostException(HostErrorKind::NullReference, "no method");
        return native->CreateDelegate(deleType, args[0], std::move(callee));
    }
    const auto* target = args[0].get<std::shared_ptr<Kestrum_Instance>>();
    // A static method has no target, so the static instance of its class stands in as the keeper
    // of the delegate. A target that is not an interpreted object leaves this null and fails
    // below.
    std::shared_ptr<Kestrum_Instance> instance = method->isStatic() ? sharp->staticInstance()
                                                 : target           ? *target
                                                                    : nullptr;
    if (!instance)
        throw HostException(HostErrorKind::NullReference,
                            "Delegate to an instance method cannot have null 'this'.");
    // The instance keeps one delegate per method; a static method's is kept by its class.
    return instance->GetDelegate(nullptr, deleType, method,
                                 [&method](const NativeType& type, Kestrum_Instance& on, IMethod&) {
                                     // The static instance only keeps the delegate; it is not
                                     // passed on as the target, which stays null for a static
                                     // method.
                                     return hostlayer::makeDelegate(
                                         type, method->isStatic() ? nullptr : on.shared_from_this(),
                                         method);
                                 });
}

HostObject Method_Common_System::construct(std::span<const HostObject> args) const {
    // Delegate types leave before any conversion, since their second argument is a method pointer
    // and not a value to convert.
    if (declaringType_->env()->nativeTypes().delegate().isAssignableFrom(method_->declaringType()))
        return delegateOver(args);
    const auto& params = method_->parameters();
    std::vector<HostObject> passed(args.begin(), args.end());
    for (std::size_t i = 0; i < passed.size() && i < params.size(); ++i) {
        const HostObject& arg = args[i];
        const NativeType& param = *params[i];
        const NativeType* runtime = param.types().typeOf(arg);
        // Null and arguments that already fit the parameter pass unchanged, so the conversions
        // below see only mismatched values.
        if (arg.isNull() || (runtime && param.isAssignableFrom(*runtime))) continue;
        if (toEnum(param, arg, passed[i])) continue;
        if (param.numberType() == NumberType::BYTE) {
            int64_t v = integralOf(arg);
            // The range is checked before the narrowing cast, which would otherwise wrap silently:
            // 255 passes, while 256 would turn into 0.
            if (v < 0 || v > 255)
                throw HostException(
                    HostErrorKind::Overflow,
                    "Value was either too large or too small for an unsigned byte.");
            passed[i] = static_cast<uint8_t>(v);
        }
    }
    return method_->invoke(nullptr, passed);
}

namespace {

// The argument lists of the native calls running on this thread, kept for the next calls: a
// call can nest others through interpreted code, so each takes a list of its own.
class ArgumentList {
  public:
    // A by-reference argument: where it goes back to after the call, and what was read there.
    struct ByRef {
        std::size_t position;
        // Not owning: the caller's arguments still hold the slot while the call runs, even though
        // the copied entry is overwritten with the value.
        RefObj* slot;
        // Holds on to the box that was read, so the result can be written into that same box after
        // the call.
        HostObject read;
    };

    // Takes the last spare list if there is one, reusing its capacity, and starts with empty
    // vectors otherwise.
    explicit ArgumentList(std::span<const HostObject> args) {
        std::vector<Lists>& spare = lists();
        if (!spare.empty()) {
            held_ = std::move(spare.back());
            spare.pop_back();
        }
        held_.items.assign(args.begin(), args.end());
    }
    ~ArgumentList() {
        // Clearing releases the arguments now but keeps the capacity. Without it the pool would
        // hold objects alive until the list's next use.
        held_.items.clear();
        held_.byRefs.clear();
        lists().push_back(std::move(held_));
    }
    // A copy would give the same call's lists back to the pool twice.
    ArgumentList(const ArgumentList&) = delete;
    ArgumentList& operator=(const ArgumentList&) = delete;

    std::vector<HostObject>& items() { return held_.items; }
    std::vector<ByRef>& byRefs() { return held_.byRefs; }

  private:
    struct Lists {
        std::vector<HostObject> items;
        std::vector<ByRef> byRefs;
    };
    static std::vector<Lists>& lists() {
        // One pool per thread needs no lock. It grows to as many lists as calls have been nested
        // at once on that thread.
        thread_local std::vector<Lists> spare;
        return spare;
    }

    Lists held_;
};

}  // namespace

HostObject Method_Common_System::call(const HostObject& target,
                                      std::span<const HostObject> args) const {
    const auto& params = method_->parameters();
    ArgumentList list(args);
    std::vector<HostObject>& passed = list.items();
    std::vector<ArgumentList::ByRef>& byRefs = list.byRefs();
    // Surplus or missing arguments are not judged here; NativeMethod::invoke refuses a list whose
    // size differs from the parameter count.
    for (std::size_t i = 0; i < passed.size() && i < params.size(); ++i) {
        const HostObject& arg = args[i];
        const NativeType& param = *params[i];
        if (auto* ref = arg.get<std::shared_ptr<RefObj>>(); ref && *ref) {
            HostObject read = (*ref)->Get();
            // A number box is passed as the native number made by BoxDefine, so the native method
            // works on the list entry and not on the interpreter's box.
            passed[i] = read.box() ? read.box()->BoxDefine() : read;
            byRefs.push_back({i, ref->get(), std::move(read)});
            continue;
        }
        if (toEnum(param, arg, passed[i])) continue;
        // The parameter has a single number type, so at most one of these four rules applies. An
        // int32_t of -1 for a UINT32 parameter arrives as 4294967295.
        if (resign<int64_t, uint64_t>(param, NumberType::UINT64, arg, passed[i])) continue;
        if (resign<uint64_t, int64_t>(param, NumberType::INT64, arg, passed[i])) continue;
        if (resign<int32_t, uint32_t>(param, NumberType::UINT32, arg, passed[i])) continue;
        resign<uint32_t, int32_t>(param, NumberType::INT32, arg, passed[i]);
    }
    HostObject result = method_->invoke(target, passed);
    // Reached only when the native call returns; if it throws, the slots keep their old values. A
    // slot that held a number box has the result written into that box, any other slot is set
    // anew.
    for (ArgumentList::ByRef& ref : byRefs) {
        if (VBox* box = ref.read.box())
            box->SetDirect(passed[ref.position]);
        else
            ref.slot->Set(passed[ref.position]);
    }
    return result;
}

HostObject Method_Common_System::InvokeInPlace(ThreadContext* context, const HostObject& _this,
                                               std::vector<HostObject>& args) {
    // Concatenation and construction do not convert in place, so they take the ordinary road.
    if (isStringConcat() || method_->isConstructor()) return Invoke(context, _this, args, false);
    const auto& params = method_->parameters();
    const std::size_t count = std::min(args.size(), params.size());
    // By-reference slots, read into the list and written back after the call; the list held
    // the only reference to a slot, so it is held here meanwhile.
    struct ByRef {
        std::size_t position;
        std::shared_ptr<RefObj> slot;
        HostObject read;
    };
    constexpr std::size_t MostByRefs = 4;
    // Empty until the first by-reference argument turns up, so a call without one does not
    // construct the array.
    std::optional<std::array<ByRef, MostByRefs>> byRefs;
    std::size_t refCount = 0;
    for (std::size_t i = 0; i < count; ++i) {
        HostObject& arg = args[i];
        if (auto* ref = arg.get<std::shared_ptr<RefObj>>(); ref && *ref) {
            if (refCount == MostByRefs) return Invoke(context, _this, args, false);
            if (!byRefs) byRefs.emplace();
            ByRef& taken = (*byRefs)[refCount++];
            taken.position = i;
            // Moving out empties the list's pointer, and the entry is then overwritten with the
            // value read from the slot.
            taken.slot = std::move(*ref);
            taken.read = taken.slot->Get();
            arg = taken.read.box() ? taken.read.box()->BoxDefine() : taken.read;
            continue;
        }
        const NativeType& param = *params[i];
        // Source and destination may be the same entry, because toEnum and resign work out the new
        // value before they assign it.
        if (toEnum(param, arg, arg)) continue;
        if (resign<int64_t, uint64_t>(param, NumberType::UINT64, arg, arg)) continue;
        if (resign<uint64_t, int64_t>(param, NumberType::INT64, arg, arg)) continue;
        if (resign<int32_t, uint32_t>(param, NumberType::UINT32, arg, arg)) continue;
        resign<uint32_t, int32_t>(param, NumberType::INT32, arg, arg);
    }
    HostObject result = method_->invoke(targetOf(context, _this), args);
    for (std::size_t r = 0; r < refCount; ++r) {
        ByRef& ref = (*byRefs)[r];
        if (VBox* box = ref.read.box())
            box->SetDirect(args[ref.position]);
        else
            ref.slot->Set(args[ref.position]);
    }
    return result;
}

HostObject Method_Common_System::Invoke(ThreadContext* context, const HostObject& _this,
                                        std::span<const HostObject> _params) {
    // The receiver is ignored for a constructor.
    if (method_->isConstructor()) return construct(_params);
    return call(targetOf(context, _this), _params);
}

HostObject Method_Common_System::targetOf(ThreadContext* context, const HostObject& _this) const {
    if (method_->isStatic()) return HostObject();
    const auto* instance = _this.get<std::shared_ptr<Kestrum_Instance>>();
    ICLRType_Sharp* type = instance && *instance ? (*instance)->type() : nullptr;
    const NativeType& declaring = method_->declaringType();
    if (!type || !type->HasSysBase() || !type->ContainBase(declaring)) return _this;
    const IKestrum_Environment& env = context ? context->environment() : *declaringType_->env();
    // The binding is asked first, so it wins even when the object also has a native base.
    if (ICrossBind* bind = env.GetCrossBind(declaring)) return bind->CreateBind(**instance);
    // Without a binding or a native base the object goes as itself: the native member reaches
    // its methods (a generic interface over an interpreted iterator), where null would lose it.
    const HostObject& base = (*instance)->system_base();
    return base.isNull() ? _this : base;
}

bool Method_Common_System::isStringConcat() const {
    // The stored name flag is tested first, so a method not named Concat skips the type
    // comparison.
    return namedConcat_ &&
           declaringType_->TypeForSystem() == &declaringType_->env()->nativeTypes().string();
}

HostObject Method_Common_System::Invoke(ThreadContext* context, const HostObject& _this,
                                        std::span<const HostObject> _params, bool) {
    if (isStringConcat()) return HostObject::text(concatenated(_params));
    return Invoke(context, _this, _params);
}

HostObject Method_Common_System::Invoke(ThreadContext* context, const HostObject& _this,
                                        std::span<const HostObject> _params, bool, bool) {
    try {
        return Invoke(context, _this, _params);
    } catch (const std::exception& error) {
        // No thread has a context to dump from until the interpreter's thread context exists.
        if (!context) context = ThreadContext::activeContext();
        // Without any context the failure is replaced by one built from the original error;
        // otherwise it is logged, if there is a logger, and rethrown unchanged.
        if (!context)
            throw HostException(HostErrorKind::Exception, "当前线程没有创建ThreadContext,无法Dump",
                                HostException::from(error));
        if (IKestrum_Logger* logger = declaringType_->env()->logger())
            logger->Log_Error("Error InSystemCall:" + declaringType_->FullName() +
                              "::" + method_->name());
        throw;
    }
}
