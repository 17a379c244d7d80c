#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "interp/runtime/HostObject.h"
#include "interp/runtime/MyCalcStack.h"
#include "interp/runtime/MySlotVar.h"
#include "interp/runtime/NumberType.h"
#include "interp/runtime/VBox.h"

class CodeBody;
class MethodParamList;
class Method_Common_Kestrum;
class Method_Common_System;
class ICLRType;
class RefObj;
class IField;
class IMethod;
class HostArray;
class HostException;
class IlExceptionClause;
class IlInstruction;
class ThreadContext;
class VBox;

// One activation of an interpreted method: code position, evaluation stack, local slots and
// arguments. The dispatch loop calls one handler per instruction; each handler moves the code
// position itself.
class StackFrame {
  public:
    using Arguments = std::vector<HostObject>;

    StackFrame(std::string name, bool isStatic);
    // The record taken again for another call, as a new frame but keeping what it allocated.
    void Reuse(const std::string& name, bool isStatic);
    // Gives up what the finished call held (its boxes, values and failures) before the record
    // waits for its next call; the body stays for the next call that runs it.
    void Retire();

    std::string Name;
    int32_t _codepos = 0;
    MyCalcStack stackCalc;
    std::shared_ptr<MySlotVar> slotVar;
    std::shared_ptr<Arguments> _params;

    const CodeBody* codebody() const { return _body.get(); }
    bool isStatic() const { return isStatic_; }
    // Host numbers become boxes where the parameter is a number; a parameter of a class type
    // keeps a boxed native value as the object it is. Without types every number is boxed.
    // Number arguments are held in boxes the frame record keeps from call to call.
    void SetParams(std::span<const HostObject> values, bool hasArray,
                   const MethodParamList* types = nullptr);
    // The arguments of an interpreted call to named moved from this frame's stack into the
    // callee's frame: numbers by value, other values as a call passes them. The receiver is
    // given, or popped from below the arguments where the callee has one.
    void PassArguments(ThreadContext& context, const Method_Common_Kestrum& named,
                       StackFrame& callee, const HostObject* receiver = nullptr);
    // PassArguments for arguments that are numbers held elsewhere: room for count, then each
    // one and the receiver.
    void BeginArguments(std::size_t count) { beginArguments(count); }
    void NumberArgument(std::size_t pos, const VBox& value, bool single) {
        numberArgument(pos, value, single);
    }
    // A number argument into the box that holds it, unshared: a single-precision parameter
    // holds its value rounded.
    static void ArgumentNumber(VBox& box, const VBox& value, bool single) {
        if (single) {
            box = VBox(NumberOnStack::Double, NumberType::FLOAT);
            box.Set(value);
        } else {
            box = value;
        }
        box.refcount = 0;
    }
    void ReceiverArgument(const HostObject& receiver) { (*_params)[0] = receiver; }
    // The body to run, null for none; its locals start at zero.
    void Init(const std::shared_ptr<const CodeBody>& body);
    void SetCodePos(int32_t offset);
    // Null without a body.
    const IlInstruction* GetCode() const;
    HostObject Return();
    // A number left on the stack returns as a value, without a box.
    bool ReturnsNumber() { return stackCalc.NumberAt(0) != nullptr; }
    VBox ReturnNumber();
    // The same where the number was held off the stack, which is empty.
    void ReturnTaken() {
        finished_ = true;
        keepLocals();
        stackCalc.ClearVBox();
    }

    // Constants, arguments, locals and the stack.
    void Nop();
    void Ldnull();
    void Ldc_I4(int32_t v);
    void Ldc_I8(int64_t v);
    void Ldc_R4(float v);
    void Ldc_R8(double v);
    void Ldstr(const std::shared_ptr<const std::string>& text);
    void Ldarg(int32_t pos);
    void Starg(int32_t pos);
    void Ldarga(int32_t pos);
    void Ldloc(int32_t pos);
    void Stloc(int32_t pos);
    void Ldloca(int32_t pos);
    // One reference per local for the life of the call: loops take a local's address over and
    // over (an enumerator, an out argument, a structure).
    const std::shared_ptr<RefObj>& localReference(int32_t pos);
    void Dup();
    void Pop();

