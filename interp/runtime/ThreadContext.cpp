/*
 * Executes interpreted methods without recursing natively for each interpreted call: stacks holds
 * the frames, calls_ the activations that drive them, and runCalls works on the innermost
 * activation until control is back at the entry depth. An instruction is offered in turn to the
 * typed run, the fast forms and the call entry, and last to dispatch, which picks the frame's
 * handler. Names in the code become types, methods and fields through lookups cached by token, and
 * a lookup may itself run interpreted class constructors. Failures travel through recover, which
 * unwinds activations but leaves their frames in stacks, so that Dump can still show them.
 */
#include "interp/runtime/ThreadContext.h"

#include <atomic>
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "interp/metadata/IlDocument.h"
#include "interp/metadata/IlExceptionClause.h"
#include "interp/metadata/IlFieldDef.h"
#include "interp/metadata/IlGenericInstanceMethod.h"
#include "interp/metadata/IlMethodBody.h"
#include "interp/metadata/IlMethodDef.h"
#include "interp/metadata/IlMethodRef.h"
#include "interp/metadata/IlOpCodes.h"
#include "interp/metadata/IlParameter.h"
#include "interp/metadata/IlSequencePoint.h"
#include "interp/metadata/IlTypeRef.h"
#include "interp/runtime/BoundDelegate.h"
#include "interp/runtime/HostArray.h"
#include "interp/runtime/HostDelegate.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/ICLRType.h"
#include "interp/runtime/ICLRType_Sharp.h"
#include "interp/runtime/IField.h"
#include "interp/runtime/IKestrum_Environment.h"
#include "interp/runtime/IKestrum_Logger.h"
#include "interp/runtime/IMethod.h"
#include "interp/runtime/IMethod_Sharp.h"
#include "interp/runtime/Kestrum_Instance.h"
#include "interp/runtime/MethodParamList.h"
#include "interp/runtime/Method_Common_Kestrum.h"
#include "interp/runtime/Method_Common_System.h"
#include "interp/runtime/MyCalcStack.h"
#include "interp/runtime/MySlotVar.h"
#include "interp/runtime/NativeType.h"
#include "interp/runtime/NativeTypes.h"
#include "interp/runtime/RefObj.h"
#include "interp/runtime/StackFrame.h"
#include "interp/runtime/VBox.h"
#include "interp/runtime/ValueOnStack.h"

namespace {

// The innermost context of this thread. Contexts nest: a new one remembers the value found here in
// previous_ and puts it back when it ends.
thread_local ThreadContext* active = nullptr;
// Source of the serial that call sites are stamped with. The constructor adds one to the fetched
// value, so the first context gets 1. Relaxed order is enough because the number has to be unique
// and orders no other memory.
std::atomic<uint64_t> contexts{0};

[[noreturn]] void notImplemented(const std::string& message = "") {
    throw HostException(HostErrorKind::NotImplemented, message);
}

// Turns an array name with explicit lower bounds into the plain form. "T[0...,0...]" first becomes
// "T[,0...]" and then "T[,]". Each pass removes four characters, so the search from the start
// ends.
std::string withoutBounds(std::string name) {
    for (std::size_t at = name.find("0..."); at != std::string::npos; at = name.find("0..."))
        name.erase(at, 4);
    return name;
}

// Visitor that names an operand by its kind for failure messages. std::visit needs a matching
// overload for each alternative of the operand, so a new pointer kind has to be given one here.
struct TokenTypeName {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(int8_t) const { return "System.SByte"; }
    std::string operator()(uint8_t) const { return "System.Byte"; }
    std::string operator()(int32_t) const { return "System.Int32"; }
    std::string operator()(int64_t) const { return "System.Int64"; }
    std::string operator()(float) const { return "System.Single"; }
    std::string operator()(double) const { return "System.Double"; }
    std::string operator()(const std::string*) const { return "System.String"; }
    std::string operator()(const IlInstruction*) const { return "Instruction"; }
    std::string operator()(const IlInstruction::Targets&) const { return "Instruction[]"; }
    std::string operator()(const IlTypeRef* t) const {
        return t && t->isDefinition() ? "TypeDefinition" : "TypeReference";
    }
    std::string operator()(const IlFieldRef* f) const {
        return f && f->isDefinition() ? "FieldDefinition" : "FieldReference";
    }
    // The null test comes first since kind() is read through the pointer; a null method token is
    // named like a plain reference.
    std::string operator()(const IlMethodRef* m) const {
        if (!m) return "MethodReference";
        if (m->kind() == IlMethodRef::Kind::Definition) return "MethodDefinition";
        if (m->kind() == IlMethodRef::Kind::GenericInstance) return "GenericInstanceMethod";
        return "MethodReference";
    }
    std::string operator()(const IlParameter*) const { return "ParameterDefinition"; }
    std::string operator()(const IlLocal*) const { return "VariableDefinition"; }
};

// get_if yields null for an operand of another kind, so such an operand, like a null type token,
// is reported as "?" and does not raise a variant failure of its own.
[[noreturn]] void unresolvedType(const IlInstruction::Operand& operand) {
    const IlTypeRef* const* token = std::get_if<const IlTypeRef*>(&operand);
    throw HostException(HostErrorKind::Exception,
                        "type can't find:" + (token && *token ? (*token)->fullName() : "?"));
}

// The instruction's type, or a failure naming the type that did not resolve.
ICLRType* resolvedType(const CodeBody::OpCode& op) {
    // Two things have to hold: the instruction was given a type, and that type has a host type
    // behind it. The raw token is kept beside them so that the failure can name what was asked
    // for.
    if (op.tokenType && op.tokenType->TypeForSystem()) return op.tokenType;
    unresolvedType(op.tokenUnknown);
}

[[noreturn]] void unhandledToken(const IlInstruction::Operand& token) {
    notImplemented("不可处理的token" + std::visit(TokenTypeName{}, token));
}

}  // namespace

// previous_ takes the old value of active before the body replaces it. A second context on one
// thread is reported to the logger, if there is one, but it is still created and becomes the
// current one.
ThreadContext::ThreadContext(IKestrum_Environment& environment, int32_t debugLevel)
    : DebugLevel(debugLevel),
      environment_(&environment),
      previous_(active),
      serial_(contexts.fetch_add(1, std::memory_order_relaxed) + 1) {
    if (active)
        if (IKestrum_Logger* logger = environment.logger())
            logger->Log_Error("在同一线程上多次创建ThreadContext");
    active = this;
}

// Gives the thread back to the displaced context, and does so just for the innermost one.
// previous_ is not an owning link, so nested contexts have to end in the reverse order of their
// creation.
ThreadContext::~ThreadContext() {
    if (active == this) active = previous_;
}

ThreadContext* ThreadContext::activeContext() {
    return active;
}

// An explicitly given context wins over the thread's own. The result is a reference, so having
// neither is a failure and callers need no null test.
ThreadContext& ThreadContext::current(ThreadContext* given) {
    if (given) return *given;
    if (active) return *active;
    throw HostException(HostErrorKind::Exception, "这个线程上没有Kestrum:ThreadContext");
}

// Looking up a type can execute code: an interpreted class whose constructor is still due gets it
// run here, on this context. That can grow calls_ and stacks, so callers must not keep references
// into calls_ across this call. An unknown name passes through as null, since the cast of null is
// null too.
ICLRType* ThreadContext::GetType(const std::string& fullname) {
    ICLRType* type = environment_->GetType(fullname);
    auto* sharp = dynamic_cast<ICLRType_Sharp*>(type);
    if (sharp && sharp->NeedCCtor()) sharp->InvokeCCtor(*this);
    return type;
}

ICLRType* ThreadContext::GetType(const IlTypeRef* token) {
    if (!token) notImplemented();
    return GetType(token->fullName());
}

// The cache is keyed by the token's address. A lookup that ends with a null method is cached like
// a found one, while a failed one throws before the emplace and is tried again next time.
std::shared_ptr<IMethod> ThreadContext::GetMethod(const IlMethodRef* token) {
    auto hit = methodCache_.find(token);
    if (hit != methodCache_.end()) return hit->second;
    std::shared_ptr<IMethod> method;
    // A null token is rejected inside the try, so it gets the same wrapping as a failed
    // resolution: one failure with the token's text ("null" here) and the original error as its
    // cause.
    try {
        if (!token) notImplemented();
        method = resolveMethod(*token);
    } catch (const std::exception& error) {
        throw HostException(HostErrorKind::Exception,
                            "Error GetMethod==<这意味着这个函数无法被Kestrum找到>" +
                                (token ? token->fullText() : std::string("null")),
                            HostException::from(error));
    }
    // Resolution may have come back into this method through a class constructor, so the iterator
    // from above is not reused. If the token was entered meanwhile, emplace keeps that entry.
    methodCache_.emplace(token, method);
    return method;
}

// Call-site tokens and tokens without a declaring type name no member to look up, and
// declaringType() is dereferenced below, so both are turned away first.
std::shared_ptr<IMethod> ThreadContext::resolveMethod(const IlMethodRef& token) {
    if (token.kind() == IlMethodRef::Kind::CallSite || !token.declaringType()) notImplemented();
    MethodParamList params = MethodParamList::fromMethodRef(*environment_, token);
    std::string typeName = token.declaringType()->fullName();
    ICLRType* type = GetType(typeName);
    // The name is tried as written first, and the form without bounds only when that finds
    // nothing. The failure below then reports the second form, as typeName has been replaced.
    if (!type) {
        typeName = withoutBounds(typeName);
        type = GetType(typeName);
    }
    if (!type) throw HostException(HostErrorKind::Exception, "type can't find:" + typeName);
    // A definition of the module names one method exactly, where a lookup by parameter types
    // could take an overload on an enumeration for the one on its integer.
    if (token.kind() == IlMethodRef::Kind::Definition && dynamic_cast<ICLRType_Sharp*>(type))
        for (const std::shared_ptr<IMethod>& method : type->GetMethods(token.name()))
            if (auto* own = dynamic_cast<Method_Common_Kestrum*>(method.get());
                own && &own->method_Kestrum() == &token)
                return method;
    // Also reached by a definition for which no wrapper holds this very token; it then falls back
    // to the lookup by name and parameter types.
    if (token.kind() != IlMethodRef::Kind::GenericInstance)
        return type->GetMethod(token.name(), params);
    // The kind test above makes the static cast valid. The type arguments and the parameter types
    // are kept in separate lists because the generic lookup takes both.
    MethodParamList typeArguments = MethodParamList::fromGenericInstance(
        *environment_, static_cast<const IlGenericInstanceMethod&>(token));
    return type->GetMethodT(token.name(), typeArguments, params);
}