    // Arithmetic and comparison: the left operand's box takes the result.
    enum class Arith { Add, Sub, Mul, Div, DivUn, Rem, RemUn, And, Or, Xor, Shl, Shr, ShrUn };
    void Binary(Arith op);
    void Neg();
    void Not();
    enum class Compare { Eq, Gt, GtUn, Lt, LtUn, Ge, GeUn, Le, LeUn, NeUn };
    void Cmp(Compare op);
    void Conv(NumberType type);
    // Fails with the overflow failure for a value outside the target's range.
    void Conv_Ovf(NumberType type);
    void Conv_R_Un();
    // Pushes 1 for an infinite or not-a-number host float, else 0.
    void Ckfinite();
    // The instructions this interpreter does not execute: nothing changes, the failure names
    // the operand's kind when there is one.
    [[noreturn]] static void Unsupported(const std::string& operandKind = "");

    // Branches: positions are instruction indexes.
    void Br(int32_t pos);
    void Brfalse(int32_t pos);
    void Brtrue(int32_t pos);
    void BranchIf(Compare op, int32_t pos);
    void Switch(const std::vector<int32_t>& targets);

    // Exception flow. Leaving a protected range runs the finally blocks on the way.
    void Leave(int32_t pos);
    void Endfinally();
    void Throw();
    // The failure that throw raises, popped; null fails as throw does.
    std::shared_ptr<const HostException> Thrown();
    void Rethrow();
    // Runs the finally and fault blocks of the ranges a failure leaves, then enters the catch
    // clause, or raises the failure again when there is none.
    void Unwind(std::vector<const IlExceptionClause*> blocks, const IlExceptionClause* handler,
                std::shared_ptr<const HostException> failure);
    // The failure raised again after its finally blocks; it leaves the frame undispatched.
    bool escaping = false;
    // Running finally or fault blocks for a failure that will leave the frame.
    bool Propagating() const;
    // Gives the boxes of a frame that a failure left back to the pool.
    void Release();

    // Fields, boxing, type tests and tokens.
    void Ldfld(const std::shared_ptr<IField>& field);
    // A load of a local or an argument (or a local's address) that holds an interpreted object,
    // then ldfld: the field's value without the copy or reference between them. False, with
    // nothing done, for any other holder.
    bool LdfldFrom(const HostObject* holder, const std::shared_ptr<IField>& field);
    void Ldflda(const std::shared_ptr<IField>& field);
    void Stfld(const std::shared_ptr<IField>& field);
    void Ldsfld(const std::shared_ptr<IField>& field);
    void Ldsflda(const std::shared_ptr<IField>& field);
    void Stsfld(const std::shared_ptr<IField>& field);
    void Box(ICLRType* type);
    void Unbox(ICLRType* type);
    void Isinst(ICLRType* type);
    // The value as an instance of the type, or null: the host's instance test, with interpreted
    // objects of classes that list the interface (a proxy gives its interpreted object).
    static HostObject asInstanceOf(ICLRType* type, const HostObject& v);
    void Castclass(ICLRType* type);
    void Initobj(ICLRType* type);
    void Ldtoken(HostObject token);

    // Arrays. Typed element access names the box type it pushes or the value it reads.
    void NewArr(ICLRType* elementType);
    void LdLen();
    void Ldelema();
    // ldelema, then ldobj (load) or ldfld of field, of an element that holds a structure of the
    // assembly: the element or its field without the reference between them. False, with
    // nothing done, for any other element.
    bool ElementThen(bool load, const std::shared_ptr<IField>& field);
    // ldelema, ldobj, stloc local, and ldelema, ldloc local, stobj, where the element and the
    // value hold structures: one copied into the other in place. False, with nothing done, for
    // anything else.
    bool ElementToLocal(int32_t local);
    bool ElementFromLocal(int32_t local);
    void Ldelem(NumberType type);
    void Ldelem_Ref();
    void Stelem(NumberType type);
    void Stelem_Ref();
    static void FillArray(HostArray& array, const HostObject& data);

    // Indirect access through managed references.
    void Ldind(const char* name);
    void Ldind_Ref();
    void Stind();
    void Ldobj();

    // A structure of the assembly is a value: assignment, passing and boxing copy it.
    static HostObject valueCopy(const HostObject& value);
    // The copy that a store keeps: a structure that nothing else holds (a temporary) is taken
    // as it is.
    static HostObject ownedCopy(HostObject value);
    // Stores a value as an assignment does. A structure goes into the structure of its type that
    // the storage holds when nothing else shares that one, so a copy allocates nothing.
    static void assign(HostObject& storage, HostObject value);
    // That store where it writes into the storage's own structure; false, with nothing done,
    // where the storage would take a copy.
    static bool assignInPlace(HostObject& storage, const HostObject& value);

    // Calls. A few core-library members run here instead of being called; which one a call
    // names is found once from its declaring type and name.
    enum class CallKind { Plain, InitializeArray, TypeFromHandle, ObjectCtor };
    struct CallShape {
        CallKind kind = CallKind::Plain;
        bool ctorName = false;
    };
    static CallShape shapeOf(const std::string& typeName, const std::string& name);
    void Call(ThreadContext& context, const std::shared_ptr<IMethod>& method, bool isVirtual);
    void Call(ThreadContext& context, const std::shared_ptr<IMethod>& method, bool isVirtual,
              CallShape shape);
    // What a call's result becomes on the stack, found once for a call site: nothing, a number
    // of the return type, or the object as it is.
    struct ResultShape {
        bool returns = false;
        NumberType number = NumberType::IsNotNumber;
        // The instruction after the call pops the result: it is not pushed, and that
        // instruction is passed over with the call.
        bool dropped = false;
    };
    static ResultShape resultShapeOf(const IMethod& method);
    // A plain call of a native method that the call site found once, with its result's shape.
    void CallNative(ThreadContext& context, Method_Common_System& method, bool isVirtual,
                    bool ctorName, const ResultShape& shape);
    // The same for a member without parameters on local pos, whose address the instruction
    // before the call would push; false, with nothing done, where the frame has no locals.
    bool CallNativeOnLocal(ThreadContext& context, Method_Common_System& method, int32_t pos,
                           bool isVirtual, const ResultShape& shape);
    // The halves of a call that the dispatch loop runs itself. The arguments of method, last
    // first, into `into`, which holds one entry per parameter.
    void PopArguments(ThreadContext& context, IMethod& method, bool crossBind,
                      std::span<HostObject> into);
    // The receiver below them: a reference gives what it refers to (a constructor fills the
    // reference instead), a box its native value; null fails unless the method runs on null.
    HostObject PopTarget(IMethod& method, bool ctorName, std::shared_ptr<RefObj>& reference);
    // Takes the call's result as the instruction does and moves past it.
    void EndCall(IMethod& method, HostObject result, const std::shared_ptr<RefObj>& reference,
                 bool ctorName);
    void EndCall(const ResultShape& shape, HostObject result,
                 const std::shared_ptr<RefObj>& reference, bool ctorName);
    void EndNewObj(HostObject result);
    void EndCallNumber(IMethod& method, const VBox& result);
    void EndCallNumber(bool returnsValue, const VBox& result);
    static bool returnsValue(const IMethod& method);
    void NewObj(ThreadContext& context, const std::shared_ptr<IMethod>& method);
    void Ldftn(const std::shared_ptr<IMethod>& method);
    void Ldvirtftn(const std::shared_ptr<IMethod>& method);
    void Ret() {}