// Works as GetMethod does, without the wrapping of failures. A null field is cached; a declaring
// type that is not found throws before anything is stored. A null token reaches unhandledToken,
// whose message then ends in "FieldReference".
std::shared_ptr<IField> ThreadContext::GetField(const IlFieldRef* token) {
    auto hit = fieldCache_.find(token);
    if (hit != fieldCache_.end()) return hit->second;
    if (!token || !token->declaringType()) unhandledToken(token);
    const std::string& typeName = token->declaringType()->fullName();
    ICLRType* type = GetType(typeName);
    if (!type) throw HostException(HostErrorKind::Exception, "type can't find:" + typeName);
    std::shared_ptr<IField> field = type->GetField(token->name());
    fieldCache_.emplace(token, field);
    return field;
}

// Yields one of three things: the bytes of a field's initial data, a field, or a type. A type that
// is not found comes back as null, which the ldtoken case in dispatch turns into a failure. Null
// pointers and operands of other kinds fail here.
ThreadContext::TokenValue ThreadContext::GetToken(const IlInstruction::Operand& token) {
    if (auto* field = std::get_if<const IlFieldRef*>(&token); field && *field) {
        // A definition whose name starts with "$" stands for its data and not for the field.
        // isDefinition() has to be tested before the cast to IlFieldDef, since a mere reference is
        // no such object.
        if ((*field)->isDefinition() && (*field)->name().starts_with("$"))
            return static_cast<const IlFieldDef*>(*field)->initialData();
        return GetField(*field);
    }
    if (auto* type = std::get_if<const IlTypeRef*>(&token); type && *type) return GetType(*type);
    unhandledToken(token);
}

// The operand may be a number or a parameter object. Numbers are returned unchanged, an unsigned
// byte as 0 to 255 and a signed one with its sign; no receiver position is added.
int32_t ThreadContext::GetParamPos(const IlInstruction::Operand& token) {
    if (auto* b = std::get_if<uint8_t>(&token)) return *b;
    if (auto* s = std::get_if<int8_t>(&token)) return *s;
    if (auto* i = std::get_if<int32_t>(&token)) return *i;
    if (auto* p = std::get_if<const IlParameter*>(&token); p && *p) return (*p)->index();
    notImplemented();
}

void ThreadContext::log(const std::string& line) const {
    if (IKestrum_Logger* logger = environment_->logger()) logger->Log(line);
}