  private:
    void next() { ++_codepos; }
    // A conversion of a host operand; false when the operand is a number box.
    bool convertedHost(NumberType type);
    // A popped number as a box of the thread's pool; host numbers become boxes.
    std::shared_ptr<VBox> popNumber();
    // Host numbers become fresh boxes; null and other objects are null-reference failures.
    static std::shared_ptr<VBox> numberOf(const HostObject& value);
    bool popCondition();
    bool compare(Compare op);
    static bool compareNumbers(const VBox& left, const VBox& right, Compare op);
    static void compute(VBox& left, const VBox& right, Arith op);
    HostObject prepareArgument(ThreadContext& context, bool interpretedCallee, ICLRType* type,
                               HostObject v, bool crossBind);
    void pushResult(const ResultShape& shape, HostObject result);
    // Whether an int32 argument goes to a native parameter of the type unchanged.
    static bool takesInt32(ThreadContext& context, ICLRType* type);
    // Whether a parameter of the type takes a character.
    static bool takesChar(ICLRType* type);
    // The nullable type the call being made is constrained to, or null.
    ICLRType* constrainedNullable() const;
    std::shared_ptr<IMethod> nullableMember(IMethod& method) const;
    // Null when method itself runs.
    static std::shared_ptr<IMethod> overrideFor(IMethod& method, const HostObject& target);
    static std::shared_ptr<IMethod> overrideOf(const std::shared_ptr<IMethod>& method,
                                               const HostObject& target);
    void pushValue(HostObject value);
    // A number of the type as a box, anything else unchanged.
    void pushAs(ICLRType* type, const HostObject& value);
    // The object operand of a field access: a reference gives the value it refers to.
    HostObject popObject();
    int32_t popIndex();
    std::shared_ptr<RefObj> popReference();
    // The array popped into held, which keeps it for the instruction.
    const std::shared_ptr<HostArray>& popArray(HostObject& held);
    // The structure element that the stack's array and index name, the array kept in array;
    // null for an index outside it or an element of another kind.
    HostObject* structureElement(std::shared_ptr<HostArray>& array);
    // ldelema then ldobj/stloc (into the local) or ldloc/stobj (from it) as one step.
    bool copyElement(int32_t local, bool intoLocal);
    static HostObject nativeForm(const HostObject& value);
    // A single-precision variable holds single-precision values.
    static void roundSingle(const HostObject& stored);
    static HostObject convertTo(ICLRType* type, const HostObject& value);
    static HostObject convertTo(ICLRType* type, const VBox& value);

    // Finally and fault blocks still to run, then where to go.
    struct Pending {
        std::vector<const IlExceptionClause*> blocks;
        std::size_t next = 0;
        int32_t target = 0;
        const IlExceptionClause* handler = nullptr;
        std::shared_ptr<const HostException> failure;
    };
    void runPending();
    void enterHandler(const IlExceptionClause& handler, std::shared_ptr<const HostException> err);

    // After a return: the locals' number boxes stay for the next call when nothing else holds
    // them, and the other locals are emptied; else all go as before.
    void keepLocals();
    // The kept locals back to zero as the body's locals start; false when their number differs.
    bool zeroLocals();
    // Room for count arguments; boxes kept from the last call stay where they were.
    Arguments& beginArguments(std::size_t count);
    // The box at argument position pos when only this frame holds it, else a new one there.
    VBox& keptBox(std::size_t pos) {
        HostObject& slot = (*_params)[pos];
        const std::shared_ptr<VBox>* held = slot.boxPointer();
        return held && held->use_count() == 1 ? **held : newBox(slot);
    }
    static VBox& newBox(HostObject& slot);
    void numberArgument(std::size_t pos, const VBox& value, bool single) {
        ArgumentNumber(keptBox(pos), value, single);
    }
    void setArgument(std::size_t pos, const HostObject& value, const ICLRType* declared,
                     bool typed);
    std::vector<std::shared_ptr<RefObj>> localRefs_;

    std::vector<Pending> pending_;
    // The arguments of a native call in progress, kept to be reused by the next one.
    std::vector<HostObject> callArgs_;
    // The argument list of the last call, reused when nothing else held it, with the number
    // boxes that only it held.
    std::shared_ptr<Arguments> spareParams_;
    // The failure each catch clause took last, for a rethrow inside that clause.
    std::vector<std::pair<const IlExceptionClause*, std::shared_ptr<const HostException>>> caught_;
    bool isStatic_;
    // slotVar holds the kept locals of _body.
    bool localsKept_ = false;
    // Returned: its locals and stack were given back.
    bool finished_ = false;
    std::shared_ptr<const CodeBody> _body;
};