namespace {

// Depth of an activation whose frame is not in stacks, as runOwned makes them. returned() tests
// for it so that it neither truncates stacks nor takes the frame's result.
constexpr std::size_t outsideStacks = static_cast<std::size_t>(-1);
// Finished frame records kept for reuse; deeper recursion makes and frees the rest.
constexpr std::size_t spareFrameLimit = 4096;

// Raised when stacks has reached MaxDepth. It is an ordinary host failure, so interpreted code
// that made the call can catch it.
[[noreturn]] void stackOverflow() {
    throw HostException(HostErrorKind::Exception, "stack overflow");
}

// The context's buffer for the arguments of the call being entered, lent for that entry; a
// call entered from inside it (a class constructor) borrows a buffer of its own.
struct BorrowedArguments {
    // The exchange leaves the home buffer empty, so a nested borrower starts with an empty vector
    // and cannot overwrite the arguments in use here.
    explicit BorrowedArguments(std::vector<HostObject>& home)
        : home(home), args(std::exchange(home, {})) {}
    ~BorrowedArguments() {
        // Clearing first releases the argument values at the end of the entry, while the vector's
        // capacity goes home for the next call. Whatever buffer a nested borrower returned in
        // between is replaced.
        args.clear();
        home = std::move(args);
    }
    std::vector<HostObject>& home;
    std::vector<HostObject> args;
};

// The integer forms that loops and recursions spend their time in, run without a handler call
// on numbers the entries and slots hold. Each gives the result its handler gives; false leaves
// the instruction to the handler (another number kind, an object, a slot that holds no box).
bool loadSlot(StackFrame& frame, const HostObject* slot) {
    VBox* box = slot ? slot->box() : nullptr;
    if (!box) return false;
    frame.stackCalc.PushNumber(*box);
    ++frame._codepos;
    return true;
}

// Null for a position outside the slots, which makes the fast forms step aside for the handler.
// slotVar is dereferenced unchecked, so the frame must have been prepared.
const HostObject* localAt(StackFrame& frame, int32_t pos) {
    MySlotVar& slots = *frame.slotVar;
    return pos >= 0 && static_cast<std::size_t>(pos) < slots.Count() ? &slots[pos] : nullptr;
}

// The argument list may be null for a call without arguments. A negative position becomes a huge
// unsigned value and fails the same bound test. Positions count the receiver as 0 where there is
// one.
const HostObject* argumentAt(StackFrame& frame, int32_t pos) {
    const auto& args = frame._params;
    return args && static_cast<std::size_t>(pos) < args->size() ? &(*args)[pos] : nullptr;
}

// The slot must hold an instance pointer and that pointer must not be null. A null object is left
// to the handlers, which raise the failure for it.
bool instanceIn(const HostObject* slot) {
    const auto* instance = slot ? slot->get<std::shared_ptr<Kestrum_Instance>>() : nullptr;
    return instance && *instance;
}

// Stands for two instructions. LdfldFrom moves the code position past both, so nothing is added
// here, and when it returns false the first instruction can still run alone.
bool fieldOf(StackFrame& frame, const HostObject* holder, const CodeBody::OpCode* next) {
    return next && next->code == CodeEx::Ldfld && frame.LdfldFrom(holder, next->tokenField);
}

// A number is pushed by itself. Anything else is worth taking here just when a field load follows;
// other loads of objects go to the handler.
bool load(StackFrame& frame, const HostObject* slot, const CodeBody::OpCode* next) {
    return loadSlot(frame, slot) || fieldOf(frame, slot, next);
}

// Needs a number on top of the stack and a local that already holds a box. The local keeps its own
// box and type and takes the value in place, so the store allocates nothing.
bool storeLocal(StackFrame& frame, int32_t pos) {
    VBox* value = frame.stackCalc.NumberAt(0);
    const HostObject* slot = localAt(frame, pos);
    VBox* held = slot ? slot->box() : nullptr;
    if (!value || !held) return false;
    // Between two Int32 boxes the payload is all that moves, so the local's declared number type
    // stays. Other combinations go through Set.
    if (value->typeStack == NumberOnStack::Int32 && held->typeStack == NumberOnStack::Int32) {
        held->v32 = value->v32;
    } else {
        // A single-precision variable holds single-precision values.
        held->Set(*value);
        // Narrowing to float and widening back drops the extra precision: 0.1 stored in such a
        // variable reads back as 0.10000000149011612.
        if (held->type == NumberType::FLOAT) held->vDF = static_cast<float>(held->vDF);
    }
    // value points at the stack's top entry, so the entry is dropped after its last use.
    frame.stackCalc.Drop();
    ++frame._codepos;
    return true;
}

// Integer boxes of the stack's Int32 kind: the left operand's kind decides, as in VBox.
bool int32Operands(MyCalcStack& stack, VBox*& left, VBox*& right) {
    // Entry 0 is the top of the stack. The right operand was pushed last and is therefore at 0,
    // the left one at 1.
    right = stack.NumberAt(0);
    left = stack.NumberAt(1);
    return left && right && left->typeStack == NumberOnStack::Int32;
}

// An integer operation on the left operand's kind, reading the right one's field of that kind;
// reals take the real form where the operation has one.
template <typename Op>
bool numberBinary(StackFrame& frame, Op op, bool real = true) {
    // Nothing is changed before both operands and the kind have been accepted, so a false return
    // leaves the stack as the handler expects it. The result goes into the left operand's box,
    // which becomes the top once the right one is dropped.
    VBox* right = frame.stackCalc.NumberAt(0);
    VBox* left = frame.stackCalc.NumberAt(1);
    if (!left || !right) return false;
    // The operation runs on unsigned values because signed overflow is undefined in C++. The low
    // bits are the same: 2147483647 + 1 gives 2147483648 unsigned, which converts back to
    // -2147483648.
    if (left->typeStack == NumberOnStack::Int32)
        left->v32 = static_cast<int32_t>(
            op(static_cast<uint32_t>(left->v32), static_cast<uint32_t>(right->v32)));
    else if (left->typeStack == NumberOnStack::Int64)
        left->v64 = static_cast<int64_t>(
            op(static_cast<uint64_t>(left->v64), static_cast<uint64_t>(right->v64)));
    else if (!real)
        return false;
    else if constexpr (std::is_invocable_v<Op, double, double>)
        left->vDF = op(left->vDF, right->vDF);
    else
        return false;
    frame.stackCalc.Drop();
    ++frame._codepos;
    return true;
}

// Both operands have to be of the Int32 kind here, unlike in the comparisons, which test the left
// one. A 64-bit left operand goes to the handler.
template <typename Op>
bool int32Shift(StackFrame& frame, Op op) {
    VBox *left, *right;
    if (!int32Operands(frame.stackCalc, left, right) || right->typeStack != NumberOnStack::Int32)
        return false;
    // Masking keeps the count in 0 to 31, since C++ leaves a shift by 32 or more undefined. A
    // count of 33 becomes 1, so 1 shifted left by 33 gives 2.
    left->v32 = op(left->v32, right->v32 & 31);
    frame.stackCalc.Drop();
    ++frame._codepos;
    return true;
}

// The comparison of two Int32 numbers, popped; false when the operands are not both that.
template <typename Compare>
bool int32Compare(StackFrame& frame, Compare compare, bool& result) {
    // The comparison reads both values before the two drops, because the pointers refer to the
    // entries being dropped. On false, result is not written and the stack is untouched.
    VBox *left, *right;
    if (!int32Operands(frame.stackCalc, left, right)) return false;
    result = compare(left->v32, right->v32);
    frame.stackCalc.Drop();
    frame.stackCalc.Drop();
    return true;
}

// Pushes the outcome as a BOOL number of the stack's Int32 kind, so a brtrue or brfalse that
// follows can take its own fast form.
template <typename Compare>
bool int32Set(StackFrame& frame, Compare compare) {
    bool result;
    if (!int32Compare(frame, compare, result)) return false;
    VBox flag(NumberOnStack::Int32, NumberType::BOOL);
    flag.v32 = result ? 1 : 0;
    frame.stackCalc.PushNumber(flag);
    ++frame._codepos;
    return true;
}

// A taken branch sets the position to the target's instruction index, an untaken one moves to the
// next instruction. When the operands do not fit, neither the position nor the stack changes.
template <typename Compare>
bool int32Branch(StackFrame& frame, const CodeBody::OpCode& op, Compare compare) {
    bool result;
    if (!int32Compare(frame, compare, result)) return false;
    frame._codepos = result ? op.tokenAddr_Index : frame._codepos + 1;
    return true;
}

// when is the truth value that jumps. For brtrue it is true, so 5 jumps; for brfalse it is false,
// so 0 jumps, because set and when are then both false. Null and objects are left to the handler.
bool int32Condition(StackFrame& frame, const CodeBody::OpCode& op, bool when) {
    VBox* value = frame.stackCalc.NumberAt(0);
    if (!value || value->typeStack != NumberOnStack::Int32) return false;
    bool set = value->v32 != 0;
    frame.stackCalc.Drop();
    frame._codepos = set == when ? op.tokenAddr_Index : frame._codepos + 1;
    return true;
}

// The number is a local of this function, pushed by value. It returns true unconditionally, so
// fastStep can return its result directly and constants end there.
bool pushInt32(StackFrame& frame, int32_t v) {
    VBox number(NumberOnStack::Int32, NumberType::INT32);
    number.v32 = v;
    frame.stackCalc.PushNumber(number);
    ++frame._codepos;
    return true;
}

// Wraps a comparison so that it sees the same bits unsigned. -1 is less than 1 when signed, but as
// 4294967295 it is greater.
auto unsignedOf = [](auto compare) {
    return [compare](int32_t a, int32_t b) {
        return compare(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
    };
};

// The local that a load (or, with store, a store) names; -1 for another instruction.
int32_t localOf(const CodeBody::OpCode& op, bool store) {
    using C = CodeEx;
    // Relies on the four short forms having consecutive codes: Ldloc_2 minus Ldloc_0 gives local
    // 2. The other two forms carry the local in their operand.
    const C first = store ? C::Stloc_0 : C::Ldloc_0;
    const auto code = static_cast<int32_t>(op.code);
    if (code >= static_cast<int32_t>(first) && code <= static_cast<int32_t>(first) + 3)
        return code - static_cast<int32_t>(first);
    if (op.code == (store ? C::Stloc_S : C::Ldloc_S) || op.code == (store ? C::Stloc : C::Ldloc))
        return op.tokenI32;
    return -1;
}

// ldelema, then what takes the element's reference at once.
bool elementStep(StackFrame& frame, const CodeBody::OpCode* next, const CodeBody::OpCode* third) {
    using C = CodeEx;
    // The attempts go from the longest group to the shortest. Each one does nothing when it
    // returns false, so the next can be tried on the same stack, and in the end ldelema can run by
    // itself.
    if (!next) return false;
    if (third && next->code == C::Ldobj && localOf(*third, true) >= 0 &&
        frame.ElementToLocal(localOf(*third, true)))
        return true;
    // This form needs the load in the middle and the store last, the reverse of the one above;
    // localOf is asked for loads here and for stores there.
    if (third && third->code == C::Stobj && localOf(*next, false) >= 0 &&
        frame.ElementFromLocal(localOf(*next, false)))
        return true;
    return (next->code == C::Ldobj || next->code == C::Ldfld) &&
           frame.ElementThen(next->code == C::Ldobj, next->tokenField);
}

// next is the following instruction where two may run as one, third the one after it where
// three may (no trace, no budget).
bool fastStep(StackFrame& frame, const CodeBody::OpCode& op, const CodeBody::OpCode* next,
              const CodeBody::OpCode* third) {
    using C = CodeEx;
    // True means that the instruction, or the group starting with it, has run and the code
    // position has moved. False means that nothing has changed. third is given only together with
    // next, so a test of third alone allows reading next.
    const int32_t code = static_cast<int32_t>(op.code);
    switch (op.code) {
        case C::Ldloca_S:
        case C::Ldloca: {
            const HostObject* slot = localAt(frame, op.tokenI32);
            // ldloca, dup, ldfld, as a compound assignment to a field starts: the reference
            // stays for the store, the field comes from the local itself.
            if (third && next->code == C::Dup && third->code == C::Ldfld && third->tokenField &&
                instanceIn(slot)) {
                // Once this has pushed the reference, giving up would make ldloca run twice, so
                // the instance and the field token are checked beforehand. Ldloca moves past
                // itself and LdfldFrom past the dup and ldfld.
                frame.Ldloca(op.tokenI32);
                return frame.LdfldFrom(slot, third->tokenField);
            }
            return fieldOf(frame, slot, next);
        }
        case C::Ldelema:
            return elementStep(frame, next, third);
        case C::Ldloc_0:
        case C::Ldloc_1:
        case C::Ldloc_2:
        case C::Ldloc_3:
            return load(frame, localAt(frame, code - static_cast<int32_t>(C::Ldloc_0)), next);
        case C::Ldloc_S:
        case C::Ldloc:
            return load(frame, localAt(frame, op.tokenI32), next);
        case C::Ldarg_0:
        case C::Ldarg_1:
        case C::Ldarg_2:
        case C::Ldarg_3:
            // These four short forms count the receiver, so the number is the position in the
            // argument list. The forms with an operand do not count it; they go to dispatch, which
            // adds the receiver's place.
            return load(frame, argumentAt(frame, code - static_cast<int32_t>(C::Ldarg_0)), next);
        case C::Stloc_0:
        case C::Stloc_1:
        case C::Stloc_2:
        case C::Stloc_3:
            return storeLocal(frame, code - static_cast<int32_t>(C::Stloc_0));
        case C::Stloc_S:
        case C::Stloc:
            return storeLocal(frame, op.tokenI32);
        case C::Ldc_I4_M1:
        case C::Ldc_I4_0:
        case C::Ldc_I4_1:
        case C::Ldc_I4_2:
        case C::Ldc_I4_3:
        case C::Ldc_I4_4:
        case C::Ldc_I4_5:
        case C::Ldc_I4_6:
        case C::Ldc_I4_7:
        case C::Ldc_I4_8:
        case C::Ldc_I4_S:
        case C::Ldc_I4:
            // The short constant forms depend on tokenI32 having been filled for them as well, so
            // -1 to 8 need no table here.
            return pushInt32(frame, op.tokenI32);
        // Sum, difference and product also run on reals. Division and remainder have no case in
        // this switch and go to the handler.
        case C::Add:
            return numberBinary(frame, std::plus<>());
        case C::Sub:
            return numberBinary(frame, std::minus<>());
        case C::Mul:
            return numberBinary(frame, std::multiplies<>());
        case C::And:
            return numberBinary(frame, std::bit_and<>(), false);
        case C::Or:
            return numberBinary(frame, std::bit_or<>(), false);
        case C::Xor:
            return numberBinary(frame, std::bit_xor<>(), false);
        case C::Shl:
            return int32Shift(frame, [](int32_t a, int32_t n) {
                return static_cast<int32_t>(static_cast<uint32_t>(a) << n);
            });
        case C::Shr:
            // On a signed value the sign is kept: -8 shifted by 1 is -4. Shr_Un below shifts the
            // same bits unsigned and gives 2147483644.
            return int32Shift(frame, [](int32_t a, int32_t n) { return a >> n; });
        case C::Shr_Un:
            return int32Shift(frame, [](int32_t a, int32_t n) {
                return static_cast<int32_t>(static_cast<uint32_t>(a) >> n);
            });
        case C::Ceq:
            return int32Set(frame, std::equal_to<>());
        case C::Cgt:
            return int32Set(frame, std::greater<>());
        case C::Clt:
            return int32Set(frame, std::less<>());
        case C::Cgt_Un:
            return int32Set(frame, unsignedOf(std::greater<>()));
        case C::Clt_Un:
            return int32Set(frame, unsignedOf(std::less<>()));
        case C::Br_S:
        case C::Br:
            frame._codepos = op.tokenAddr_Index;
            return true;
        case C::Brtrue_S:
        case C::Brtrue:
            return int32Condition(frame, op, true);
        case C::Brfalse_S:
        case C::Brfalse:
            return int32Condition(frame, op, false);
        case C::Beq_S:
        case C::Beq:
            return int32Branch(frame, op, std::equal_to<>());
        case C::Bne_Un_S:
        case C::Bne_Un:
            return int32Branch(frame, op, std::not_equal_to<>());
        case C::Bge_S:
        case C::Bge:
            return int32Branch(frame, op, std::greater_equal<>());
        case C::Bgt_S:
        case C::Bgt:
            return int32Branch(frame, op, std::greater<>());
        case C::Ble_S:
        case C::Ble:
            return int32Branch(frame, op, std::less_equal<>());
        case C::Blt_S:
        case C::Blt:
            return int32Branch(frame, op, std::less<>());
        case C::Bge_Un_S:
        case C::Bge_Un:
            return int32Branch(frame, op, unsignedOf(std::greater_equal<>()));
        case C::Bgt_Un_S:
        case C::Bgt_Un:
            return int32Branch(frame, op, unsignedOf(std::greater<>()));
        case C::Ble_Un_S:
        case C::Ble_Un:
            return int32Branch(frame, op, unsignedOf(std::less_equal<>()));
        case C::Blt_Un_S:
        case C::Blt_Un:
            return int32Branch(frame, op, unsignedOf(std::less<>()));
        default:
            return false;
    }
}

}  // namespace

// Retires frames from the top until depth remain. Retire runs first so that a waiting record holds
// no values of the finished call. Up to spareFrameLimit records are kept; beyond that pop_back
// frees the frame.
void ThreadContext::TruncateStacks(std::size_t depth) {
    for (; stacks.size() > depth; stacks.pop_back()) {
        stacks.back()->Retire();
        if (spareFrames_.size() < spareFrameLimit) spareFrames_.push_back(std::move(stacks.back()));
    }
}

// recover leaves the frames of a failure in stacks, and they are removed here at the next call.
// With running_ at 1 and four frames, the upper two go. While the running frame is still executing
// finally blocks for a failure that will leave it, they stay, as Dump must be able to show where
// it began.
void ThreadContext::dropCaughtFrames() {
    if (running_ >= stacks.size() || stacks.size() == running_ + 1 ||
        stacks[running_]->Propagating())
        return;
    TruncateStacks(running_ + 1);
}

// Frames are held by pointer, so references to them stay valid when stacks grows; the loop and the
// activations depend on that. A spare record is reinitialised by Reuse before anyone sees it.
StackFrame& ThreadContext::pushFrame(const std::string& name, bool isStatic) {
    if (spareFrames_.empty()) {
        stacks.push_back(std::make_unique<StackFrame>(name, isStatic));
    } else {
        stacks.push_back(std::move(spareFrames_.back()));
        spareFrames_.pop_back();
        stacks.back()->Reuse(name, isStatic);
    }
    return *stacks.back();
}

// Entry for native code. It opens an activation for the method, runs the loop until that
// activation has returned, and hands back its result. An interpreted call made inside the loop
// does not come through here.
HostObject ThreadContext::ExecuteFunc(IMethod_Sharp& method, const HostObject& _this,
                                      std::span<const HostObject> _params) {
    if (stacks.size() >= MaxDepth) stackOverflow();
    auto* own = dynamic_cast<Method_Common_Kestrum*>(&method);
    const std::string name = own ? own->name() : method.Name();
    const bool isCtor = own ? own->isCtor() : name == ".ctor";
    HostObject result;
    // Native code calling back into interpreted code nests a loop on the native stack; those
    // run on fresh stack segments when the current one runs short.
    auto work = [&] {
        // The count before the new activation is what tells runCalls where to stop; activations
        // below it belong to outer runs and must not be touched.
        std::size_t entry = calls_.size();
        if (isCtor || !method.isStatic()) {
            // A constructor or instance method takes the receiver as argument 0. The buffer is
            // lent just for this block, so it is back in place before runCalls starts entering
            // further calls.
            BorrowedArguments withThis(entering_);
            withThis.args.push_back(_this);
            withThis.args.insert(withThis.args.end(), _params.begin(), _params.end());
            enter(method, name, isCtor, withThis.args, true, Activation{});
        } else {
            enter(method, name, isCtor, _params, !_params.empty(), Activation{});
        }
        result = runCalls(entry);
    };
    // One reference: small enough for the function wrapper to hold without allocating.
    nativeStack_.run([&work] { work(); });
    return result;
}

void ThreadContext::enter(IMethod_Sharp& method, const std::string& name, bool isCtor,
                          std::span<const HostObject> params, bool hasParams, Activation how) {
    // A constructor's result is its receiver and not a stack value, so it has to be noted in the
    // activation. open moves the activation into calls_, which is why this comes first.
    if (isCtor && how.receiver.isNull() && !params.empty()) how.receiver = params.front();
    StackFrame& frame = open(method, name, isCtor, &how);
    frame.SetParams(params, hasParams, &method.ParamList());
    prepare(method, frame);
}

StackFrame& ThreadContext::open(IMethod_Sharp& method, const std::string& name, bool isCtor,
                                Activation* how) {
    if (DebugLevel > 8) {
        ICLRType* type = method.DeclaringType();
        log("<Call>::" + (type ? type->FullName() : std::string()) + "::" + name);
    }
    // Leftover frames have to go before the depth is read, or the new frame would sit above them
    // and a later truncation to that depth would keep them.
    dropCaughtFrames();
    std::size_t depth = stacks.size();
    StackFrame& frame = pushFrame(name, method.isStatic());
    // A reference into a vector that grows with calls, so it is used within this method only. The
    // frame pointer stored through it does not move.
    Activation& entered = how ? calls_.emplace_back(std::move(*how)) : calls_.emplace_back();
    entered.frame = &frame;
    entered.depth = depth;
    entered.callerRunning = running_;
    entered.isCtor = isCtor;
    // The caller's index was saved in the activation just above. Both the return and the unwinding
    // put it back from there.
    running_ = depth;
    return frame;
}

void ThreadContext::prepare(IMethod_Sharp& method, StackFrame& frame) {
    Method_Common_Kestrum* own = method.interpreted();
    prepare(own ? own->preparedBody() : method.body(), frame);
}

void ThreadContext::prepare(const std::shared_ptr<const CodeBody>& body, StackFrame& frame) {
    // A body that fails to prepare fails the call, with its frame left for the dump.
    frame.Init(body);
    // Without a body the activation keeps its null body, and runCalls treats that as a method that
    // has already returned.
    if (!body) return;
    // The first instruction is at offset 0; an empty body has none, which SetCodePos reports.
    if (body->opCodes.empty()) frame.SetCodePos(0);
    frame._codepos = 0;
    // open has just pushed this activation, so it is the last one. If preparation throws, its body
    // is still unset and its try flag has not been raised, so recover passes it by and goes to the
    // caller.
    Activation& entered = calls_.back();
    entered.body = body.get();
    // Decided once per call: a method without clauses, or a context with SetNoTry, never searches
    // for a handler in this frame.
    entered.tries = !body->bodyNative().exceptionClauses().empty() && !SetNoTry;
}

// The cache is asked first, then the wrapper from the body's preparation, and a full resolution
// comes last. Keeping the wrapper in methodCache_ matters because call sites store plain pointers
// to it.
std::shared_ptr<IMethod> ThreadContext::ownMethod(const CodeBody::OpCode& op) {
    if (!op.tokenMethodRef) return nullptr;
    if (auto hit = methodCache_.find(op.tokenMethodRef); hit != methodCache_.end())
        return hit->second;
    // The wrapper the body was prepared with, now held here too.
    if (std::shared_ptr<IMethod> held = op.tokenMethod.lock())
        return methodCache_.emplace(op.tokenMethodRef, std::move(held)).first->second;
    return GetMethod(op.tokenMethodRef);
}

CodeBody::CallSite& ThreadContext::callSite(const CodeBody& body, const CodeBody::OpCode& op,
                                            int32_t pos) {
    // Sites belong to the body and may have been filled by another context. Its serial then
    // differs from ours, and the site is emptied and found again, since its pointers lead to that
    // context's methods.
    CodeBody::CallSite& site = *body.callSite(pos);
    if (site.context == serial_) return site;
    site = CodeBody::CallSite();
    std::shared_ptr<IMethod> method = ownMethod(op);
    if (method) {
        site.named = method.get();
        site.interpreted = method->interpreted();
        site.result = StackFrame::resultShapeOf(*method);
        // The instruction after the call is examined once. If it is a pop, the result need not be
        // pushed at all; the bound check covers a call that ends the body.
        const auto after = static_cast<std::size_t>(pos) + 1;
        site.result.dropped =
            after < body.opCodes.size() && body.opCodes[after].code == CodeEx::Pop;
        site.numbersOnly = Method_Common_Kestrum::numbersOnly(*method);
        site.params = static_cast<uint32_t>(method->ParamList().Count());
    }
    // Last: a failed resolution leaves the site empty, to be tried again.
    site.context = serial_;
    return site;
}

StackFrame::ResultShape ThreadContext::resultOf(const CodeBody::CallSite& site) const {
    StackFrame::ResultShape shape = site.result;
    // The trace and the instruction budget see the pop run as its own instruction.
    shape.dropped = shape.dropped && DebugLevel <= 8 && InstructionBudget < 0;
    return shape;
}

namespace {

// What a call through named runs on target: the chain of overrides down to the last one.
IMethod& dispatched(Method_Common_Kestrum& named, const HostObject& target, bool isVirtual) {
    // Follows overrides until a method names itself, names none, or is not interpreted. callTarget
    // is asked again for each override, as that one may be replaced in turn.
    IMethod* callee = &named;
    for (IMethod* next = callee; next;) {
        callee = next;
        Method_Common_Kestrum* sharp = callee->interpreted();
        IMethod* over = sharp ? &sharp->callTarget(target, isVirtual) : nullptr;
        next = over && over != callee ? over : nullptr;
    }
    return *callee;
}

// The same through the site's memory of the receiver types it met last.

Method_Common_Kestrum* dispatched(CodeBody::CallSite& site, Method_Common_Kestrum& named,
                                  const HostObject& target, const ICLRType_Sharp* type,
                                  bool isVirtual) {
    // The receiver's class is a sufficient key because a site belongs to one instruction, so the
    // named method and the virtual flag are the same at each visit.
    if (Method_Common_Kestrum* seen = site.remembered(type)) return seen;
    Method_Common_Kestrum* runs = dispatched(named, target, isVirtual).interpreted();
    if (type && runs) {
        // The remembered entries form a ring: nextSeen goes round modulo seenTypes and overwrites
        // the oldest. A null type and a target that is not interpreted are not remembered.
        site.seen[site.nextSeen] = {type, runs};
        site.nextSeen = (site.nextSeen + 1) % CodeBody::CallSite::seenTypes;
    }
    return runs;
}

}  // namespace

// True means that the call was taken care of, either by opening an activation or by running a
// native method to its end. False leaves the operands on the stack for the general handler.
bool ThreadContext::enterCall(StackFrame& frame, const CodeBody& body, const CodeBody::OpCode& op) {
    if (op.callShape.kind != StackFrame::CallKind::Plain) return false;
    CodeBody::CallSite& site = callSite(body, op, frame._codepos);
    IMethod* named = site.named;
    Method_Common_Kestrum* own = site.interpreted;
    if (!own) {
        if (!named) return false;
        // Entering the delegate's method keeps the call inside this loop. It is tried before the
        // native path, which would nest another loop for interpreted code.
        if (named->invokesDelegate() && enterDelegate(frame, site)) return true;
        Method_Common_System* native = named->native();
        // A core-library delegate that does not enter its method goes through the handler.
        if (!native || op.code == CodeEx::Newobj ||
            (named->invokesDelegate() && !native->invokesCallback()))
            return false;
        frame.CallNative(*this, *native, op.code == CodeEx::Callvirt, op.callShape.ctorName,
                         resultOf(site));
        return true;
    }
    const bool newObj = op.code == CodeEx::Newobj;
    const bool ctorName = op.callShape.ctorName;
    // The direct path moves arguments from one frame to the other without the buffer used below.
    // Object creation and calls to constructors need the receiver handling further down.
    if (!newObj && !ctorName && enterDirect(frame, site, *own, op.code == CodeEx::Callvirt))
        return true;
    const std::size_t count = own->ParamList().Count();
    // The receiver goes first, as the callee's argument 0.
    BorrowedArguments borrowed(entering_);
    std::vector<HostObject>& args = borrowed.args;
    // One place more than the parameters. Position 0 is filled last, once the receiver has been
    // popped and, for a constructor, converted.
    args.resize(count + 1);
    // Arguments lie above the receiver on the stack, so they have to be popped before PopTarget
    // can reach it. A newobj has no receiver on the stack, so its target starts out null.
    frame.PopArguments(*this, *own, !newObj, std::span(args).subspan(1));
    Activation how;
    how.site = own;
    how.newObj = newObj;
    how.ctorName = ctorName;
    HostObject target = newObj ? HostObject() : frame.PopTarget(*own, ctorName, how.reference);
    IMethod* callee = &dispatched(*own, target, !newObj && op.code == CodeEx::Callvirt);
    Method_Common_Kestrum* runs = callee->interpreted();
    if (!runs) {
        // An override that is not interpreted code runs as a native call.
        HostObject result = callee->Invoke(this, target, std::span(args).subspan(1));
        if (newObj)
            frame.EndNewObj(std::move(result));
        else
            frame.EndCall(*own, std::move(result), how.reference, ctorName);
        return true;
    }
    // Checked before the activation is opened, so the failure belongs to the calling frame and its
    // clauses are searched.
    if (stacks.size() >= MaxDepth) stackOverflow();
    how.method = runs;
    const bool isCtor = runs->isCtor();
    // For newobj the target is still null and receiverFor supplies the object to construct. It is
    // also kept in the activation, because returned() hands it out as the result of the
    // constructor.
    args[0] = isCtor ? runs->receiverFor(target) : std::move(target);
    if (isCtor) how.receiver = args[0];
    // A static method has no receiver, so position 0 is skipped. With three parameters, args has
    // four entries and positions 1 to 3 are passed on.
    if (isCtor || !runs->isStatic())
        enter(*runs, runs->name(), isCtor, args, true, std::move(how));
    else
        enter(*runs, runs->name(), isCtor, std::span(args).subspan(1), count > 0, std::move(how));
    return true;
}

bool ThreadContext::callOnLocal(StackFrame& frame, const CodeBody& body,
                                const CodeBody::OpCode& op) {
    // ldloca then a call of a native member without parameters, as a foreach over a
    // structure enumerator makes: the member runs on the local without a reference to it.
    if ((op.code != CodeEx::Ldloca && op.code != CodeEx::Ldloca_S) || op.tokenI32 < 0) return false;
    // Reads the instruction after op without a bound check; runCalls calls this only when it knows
    // that one follows.
    const CodeBody::OpCode& call = (&op)[1];
    if ((call.code != CodeEx::Call && call.code != CodeEx::Callvirt) ||
        call.callShape.kind != StackFrame::CallKind::Plain || call.callShape.ctorName)
        return false;
    // The site is the call's own and not that of the ldloca, hence the position plus one. The
    // handler looking at the call later finds the same site.
    CodeBody::CallSite& site = callSite(body, call, frame._codepos + 1);
    Method_Common_System* native = site.named ? site.named->native() : nullptr;
    if (!native || native->invokesDelegate() || native->isStatic() ||
        native->ParamList().Count() != 0)
        return false;
    return frame.CallNativeOnLocal(*this, *native, op.tokenI32, call.code == CodeEx::Callvirt,
                                   resultOf(site));
}

// Everything that can refuse comes before the activation is opened, and the receiver is only
// looked at. A false return therefore leaves frame and stack as they were.
bool ThreadContext::enterDirect(StackFrame& frame, CodeBody::CallSite& site,
                                Method_Common_Kestrum& named, bool isVirtual) {
    Method_Common_Kestrum* runs = &named;
    if (!named.isStatic()) {
        // The receiver lies below its arguments. With two parameters entries 0 and 1 are the
        // arguments and entry 2 is the receiver.
        const HostObject* receiver = frame.stackCalc.ObjectAt(named.ParamList().Count());
        const auto* instance =
            receiver ? receiver->get<std::shared_ptr<Kestrum_Instance>>() : nullptr;
        if (!instance || !*instance) return false;
        runs = dispatched(site, named, *receiver, (*instance)->type(), isVirtual);
    }
    if (!runs || runs->isCtor()) return false;
    if (stacks.size() >= MaxDepth) stackOverflow();
    // The callee's frame must exist before arguments can be moved into it, and preparing comes
    // last. frame stays valid although stacks has grown.
    StackFrame& callee = openCall(*runs, named, site);
    frame.PassArguments(*this, named, callee);
    prepare(runs->preparedBody(), callee);
    return true;
}

StackFrame& ThreadContext::openCall(Method_Common_Kestrum& runs, IMethod& named,
                                    const CodeBody::CallSite& site) {
    return openCall(runs, named, site.result.returns);
}

// site is the method the instruction names and method the one that runs. returns is stored as 1 or
// 0 since it is known here; a negative value makes returned() work it out from site.
StackFrame& ThreadContext::openCall(Method_Common_Kestrum& runs, IMethod& named, bool returns) {
    StackFrame& callee = open(runs, runs.name(), false, nullptr);
    Activation& entered = calls_.back();
    entered.site = &named;
    entered.method = &runs;
    entered.returns = returns ? 1 : 0;
    return callee;
}

namespace {

// The same parameter and result types, all of them numbers: arguments and result then need
// none of the conversions that a native delegate call makes.
bool sameNumberSignature(const CodeBody::CallSite& invoke, const Method_Common_Kestrum& target) {
    // A delegate's signature with (int, int) and an int result matches a method of exactly that
    // shape. The same parameters with a long result do not, because the caller would then need a
    // conversion.
    const MethodParamList& params = invoke.named->ParamList();
    const MethodParamList& targets = target.ParamList();
    if (!invoke.numbersOnly || !target.numbersOnly() || params.Count() != targets.Count() ||
        invoke.named->ReturnType() != target.ReturnType())
        return false;
    for (std::size_t i = 0; i < params.Count(); ++i)
        if (params[i] != targets[i]) return false;
    return true;
}

// The one method and target of a delegate that a call may enter: a core-library delegate of one
// method, or one of a registered callback type made over a method. Nothing derives from either
// class: a type test is enough, and cheaper than a cast.
const HostDelegate::Entry* singleEntry(const HostObject* receiver) {
    // Yields null for anything that is not one delegate with one method. A delegate with several
    // entries is refused, as a single activation could not run them all.
    if (!receiver) return nullptr;
    if (const auto* object = receiver->get<std::shared_ptr<LibraryObject>>()) {
        const LibraryObject* held = object->get();
        // typeid on a dereferenced null pointer throws, so the null test has to stay in front of
        // it.
        if (!held || typeid(*held) != typeid(HostDelegate)) return nullptr;
        const auto& entries = static_cast<const HostDelegate*>(held)->entries();
        return entries.size() == 1 ? &entries.front() : nullptr;
    }
    const auto* callable = receiver->get<std::shared_ptr<engine::Callable>>();
    const engine::Callable* held = callable ? callable->get() : nullptr;
    if (!held || typeid(*held) != typeid(BoundDelegate)) return nullptr;
    return static_cast<const BoundDelegate*>(held)->runs();
}

}  // namespace

// Finds the interpreted method that invoking the delegate would run, and its receiver in self.
// With resolves false, virtual targets are refused, so no class constructor can start during the
// search. On null, self is unchanged.
Method_Common_Kestrum* ThreadContext::delegateTarget(CodeBody::CallSite& site,
                                                     const HostObject* receiver, bool resolves,
                                                     HostObject& self) {
    const HostDelegate::Entry* found = singleEntry(receiver);
    if (!found) return nullptr;
    const HostDelegate::Entry& entry = *found;
    Method_Common_Kestrum* target = entry.method ? entry.method->interpreted() : nullptr;
    if (!target) return nullptr;
    // The site remembers the last method whose signature passed, so repeated calls of delegates
    // over the same method skip the comparison.
    if (site.sameNumbers != target) {
        if (!sameNumberSignature(site, *target)) return nullptr;
        site.sameNumbers = target;
    }
    // Finding an override may resolve types, which runs class constructors; a method that is not
    // virtual has none to find.
    if (!target->isStatic() && ((!resolves && target->method_Kestrum().isVirtual()) ||
                                !entry.target.is<std::shared_ptr<Kestrum_Instance>>()))
        return nullptr;
    // The override is compared again below unless it is the same method, since the site's memory
    // covers the method named by the delegate.
    Method_Common_Kestrum* runs = target->callTarget(entry.target, true).interpreted();
    if (!runs || runs->isCtor() || (runs != target && !sameNumberSignature(site, *runs)))
        return nullptr;
    // A copy, so the receiver outlives the delegate, which the caller drops from its stack before
    // the method runs.
    self = entry.target;
    return runs;
}

bool ThreadContext::enterDelegate(StackFrame& frame, CodeBody::CallSite& site) {
    const std::size_t count = site.named->ParamList().Count();
    HostObject self;
    Method_Common_Kestrum* runs = delegateTarget(site, frame.stackCalc.ObjectAt(count), true, self);
    if (!runs) return false;
    if (stacks.size() >= MaxDepth) stackOverflow();
    StackFrame& callee = openCall(*runs, *site.named, site);
    // self is handed over explicitly, so PassArguments pops the arguments alone. What is left on
    // top is the delegate, and the Drop that follows removes it.
    frame.PassArguments(*this, *runs, callee, &self);
    frame.stackCalc.Drop();
    prepare(runs->preparedBody(), callee);
    return true;
}

bool ThreadContext::typedBody(const CodeBody& code) {
    if (code.opCodes.empty() || !code.bodyNative().exceptionClauses().empty()) return false;
    // A negative lightCalls means not yet worked out. The body is examined once and both values
    // are kept in it for later calls.
    if (code.lightCalls < 0) {
        bool numbers = true;
        // One local that does not start as a number is enough to clear the flag. A body without
        // locals keeps it set.
        for (const VBox& zero : code.localZeros)
            numbers = numbers && zero.type != NumberType::IsNotNumber;
        code.fastHeight = code.bodyNative().maxStack() + 1;
        code.lightCalls = numbers ? 1 : 0;
    }
    return true;
}

StackFrame* ThreadContext::enterTyped(FastRun::Callee& typed, const FastRun::Slot* args) {
    // From here on as enterDirect and enterDelegate, the arguments from the slots.
    StackFrame& callee = openCall(*typed.runs, *typed.named, typed.returns);
    // An instance method keeps position 0 free for the receiver, so argument i goes to position i
    // + 1 there and to i in a static one. No list is begun when nothing would go into it.
    const std::size_t first = callee.isStatic() ? 0 : 1;
    if (typed.count + first > 0) callee.BeginArguments(typed.count + first);
    for (std::size_t i = 0; i < typed.count; ++i)
        callee.NumberArgument(first + i, FastRun::numberOf(args[i]), typed.params->singleParam(i));
    if (first) callee.ReceiverArgument(typed.receiver ? *typed.receiver : typed.self);
    // The record is reused, and a receiver left in it would keep that object alive after the call.
    typed.self = HostObject();
    prepare(typed.runs->preparedBody(), callee);
    return &callee;
}

// Gives a call that ran without a frame of its own a real one: arguments first, then the body,
// then the values its locals had reached. The frame stands at instruction 0 when this returns.
StackFrame& ThreadContext::materialize(const FastRun::Light& light) {
    StackFrame& callee = openCall(*light.runs, *light.named, light.returns);
    const std::size_t count = light.argCount;
    if (count > 0) callee.BeginArguments(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The argument without a box is the receiver, and ReceiverArgument stores it at position
        // 0. The others are numbers and keep their positions.
        if (const VBox* box = light.args[i].box())
            callee.NumberArgument(i, *box, false);
        else
            callee.ReceiverArgument(light.args[i]);
    }
    // Has to precede the copying below, because preparing the frame starts the locals at zero and
    // would wipe the copied values.
    prepare(light.runs->preparedBody(), callee);
    MySlotVar& slots = *callee.slotVar;
    for (std::size_t i = 0; i < light.locals.size() && i < slots.Count(); ++i) {
        VBox* into = slots[i].box();
        const VBox* from = light.locals[i].box();
        if (!into || !from) continue;
        // The assignment copies the whole box including its count. The count describes the holders
        // of the destination box, so it is saved and put back.
        const int32_t counted = into->refcount;
        *into = *from;
        into->refcount = counted;
    }
    return callee;
}

// Ends a call whose result was already taken off the stack. The values needed afterwards are
// copied out first, since pop_back destroys what last refers to. Returns whether the callee yields
// a value.
bool ThreadContext::returnedTyped() {
    Activation& last = calls_.back();
    running_ = last.callerRunning;
    last.frame->ReturnTaken();
    const bool returns = last.returns > 0;
    const std::size_t depth = last.depth;
    calls_.pop_back();
    TruncateStacks(depth);
    return returns;
}

// Finishes the innermost activation. True ends the run, with out set for a method call; false
// means that the caller has its result and goes on.
bool ThreadContext::returned(std::size_t entry, HostObject& out) {
    Activation& last = calls_.back();
    running_ = last.callerRunning;
    // The owner of such a frame keeps it and what is on its stack, so out is left alone and no
    // frame is removed.
    if (last.depth == outsideStacks) {
        calls_.pop_back();
        return true;
    }
    if (DebugLevel > 8) log("<CallEnd>");
    // The shortcut needs an interpreted caller within this run, so the outermost activation is
    // excluded. Constructors are excluded because their result is the receiver and not what lies
    // on the stack.
    if (calls_.size() - 1 != entry && !last.isCtor && !last.newObj && !last.ctorName &&
        last.frame->ReturnsNumber()) {
        // A number going back to interpreted code stays out of the pool.
        VBox number = last.frame->ReturnNumber();
        const bool returns =
            last.returns < 0 ? StackFrame::returnsValue(*last.site) : last.returns > 0;
        const std::size_t depth = last.depth;
        calls_.pop_back();
        TruncateStacks(depth);
        calls_.back().frame->EndCallNumber(returns, number);
        return false;
    }
    // Moved out and popped before the result is worked on, since crossBound is given this context
    // and may run code that grows calls_. The frame is still in stacks, so its result can be read,
    // and it is truncated afterwards.
    Activation done = std::move(last);
    calls_.pop_back();
    HostObject result = done.frame->Return();
    TruncateStacks(done.depth);
    // A constructor's answer is the object it filled, whatever its frame holds. Other results pass
    // through the method that ran before the caller gets them.
    if (done.isCtor)
        result = std::move(done.receiver);
    else if (done.method)
        result = done.method->crossBound(*this, result);
    // The last activation of this run has gone, so the result belongs to the native caller.
    // Otherwise calls_.back() is now the interpreted one that made the call.
    if (calls_.size() == entry) {
        out = std::move(result);
        return true;
    }
    StackFrame& caller = *calls_.back().frame;
    if (done.newObj)
        caller.EndNewObj(std::move(result));
    else
        caller.EndCall(*done.site, std::move(result), done.reference, done.ctorName);
    return false;
}

HostObject ThreadContext::runCalls(std::size_t entry) {
    for (;;) {
        // Carries a failure that no clause took from throwInside out of the try block. It is
        // raised after the catch, so recover does not see it a second time.
        std::exception_ptr uncaught;
        try {
            // Written only by the return that ends the run.
            HostObject result;
            while (!uncaught) {
                // The innermost activation runs until it calls or returns; a call that a
                // handler makes runs nested and leaves it innermost.
                if (!calls_.back().body) {
                    if (returned(entry, result)) return result;
                    continue;
                }
                // These are read once and used for many instructions. Whatever changes the
                // innermost activation must break out of the inner loop, or it would go on in the
                // wrong frame.
                StackFrame& frame = *calls_.back().frame;
                const CodeBody& body = *calls_.back().body;
                const CodeBody::OpCode* const ops = body.opCodes.data();
                const std::size_t count = body.opCodes.size();
                for (;;) {
                    // Covers running past the last instruction and also a negative position, which
                    // becomes a huge unsigned value.
                    if (static_cast<std::size_t>(frame._codepos) >= count)
                        throw HostException(HostErrorKind::IndexOutOfRange,
                                            "Index was outside the bounds of the array.");
                    // A negative budget means no limit. Otherwise it is counted down before each
                    // instruction, and at 0 the run fails; recover then passes over the clauses,
                    // so interpreted code cannot catch the exhaustion and go on.
                    if (InstructionBudget >= 0) {
                        if (InstructionBudget == 0)
                            throw HostException(HostErrorKind::Exception,
                                                "instruction budget exhausted");
                        --InstructionBudget;
                    }
                    const CodeBody::OpCode& op = ops[frame._codepos];
                    if (DebugLevel > 8) log(op.ToString());
                    // Groups of instructions run as one step would be invisible in the trace and
                    // would count once in the budget, so they are allowed only with neither in
                    // use.
                    const bool untraced = InstructionBudget < 0 && DebugLevel <= 8;
                    // Only an instruction with a typed form that takes no operands starts a run.
                    const FastOp& fast = body.fastOps[frame._codepos];
                    // A true result means that the typed run moved things forward. If the number
                    // of activations differs, frame and body are no longer current and have to be
                    // read again; otherwise this loop continues at the new position.
                    if (untraced && fast.form != FastForm::None && fast.pops == 0) {
                        const std::size_t active = calls_.size();
                        if (fastRun_.run(frame, body)) {
                            // Stopped inside a callee that it entered.
                            if (calls_.size() != active) break;
                            continue;
                        }
                    }
                    // Bounds for looking ahead. With five instructions, position 3 has a pair but
                    // no triple, and position 4 has neither.
                    const bool pairs =
                        untraced && static_cast<std::size_t>(frame._codepos) + 1 < count;
                    const bool triples =
                        pairs && static_cast<std::size_t>(frame._codepos) + 2 < count;
                    if (fastStep(frame, op, pairs ? &op + 1 : nullptr, triples ? &op + 2 : nullptr))
                        continue;
                    if (op.code == CodeEx::Ret) {
                        if (returned(entry, result)) return result;
                        break;
                    }
                    if (op.code == CodeEx::Throw) {
                        // An interpreted throw is matched against clauses without raising a C++
                        // exception, which costs nothing extra when a clause takes it. Null means
                        // it was taken, and the outer loop resumes at the handler.
                        uncaught = throwInside(entry, frame);
                        break;
                    }
                    if ((op.code == CodeEx::Call || op.code == CodeEx::Callvirt ||
                         op.code == CodeEx::Newobj) &&
                        enterCall(frame, body, op))
                        break;
                    if (pairs && callOnLocal(frame, body, op)) continue;
                    dispatch(frame, op);
                }
            }
        } catch (const std::exception& error) {
            std::exception_ptr replaced;
            // On success the loop starts afresh outside this handler with the state that recover
            // left. Otherwise a failure raised during the search takes precedence over the
            // original, and a bare throw keeps the original's type.
            if (recover(entry, error, replaced)) continue;
            if (replaced) std::rethrow_exception(replaced);
            throw;
        }
        std::rethrow_exception(uncaught);
    }
}

// Thrown pops the object and fails for null; that failure is a C++ exception and reaches the catch
// in runCalls like one from a handler.
std::exception_ptr ThreadContext::throwInside(std::size_t entry, StackFrame& frame) {
    std::shared_ptr<const HostException> err = frame.Thrown();
    std::exception_ptr replaced;
    if (recover(entry, nullptr, err, replaced)) return nullptr;
    return replaced ? replaced : std::make_exception_ptr(HostException(*err));
}

bool ThreadContext::recover(std::size_t entry, const std::exception& error,
                            std::exception_ptr& replaced) {
    return recover(entry, &error, nullptr, replaced);
}

// Walks outward from the innermost activation until one has a clause or cleanup block for the
// failure, or entry is reached. The failure comes as error or as err; error is converted once,
// when the first activation with clauses is met, so err may be null until then.
bool ThreadContext::recover(std::size_t entry, const std::exception* error,
                            std::shared_ptr<const HostException> err,
                            std::exception_ptr& replaced) {
    for (;;) {
        // Copied: finding a clause can run a class constructor, which grows calls_.
        const Activation& running = calls_.back();
        StackFrame& frame = *running.frame;
        const CodeBody* body = running.body;
        const std::size_t callerRunning = running.callerRunning;
        // Two cases leave this frame without a search: its finally blocks have already run for
        // this failure, or the budget is used up. The flag is reset because the frame record is
        // used again.
        if (running.tries && (frame.escaping || InstructionBudget == 0)) {
            // A failure raised again after its finally blocks leaves the frame undispatched.
            frame.escaping = false;
        } else if (running.tries) {
            try {
                if (!err) err = HostException::from(*error);
                if (JumpToErr(*body, frame, err)) return true;
            } catch (const std::exception& raised) {
                // Finding the clause's type can fail too, for instance in a class constructor. The
                // new failure replaces the old one and is offered to the callers, not to this
                // frame again.
                replaced = std::current_exception();
                err = HostException::from(raised);
            }
        }
        // The activation goes but its frame stays in stacks, for Dump or until dropCaughtFrames
        // removes it. Activations at or below entry belong to an outer run.
        running_ = callerRunning;
        calls_.pop_back();
        if (calls_.size() == entry) return false;
    }
}

// Runs a frame that the caller owns and that is not in stacks. running_ is left as it is, so
// saving it as callerRunning makes the later restore harmless. What the code leaves on its stack
// stays in the frame.
void ThreadContext::runOwned(StackFrame& frame, const CodeBody& body, bool tries) {
    std::size_t entry = calls_.size();
    Activation how;
    how.frame = &frame;
    how.body = &body;
    how.depth = outsideStacks;
    how.callerRunning = running_;
    how.tries = tries;
    calls_.push_back(std::move(how));
    runCalls(entry);
}

void ThreadContext::RunCode(StackFrame& frame, const CodeBody& body) {
    runOwned(frame, body, false);
}

void ThreadContext::RunCodeWithTry(const CodeBody& body, StackFrame& frame) {
    runOwned(frame, body, true);
}

// Steps up the base chain: 0 for the same type, 2 for a grandparent, -1 where there is no
// relation. A type that is assignable but not on the chain, such as an interface, ends at a null
// base and also gives -1, which is passed up unchanged.
int32_t ThreadContext::GetBaseCount(const NativeType* now, const NativeType* base) {
    if (now == base) return 0;
    if (!now || !base || !base->isAssignableFrom(*now)) return -1;
    int32_t steps = GetBaseCount(now->base(), base);
    return steps < 0 ? -1 : steps + 1;
}

// Chooses where the frame continues after a failure and hands that to Unwind. False means that the
// frame has nothing to run for it.
bool ThreadContext::JumpToErr(const CodeBody& body, StackFrame& frame,
                              const std::shared_ptr<const HostException>& err) {
    const IlInstruction* code = frame.GetCode();
    if (!code) return false;
    uint32_t at = code->offset();
    const NativeType& errType = environment_->nativeTypes().exception(err->kind());
    const IlExceptionClause* chosen = nullptr;
    int32_t chosenDistance = 0;
    for (const IlExceptionClause& clause : body.bodyNative().exceptionClauses()) {
        if (clause.kind() != IlExceptionClause::Kind::Catch) continue;
        // The range is half open: a block from 10 to 20 covers offsets 10 to 19, and an
        // instruction at 20 is outside.
        if (at < clause.tryStart() || at >= clause.tryEnd()) continue;
        ICLRType* type = GetType(clause.catchType());
        int32_t distance = type ? GetBaseCount(&errType, type->TypeForSystem()) : -1;
        if (distance < 0) continue;
        // An inner range beats an outer one whatever the types are. Between clauses of the same
        // range the nearer type wins, so distance 1 replaces distance 2. The comparison is strict,
        // so of two equals the earlier clause stays.
        bool first = !chosen;
        bool inner = chosen &&
                     (clause.tryStart() > chosen->tryStart() || clause.tryEnd() < chosen->tryEnd());
        bool same = chosen && clause.tryStart() == chosen->tryStart() &&
                    clause.tryEnd() == chosen->tryEnd();
        if (first || inner || (same && distance < chosenDistance)) {
            chosen = &clause;
            chosenDistance = distance;
        }
    }
    // Gathers the cleanup blocks around the failing instruction in the order of the clause list.
    // Without a catch clause all that cover the offset are taken.
    std::vector<const IlExceptionClause*> blocks;
    for (const IlExceptionClause& clause : body.bodyNative().exceptionClauses()) {
        bool cleanup = clause.kind() == IlExceptionClause::Kind::Finally ||
                       clause.kind() == IlExceptionClause::Kind::Fault;
        if (!cleanup || at < clause.tryStart() || at >= clause.tryEnd()) continue;
        // Just the ranges strictly inside the chosen one are left on the way to its handler. With
        // a catch over 10 to 40, a finally over 15 to 30 runs now, while one over 5 to 60 still
        // encloses the handler and waits.
        if (chosen &&
            (clause.tryStart() < chosen->tryStart() || clause.tryEnd() > chosen->tryEnd() ||
             (clause.tryStart() == chosen->tryStart() && clause.tryEnd() == chosen->tryEnd())))
            continue;
        blocks.push_back(&clause);
    }
    if (!chosen && blocks.empty()) return false;
    frame.Unwind(std::move(blocks), chosen, err);
    return true;
}

namespace {

// Initial data travels as a byte array.
HostObject tokenObject(const ThreadContext::TokenValue& token, const NativeTypes& natives) {
    // A type and a field are passed on as they are. The remaining alternative is a view of bytes,
    // which is copied element by element into a new array.
    if (ICLRType* const* type = std::get_if<ICLRType*>(&token)) return *type;
    if (const auto* field = std::get_if<std::shared_ptr<IField>>(&token)) return *field;
    const auto& data = std::get<std::span<const uint8_t>>(token);
    auto bytes = std::make_shared<HostArray>(*natives.number(NumberType::BYTE), data.size());
    for (std::size_t i = 0; i < data.size(); ++i) bytes->setNumber(i, data[i]);
    return bytes;
}

// Boxes and instances are shown by a fixed kind name, so the dump does not reveal their values;
// other objects give their own text.
std::string valueText(const HostObject& v) {
    if (v.is<std::shared_ptr<VBox>>()) return "Kestrum.VBox";
    if (v.is<std::shared_ptr<Kestrum_Instance>>()) return "Kestrum.Kestrum_Instance";
    return v.toText();
}

std::string numbered(const char* prefix, std::size_t i) {
    // Pads to four digits so that the entries line up: 7 becomes 0007, while 12345 stays as it is.
    std::string digits = std::to_string(i);
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return std::string("        ") + prefix + digits;
}

std::string sourceLine(const StackFrame& frame) {
    const CodeBody* body = frame.codebody();
    const IlInstruction* code = frame.GetCode();
    if (body && code) {
        const auto& instructions = body->bodyNative().instructions();
        // Looks backwards for the nearest instruction that carries a source position, as not each
        // one does. At position 3, i starts at 4, is tested and then lowered, so 3, 2, 1 and 0 are
        // visited.
        for (std::size_t i = static_cast<std::size_t>(frame._codepos) + 1; i-- > 0;) {
            const IlSequencePoint* point = instructions[i].sequencePoint();
            if (!point) continue;
            std::string path = point->document() ? point->document()->url() : std::string();
            return path + "(" + std::to_string(point->startLine()) + ")\n";
        }
    }
    return "!no pdb info,no code filename(no line)!\n";
}

}  // namespace

// Lists the frames from the innermost outwards, including those that a failure has left but that
// no later call has removed. Calls that run in frames outside stacks do not appear.
std::string ThreadContext::Dump() const {
    std::string text;
    for (auto frame = stacks.rbegin(); frame != stacks.rend(); ++frame) {
        text += sourceLine(**frame);
        const IlInstruction* code = (*frame)->GetCode();
        if (!code) continue;
        text += "    IL " + code->toString() + "\n";
        if (const auto& params = (*frame)->_params) {
            text += "    ===Params(" + std::to_string(params->size()) + ")===\n";
            for (std::size_t j = 0; j < params->size(); ++j)
                text += numbered("param", j) + valueText((*params)[j]) + "\n";
        }
        // GetCode is null without a body, and such a frame was skipped above, so the slots exist
        // here.
        const MySlotVar& slots = *(*frame)->slotVar;
        text += "    ===VarSlots(" + std::to_string(slots.Count()) + ")===\n";
        for (std::size_t i = 0; i < slots.Count(); ++i)
            text += numbered("var", i) + valueText(slots[i]) + "\n";
    }
    return text;
}

void ThreadContext::dispatch(StackFrame& frame, const CodeBody::OpCode& op) {
    using C = CodeEx;
    using A = StackFrame::Arith;
    using P = StackFrame::Compare;
    // The operand of the argument instructions does not count the receiver, but the argument list
    // does. In an instance method operand 2 therefore means position 3. The forms Ldarg_0 to
    // Ldarg_3 already count it and take no offset.
    const int32_t s = frame.isStatic() ? 0 : 1;
    const int32_t index = static_cast<int32_t>(op.code);
    // ret has no case: runCalls ends the activation itself and does not bring it here. Each
    // handler moves the code position, so the cases just return.
    switch (op.code) {
        case C::Nop:
            return frame.Nop();
        case C::Ldarg_0:
        case C::Ldarg_1:
        case C::Ldarg_2:
        case C::Ldarg_3:
            return frame.Ldarg(index - static_cast<int32_t>(C::Ldarg_0));
        case C::Ldloc_0:
        case C::Ldloc_1:
        case C::Ldloc_2:
        case C::Ldloc_3:
            return frame.Ldloc(index - static_cast<int32_t>(C::Ldloc_0));
        case C::Stloc_0:
        case C::Stloc_1:
        case C::Stloc_2:
        case C::Stloc_3:
            return frame.Stloc(index - static_cast<int32_t>(C::Stloc_0));
        case C::Ldarg_S:
        case C::Ldarg:
            return frame.Ldarg(op.tokenI32 + s);
        case C::Ldarga_S:
        case C::Ldarga:
            return frame.Ldarga(op.tokenI32 + s);
        case C::Starg_S:
        case C::Starg:
            return frame.Starg(op.tokenI32 + s);
        case C::Ldloc_S:
        case C::Ldloc:
            return frame.Ldloc(op.tokenI32);
        case C::Ldloca_S:
        case C::Ldloca:
            return frame.Ldloca(op.tokenI32);
        case C::Stloc_S:
        case C::Stloc:
            return frame.Stloc(op.tokenI32);
        case C::Ldnull:
            return frame.Ldnull();
        case C::Ldc_I4_M1:
        case C::Ldc_I4_0:
        case C::Ldc_I4_1:
        case C::Ldc_I4_2:
        case C::Ldc_I4_3:
        case C::Ldc_I4_4:
        case C::Ldc_I4_5:
        case C::Ldc_I4_6:
        case C::Ldc_I4_7:
        case C::Ldc_I4_8:
        case C::Ldc_I4_S:
        case C::Ldc_I4:
            return frame.Ldc_I4(op.tokenI32);
        case C::Ldc_I8:
            return frame.Ldc_I8(op.tokenI64);
        case C::Ldc_R4:
            return frame.Ldc_R4(op.tokenR32);
        case C::Ldc_R8:
            return frame.Ldc_R8(op.tokenR64);
        case C::Dup:
            return frame.Dup();
        case C::Pop:
            return frame.Pop();
        // Reached when enterCall declined, as for the core-library members that the handler runs
        // itself; callShape tells it which one is meant.
        case C::Call:
            return frame.Call(*this, op.method(*this), false, op.callShape);
        case C::Callvirt:
            return frame.Call(*this, op.method(*this), true, op.callShape);
        case C::Newobj:
            return frame.NewObj(*this, op.method(*this));
        case C::Ldftn:
            return frame.Ldftn(op.method(*this));
        case C::Ldvirtftn:
            return frame.Ldvirtftn(op.method(*this));
        case C::Br_S:
        case C::Br:
            return frame.Br(op.tokenAddr_Index);
        case C::Brfalse_S:
        case C::Brfalse:
            return frame.Brfalse(op.tokenAddr_Index);
        case C::Brtrue_S:
        case C::Brtrue:
            return frame.Brtrue(op.tokenAddr_Index);
        case C::Beq_S:
        case C::Beq:
            return frame.BranchIf(P::Eq, op.tokenAddr_Index);
        case C::Bge_S:
        case C::Bge:
            return frame.BranchIf(P::Ge, op.tokenAddr_Index);
        case C::Bgt_S:
        case C::Bgt:
            return frame.BranchIf(P::Gt, op.tokenAddr_Index);
        case C::Ble_S:
        case C::Ble:
            return frame.BranchIf(P::Le, op.tokenAddr_Index);
        case C::Blt_S:
        case C::Blt:
            return frame.BranchIf(P::Lt, op.tokenAddr_Index);
        case C::Bne_Un_S:
        case C::Bne_Un:
            return frame.BranchIf(P::NeUn, op.tokenAddr_Index);
        case C::Bge_Un_S:
        case C::Bge_Un:
            return frame.BranchIf(P::GeUn, op.tokenAddr_Index);
        case C::Bgt_Un_S:
        case C::Bgt_Un:
            return frame.BranchIf(P::GtUn, op.tokenAddr_Index);
        case C::Ble_Un_S:
        case C::Ble_Un:
            return frame.BranchIf(P::LeUn, op.tokenAddr_Index);
        case C::Blt_Un_S:
        case C::Blt_Un:
            return frame.BranchIf(P::LtUn, op.tokenAddr_Index);
        case C::Switch:
            return frame.Switch(op.tokenAddr_Switch);
        case C::Leave:
        case C::Leave_S:
            return frame.Leave(op.tokenAddr_Index);
        case C::Endfinally:
            return frame.Endfinally();
        case C::Throw:
            return frame.Throw();
        case C::Rethrow:
            return frame.Rethrow();
        case C::Ldstr:
            return frame.Ldstr(op.tokenStr);
        case C::Add:
            return frame.Binary(A::Add);
        case C::Sub:
            return frame.Binary(A::Sub);
        case C::Mul:
            return frame.Binary(A::Mul);
        case C::Div:
            return frame.Binary(A::Div);
        case C::Div_Un:
            return frame.Binary(A::DivUn);
        case C::Rem:
            return frame.Binary(A::Rem);
        case C::Rem_Un:
            return frame.Binary(A::RemUn);
        case C::And:
            return frame.Binary(A::And);
        case C::Or:
            return frame.Binary(A::Or);
        case C::Xor:
            return frame.Binary(A::Xor);
        case C::Shl:
            return frame.Binary(A::Shl);
        case C::Shr:
            return frame.Binary(A::Shr);
        case C::Shr_Un:
            return frame.Binary(A::ShrUn);
        case C::Neg:
            return frame.Neg();
        case C::Not:
            return frame.Not();
        case C::Ceq:
            return frame.Cmp(P::Eq);
        case C::Cgt:
            return frame.Cmp(P::Gt);
        case C::Cgt_Un:
            return frame.Cmp(P::GtUn);
        case C::Clt:
            return frame.Cmp(P::Lt);
        case C::Clt_Un:
            return frame.Cmp(P::LtUn);
        case C::Conv_I1:
            return frame.Conv(NumberType::SBYTE);
        case C::Conv_I2:
            return frame.Conv(NumberType::INT16);
        case C::Conv_I4:
            return frame.Conv(NumberType::INT32);
        case C::Conv_I8:
            return frame.Conv(NumberType::INT64);
        case C::Conv_R4:
            return frame.Conv(NumberType::FLOAT);
        case C::Conv_R8:
            return frame.Conv(NumberType::DOUBLE);
        case C::Conv_R_Un:
            return frame.Conv_R_Un();
        case C::Conv_U1:
            return frame.Conv(NumberType::BYTE);
        case C::Conv_U2:
            return frame.Conv(NumberType::UINT16);
        case C::Conv_U4:
            return frame.Conv(NumberType::UINT32);
        case C::Conv_U8:
            return frame.Conv(NumberType::UINT64);
        case C::Ldfld:
            return frame.Ldfld(op.tokenField);
        case C::Ldflda:
            return frame.Ldflda(op.tokenField);
        case C::Stfld:
            return frame.Stfld(op.tokenField);
        case C::Ldsfld:
            return frame.Ldsfld(op.tokenField);
        case C::Ldsflda:
            return frame.Ldsflda(op.tokenField);
        case C::Stsfld:
            return frame.Stsfld(op.tokenField);
        case C::Box:
            return frame.Box(resolvedType(op));
        case C::Unbox:
        case C::Unbox_Any:
            // The type is handed on even when it is null, unlike for box, initobj and newarr,
            // which insist on a resolved one.
            return frame.Unbox(op.tokenType);
        case C::Isinst:
            return frame.Isinst(op.tokenType);
        case C::Castclass:
            return frame.Castclass(op.tokenType);
        case C::Initobj:
            return frame.Initobj(resolvedType(op));
        case C::Ldtoken: {
            // The token is looked up each time the instruction runs. A null type is caught here
            // because the token is at hand to name it.
            TokenValue token = GetToken(op.tokenUnknown);
            if (ICLRType* const* type = std::get_if<ICLRType*>(&token); type && !*type)
                unresolvedType(op.tokenUnknown);
            return frame.Ldtoken(tokenObject(token, environment_->nativeTypes()));
        }
        case C::Newarr:
            return frame.NewArr(resolvedType(op));
        case C::Ldlen:
            return frame.LdLen();
        case C::Ldelema:
            return frame.Ldelema();
        case C::Ldelem_I1:
            return frame.Ldelem(NumberType::SBYTE);
        case C::Ldelem_U1:
            return frame.Ldelem(NumberType::BYTE);
        case C::Ldelem_I2:
            return frame.Ldelem(NumberType::INT16);
        case C::Ldelem_U2:
            return frame.Ldelem(NumberType::UINT16);
        // Native-size integers are treated as 32 bits wide throughout this switch: in element
        // access, in Conv_I and Conv_U, and in their overflow-checked forms.
        case C::Ldelem_I4:
        case C::Ldelem_I:
            return frame.Ldelem(NumberType::INT32);
        case C::Ldelem_U4:
            return frame.Ldelem(NumberType::UINT32);
        case C::Ldelem_I8:
            return frame.Ldelem(NumberType::INT64);
        case C::Ldelem_R4:
            return frame.Ldelem(NumberType::FLOAT);
        case C::Ldelem_R8:
            return frame.Ldelem(NumberType::DOUBLE);
        case C::Ldelem_Ref:
        case C::Ldelem_Any:
            return frame.Ldelem_Ref();
        // The instruction set has one store per width, so the signed number type also stands for
        // stores into unsigned elements of that width.
        case C::Stelem_I1:
            return frame.Stelem(NumberType::SBYTE);
        case C::Stelem_I2:
            return frame.Stelem(NumberType::INT16);
        case C::Stelem_I4:
        case C::Stelem_I:
            return frame.Stelem(NumberType::INT32);
        case C::Stelem_I8:
            return frame.Stelem(NumberType::INT64);
        case C::Stelem_R4:
            return frame.Stelem(NumberType::FLOAT);
        case C::Stelem_R8:
            return frame.Stelem(NumberType::DOUBLE);
        case C::Stelem_Ref:
        case C::Stelem_Any:
            return frame.Stelem_Ref();
        case C::Ldind_I1:
            return frame.Ldind("Ldind_I1");
        case C::Ldind_U1:
            return frame.Ldind("Ldind_U1");
        case C::Ldind_I2:
            return frame.Ldind("Ldind_I2");
        case C::Ldind_U2:
            return frame.Ldind("Ldind_U2");
        case C::Ldind_I4:
            return frame.Ldind("Ldind_I4");
        case C::Ldind_U4:
            return frame.Ldind("Ldind_U4");
        case C::Ldind_I8:
            return frame.Ldind("Ldind_I8");
        case C::Ldind_I:
            return frame.Ldind("Ldind_I");
        case C::Ldind_R4:
            return frame.Ldind("Ldind_R4");
        case C::Ldind_R8:
            return frame.Ldind("Ldind_R8");
        case C::Ldind_Ref:
            return frame.Ldind_Ref();
        // The width in the instruction is not passed on; the handler works with the reference and
        // the value on the stack alone.
        case C::Stind_Ref:
        case C::Stind_I1:
        case C::Stind_I2:
        case C::Stind_I4:
        case C::Stind_I8:
        case C::Stind_R4:
        case C::Stind_R8:
        case C::Stobj:
            return frame.Stind();
        case C::Ldobj:
            return frame.Ldobj();
        case C::Conv_I:
            return frame.Conv(NumberType::INT32);
        case C::Conv_U:
            return frame.Conv(NumberType::UINT32);
        case C::Conv_Ovf_I1:
            return frame.Conv_Ovf(NumberType::SBYTE);
        case C::Conv_Ovf_U1:
            return frame.Conv_Ovf(NumberType::BYTE);
        case C::Conv_Ovf_I2:
            return frame.Conv_Ovf(NumberType::INT16);
        case C::Conv_Ovf_U2:
            return frame.Conv_Ovf(NumberType::UINT16);
        case C::Conv_Ovf_I4:
        case C::Conv_Ovf_I:
            return frame.Conv_Ovf(NumberType::INT32);
        case C::Conv_Ovf_U4:
        case C::Conv_Ovf_U:
            return frame.Conv_Ovf(NumberType::UINT32);
        case C::Conv_Ovf_I8:
            return frame.Conv_Ovf(NumberType::INT64);
        case C::Conv_Ovf_U8:
            return frame.Conv_Ovf(NumberType::UINT64);
        case C::Ckfinite:
            return frame.Ckfinite();
        // Prefixes count as instructions of their own here. Stepping over them leaves the stack as
        // it is for the instruction they belong to.
        case C::Volatile:
        case C::Constrained:
            return frame.Nop();
        default:
            break;
    }
    // The failure names the operand's kind when the instruction has one.
    if (IlOpCodes::unsupported(op.code))
        StackFrame::Unsupported(IlOpCodes::info(op.code).operand == IlOpCodes::Operand::None
                                    ? std::string()
                                    : std::visit(TokenTypeName{}, op.tokenUnknown));
    // Unsupported does not return, so this is reached only by codes that are neither handled above
    // nor listed as unsupported. The number in the message is the enumerator's value.
    throw HostException(HostErrorKind::Exception, "未实现的OpCode:" + std::to_string(index));
}
