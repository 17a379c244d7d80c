/*
 * Executes the instructions of one interpreted method call against an evaluation stack, a store of
 * locals and a list of arguments. A frame is prepared with its arguments and Init, run instruction
 * by instruction, ended by Return or ReturnNumber, and emptied by Retire before it is used again.
 * Numbers travel as VBox values, which are changed in place where the frame alone holds them;
 * structures are shared on the stack and copied by whatever stores them. Jumps out of try blocks
 * and failures queue in pending_ until the finally blocks on their way have run.
 */
#include "interp/runtime/StackFrame.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <typeinfo>

#include "interp/metadata/IlExceptionClause.h"
#include "interp/metadata/IlFieldDef.h"
#include "interp/metadata/IlMethodBody.h"
#include "interp/metadata/IlMethodDef.h"
#include "interp/metadata/IlTypeDef.h"
#include "interp/runtime/CodeBody.h"
#include "interp/runtime/CrossBindProxy.h"
#include "interp/runtime/Field_Common_Kestrum.h"
#include "interp/runtime/HostArray.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/HostLayer.h"
#include "interp/runtime/ICLRType_Sharp.h"
#include "interp/runtime/ICLRType_System.h"
#include "interp/runtime/ICrossBind.h"
#include "interp/runtime/IField.h"
#include "interp/runtime/IKestrum_Environment.h"
#include "interp/runtime/IMethod_Sharp.h"
#include "interp/runtime/InstanceBlock.h"
#include "interp/runtime/Kestrum_Instance.h"
#include "interp/runtime/MethodParamList.h"
#include "interp/runtime/Method_Common_Kestrum.h"
#include "interp/runtime/Method_Common_System.h"
#include "interp/runtime/NativeType.h"
#include "interp/runtime/NativeTypes.h"
#include "interp/runtime/NumberConversions.h"
#include "interp/runtime/RefFunc.h"
#include "interp/runtime/RefObj.h"
#include "interp/runtime/SpareBlocks.h"
#include "interp/runtime/ThreadContext.h"
#include "interp/runtime/VBox.h"
#include "interp/runtime/ValueOnStack.h"

namespace {

// Names the number type of a host value by its C++ type. The catch-all template also takes a VBox
// pointer, so a number in a box reads as IsNotNumber here; callers that accept both forms have to
// ask box() as well.
struct NumberTypeOf {
    NumberType operator()(bool) const { return NumberType::BOOL; }
    NumberType operator()(char16_t) const { return NumberType::CHAR; }
    NumberType operator()(int8_t) const { return NumberType::SBYTE; }
    NumberType operator()(uint8_t) const { return NumberType::BYTE; }
    NumberType operator()(int16_t) const { return NumberType::INT16; }
    NumberType operator()(uint16_t) const { return NumberType::UINT16; }
    NumberType operator()(int32_t) const { return NumberType::INT32; }
    NumberType operator()(uint32_t) const { return NumberType::UINT32; }
    NumberType operator()(int64_t) const { return NumberType::INT64; }
    NumberType operator()(uint64_t) const { return NumberType::UINT64; }
    NumberType operator()(float) const { return NumberType::FLOAT; }
    NumberType operator()(double) const { return NumberType::DOUBLE; }
    // An enumeration counts as an INT32 whatever its own type is. Code that must keep the
    // enumeration apart from a plain number tests for HostEnum separately, as Unbox and
    // convertedHost do.
    NumberType operator()(const HostEnum&) const { return NumberType::INT32; }
    template <typename T>
    NumberType operator()(const T&) const {
        return NumberType::IsNotNumber;
    }
};

NumberType numberTypeOf(const HostObject& v) {
    return std::visit(NumberTypeOf{}, v.data());
}

// A box from the pool keeps its last value; these boxes must read zero until they are set.
template <typename T>
std::shared_ptr<VBox> zeroBox(const T& type) {
    std::shared_ptr<VBox> box = ValueOnStack::MakeVBox(type);
    if (box) {
        // All three value fields are cleared, because which one is read depends on the stack kind
        // the box has.
        box->v32 = 0;
        box->v64 = 0;
        box->vDF = 0;
    }
    return box;
}

// The zero of a number type, held outside the pool; false for the types without a box.
bool zeroNumber(const ICLRType* type, VBox& number) {
    const NativeType* native = type ? type->TypeForSystem() : nullptr;
    NumberType code = native ? ValueOnStack::GetTypeCode(*native) : NumberType::IsNotNumber;
    // On false the caller's number is left as it was, so its starting INT32 must not be taken for
    // an answer; callers go on with the unconverted value instead.
    if (!ValueOnStack::HasBox(code)) return false;
    number = VBox(VBox::stackKindOf(code), code);
    return true;
}

// The structure of the assembly that a value holds, or null.
Kestrum_Instance* structureIn(const HostObject& value) {
    const auto* instance = value.get<std::shared_ptr<Kestrum_Instance>>();
    // The pointer is borrowed from the value and is good only while something still holds that
    // instance. Class instances give null here too, which is what lets callers copy structures and
    // share everything else.
    return instance && *instance && (*instance)->isStructure() ? instance->get() : nullptr;
}

// A structure type of the assembly (not an enumeration), whose instances are values.
ICLRType_Sharp* structureType(ICLRType* type) {
    auto* sharp = dynamic_cast<ICLRType_Sharp*>(type);
    return sharp && !sharp->IsEnum() && sharp->IsValueType() ? sharp : nullptr;
}

// A nullable value type, whose value without one is held as null.
bool isNullable(const ICLRType* type) {
    const NativeType* native = type ? type->TypeForSystem() : nullptr;
    return native && native->genericDefinition() &&
           native->genericDefinition()->fullName() == "System.Nullable`1";
}

// Storage of a structure that holds nothing yet (a fresh local, a nested field never written)
// stands for the structure's default: its fields read as their defaults.
bool defaultStructure(const HostObject& target, const IField& field) {
    return target.isNull() && !field.isStatic() && structureType(field.DeclaringType());
}

// Since this does not return, callers use the checked pointer right after the test without an
// else. It also serves where a value is present but is not of the kind an instruction needs.
[[noreturn]] void nullReference() {
    throw HostException(HostErrorKind::NullReference,
                        "Object reference not set to an instance of an object.");
}

// Unsigned division and remainder; by zero they give 0 and the dividend, as the signed ones do.
template <typename U, typename S>
S unsignedOp(S left, S right, bool remainder) {
    // The bits are read as unsigned before dividing: with 32 bits, -1 becomes 4294967295, and
    // divided by 2 it gives 2147483647, where signed division would give 0.
    U l = static_cast<U>(left), r = static_cast<U>(right);
    if (r == 0) return remainder ? left : 0;
    return static_cast<S>(remainder ? l % r : l / r);
}

// Shifts the box in place, with the width taken from the left operand's stack kind. Arithmetic and
// unsigned right shifts differ in what fills the top: -8 shifted right by 1 is -4 with Shr and
// 2147483644 with ShrUn.
void shift(VBox& box, int32_t count, StackFrame::Arith op) {
    using A = StackFrame::Arith;
    if (box.typeStack == NumberOnStack::Int64) {
        // Only the low six bits of the count matter for 64 bits, and the low five for 32 bits
        // below. A count of 33 shifts an Int32 by 1, and the C++ shift never sees a count as large
        // as the width, which would be undefined.
        int n = count & 63;
        if (op == A::Shl) box.v64 = static_cast<int64_t>(static_cast<uint64_t>(box.v64) << n);
        if (op == A::Shr) box.v64 >>= n;
        if (op == A::ShrUn) box.v64 = static_cast<int64_t>(static_cast<uint64_t>(box.v64) >> n);
        return;
    }
    int n = count & 31;
    // The left shift goes through the unsigned type so that bits may move into and past the sign
    // bit; the cast back keeps the same bit pattern.
    if (op == A::Shl) box.v32 = static_cast<int32_t>(static_cast<uint32_t>(box.v32) << n);
    if (op == A::Shr) box.v32 >>= n;
    if (op == A::ShrUn) box.v32 = static_cast<int32_t>(static_cast<uint32_t>(box.v32) >> n);
}

// Doubles have no unsigned form, so they take the ordinary operations of VBox. For integers the
// left operand's stack kind picks the width, and the right operand is read at that same width.
void unsignedDivide(VBox& box, const VBox& right, bool remainder) {
    if (box.typeStack == NumberOnStack::Double) return remainder ? box.Mod(right) : box.Div(right);
    if (box.typeStack == NumberOnStack::Int64)
        box.v64 = unsignedOp<uint64_t>(box.v64, right.ToInt64(), remainder);
    else
        box.v32 = unsignedOp<uint32_t>(box.v32, right.ToInt(), remainder);
}

}  // namespace

StackFrame::StackFrame(std::string name, bool isStatic)
    : Name(std::move(name)), slotVar(std::make_shared<MySlotVar>()), isStatic_(isStatic) {}

// Readies a retired frame for another call. The stores, the spare arguments and localsKept_ are
// left alone, since Init and beginArguments decide how much of them the next call can use.
void StackFrame::Reuse(const std::string& name, bool isStatic) {
    // The name is assigned only when it differs, so calling the same method repeatedly copies no
    // text.
    if (Name != name) Name.assign(name);
    finished_ = false;
    isStatic_ = isStatic;
    _codepos = 0;
    escaping = false;
}

// Empties the frame so that nothing of the finished call stays alive through it, while keeping the
// stores and boxes that only the frame holds. It serves both a frame that returned and one that a
// failure left half way.
void StackFrame::Retire() {
    // A returned frame gave its values back already.
    if (!finished_) Release();
    finished_ = false;
    // A reference taken to a local or an argument keeps that store: the next call gets its own.
    localRefs_.clear();
    // The cached references in localRefs_ hold slotVar themselves, so they have to be cleared
    // before this count is read. What is still above one then is a reference that outlived the
    // call, and localsKept_ must fall with the store it described.
    if (slotVar.use_count() > 1) {
        slotVar = std::make_shared<MySlotVar>();
        localsKept_ = false;
    }
    // A list that someone else still holds, such as a reference made by Ldarga, is let go rather
    // than reused, so that reference keeps seeing its own call's argument.
    if (_params && _params.use_count() == 1) {
        // Boxes nobody else holds wait for the next call's numbers; everything else goes.
        for (HostObject& v : *_params)
            if (const std::shared_ptr<VBox>* box = v.boxPointer(); !box || box->use_count() != 1)
                v = HostObject();
        spareParams_ = std::move(_params);
    }
    _params.reset();
    pending_.clear();
    caught_.clear();
    callArgs_.clear();
}

void StackFrame::SetParams(std::span<const HostObject> values, bool hasArray,
                           const MethodParamList* types) {
    // Without an array _params stays as it is, which is null after Retire; Ldarg then pushes null
    // and Starg fails.
    if (!hasArray) return;
    beginArguments(values.size());
    // An instance method has its receiver at position 0, which has no declared type in the list.
    // With two parameters the values are at 0, 1 and 2, and types[0] belongs to position 1.
    const std::size_t first = isStatic_ ? 0 : 1;
    for (std::size_t at = 0; at < values.size(); ++at) {
        const bool typed = types && at >= first && at - first < types->Count();
        setArgument(at, values[at], typed ? (*types)[at - first] : nullptr, typed);
    }
}

// Takes the spare list of an earlier call if there is one. Its boxes may still hold old numbers,
// so the caller has to write every position before the method runs.
StackFrame::Arguments& StackFrame::beginArguments(std::size_t count) {
    _params = spareParams_ ? std::move(spareParams_) : std::make_shared<Arguments>();
    if (_params->size() != count) _params->resize(count);
    return *_params;
}

// The returned reference points into the box that the slot now holds, so it is good only until the
// slot is given something else.
VBox& StackFrame::newBox(HostObject& slot) {
    auto box = std::make_shared<VBox>(NumberOnStack::Int32, NumberType::INT32);
    VBox& kept = *box;
    slot = std::move(box);
    return kept;
}

void StackFrame::setArgument(std::size_t pos, const HostObject& v, const ICLRType* declared,
                             bool typed) {
    // A box is copied: the callee never writes into its caller's box.
    if (const VBox* box = v.box()) return numberArgument(pos, *box, false);
    // What is no number goes as it is; the declared type is read only for host numbers.
    NumberType type = numberTypeOf(v);
    // A host number meant for a parameter that is no number, such as object, stays a host value so
    // that it keeps its own type. Where the declared type is missing, or the position is untyped,
    // the number's own type decides.
    if (type != NumberType::IsNotNumber && typed) {
        const NativeType* native = declared ? declared->TypeForSystem() : nullptr;
        if (declared && (!native || ValueOnStack::GetTypeCode(*native) == NumberType::IsNotNumber))
            type = NumberType::IsNotNumber;
    }
    if (!ValueOnStack::HasBox(type)) {
        (*_params)[pos] = v;
        return;
    }
    // The number is built in a local box first, so the host value is converted once and then
    // stored the same way as a number that came in a box.
    VBox number(VBox::stackKindOf(type), type);
    number.SetDirect(v);
    numberArgument(pos, number, false);
}

void StackFrame::Init(const std::shared_ptr<const CodeBody>& body) {
    // The flag is read and cleared at once: it describes the store as the last call left it, and
    // it is set again only when this call ends with its locals in order.
    const bool kept = localsKept_;
    localsKept_ = false;
    if (_body != body) _body = body;
    // The kept slots are zeroed for the new body, which need not be the one that ran before. If
    // their number does not fit, everything is cleared and built anew from the list of local
    // types.
    if (kept && zeroLocals()) return;
    slotVar->ClearVBox();
    if (!_body || !_body->typelistForLoc) return;
    for (ICLRType* type : *_body->typelistForLoc) slotVar->Add(zeroBox(type));
}

// Brings the kept slots to the start values of the current body, whose localZeros has one entry
// for each local. It returns false, with nothing touched, when the number of slots differs, and
// Init then builds them afresh.
bool StackFrame::zeroLocals() {
    MySlotVar& slots = *slotVar;
    const std::size_t count = _body ? _body->localZeros.size() : 0;
    if (slots.Count() != count) return false;
    // Every call enters here: the slots are walked without the checked index.
    const VBox* zero = count ? _body->localZeros.data() : nullptr;
    for (HostObject *slot = slots.data(), *last = slot + count; slot != last; ++slot, ++zero) {
        if (zero->type == NumberType::IsNotNumber) {
            // A kept box of another body's number local goes.
            if (slot->box()) *slot = std::shared_ptr<VBox>();
            continue;
        }
        VBox* box = slot->box();
        // The slot belonged to a local without a number in the last body, or held nothing, so it
        // gets a box outside the pool that starts as a copy of the zero.
        if (!box) {
            auto made = std::make_shared<VBox>(*zero);
            box = made.get();
            *slot = std::move(made);
        }
        *box = *zero;
        // Copying the zero overwrites the whole box, its count included, so the count of the one
        // slot holding it is set again. keepLocals later refuses a box whose count is not 1.
        box->refcount = 1;
    }
    return true;
}

// Decides at the end of a call whether the next one may start from these slots. The store must be
// held by this frame alone, have as many slots as the body has locals, and hold number boxes that
// nobody else uses; if any of this fails all slots are cleared and localsKept_ stays false.
void StackFrame::keepLocals() {
    MySlotVar& slots = *slotVar;
    const std::vector<VBox>* zeros = _body ? &_body->localZeros : nullptr;
    // A method that took the address of a local fails the first count, because the references in
    // localRefs_ hold the store too. Its boxes might still be written through such a reference.
    if (!zeros || slotVar.use_count() != 1 || slots.Count() != zeros->size())
        return slots.ClearVBox();
    // No locals: nothing to clear, and the next call of any body without locals starts as is.
    const VBox* zero = zeros->data();
    for (HostObject *slot = slots.data(), *last = slot + zeros->size(); slot != last;
         ++slot, ++zero) {
        if (zero->type == NumberType::IsNotNumber) {
            // As a local without a number box starts.
            *slot = std::shared_ptr<VBox>();
            continue;
        }
        const std::shared_ptr<VBox>* box = slot->boxPointer();
        // Both counts are needed: use_count sees other shared pointers, while refcount is the
        // box's own count, on which its return to the pool depends.
        if (!box || !*box || box->use_count() != 1 || (*box)->refcount != 1)
            return slots.ClearVBox();
    }
    localsKept_ = true;
}

// Handler positions are byte offsets in the method's code, while _codepos is an index into
// opCodes. This translates the first into the second; Br takes an index already.
void StackFrame::SetCodePos(int32_t offset) {
    _codepos = _body->positionOf(static_cast<uint32_t>(offset));
}

// Gives null when the position has run off the body or no body is set, so a caller can tell the
// end without a failure. The position indexes opCodes and the prepared instructions alike.
const IlInstruction* StackFrame::GetCode() const {
    if (!_body || _codepos < 0 || static_cast<std::size_t>(_codepos) >= _body->opCodes.size())
        return nullptr;
    // Prepared instructions keep the body's order.
    const auto& instructions = _body->bodyNative().instructions();
    return static_cast<std::size_t>(_codepos) < instructions.size() ? &instructions[_codepos]
                                                                    : nullptr;
}

// Ends the call and hands over the top of the stack, or null when the stack is empty. The frame
// counts as finished from the first line on, so that Retire does not release it again.
HostObject StackFrame::Return() {
    finished_ = true;
    keepLocals();
    if (stackCalc.Count() == 0) {
        stackCalc.ClearVBox();
        return nullptr;
    }
    // Counted while the stack is cleared, so the result box stays out of the pool.
    HostObject result = stackCalc.Peek();
    VBox* box = result.box();
    // Pop and ClearVBox would otherwise be free to recycle the box while result still points at
    // it, and the caller would read a number that some later instruction had overwritten.
    if (box) ++box->refcount;
    stackCalc.Pop();
    stackCalc.ClearVBox();
    if (box) --box->refcount;
    return result;
}

// The shorter way out for a method whose result is a number on the stack. NumberAt(0) is used
// unchecked, so the caller must know that such a number is on top; the value is copied before the
// slot is dropped.
VBox StackFrame::ReturnNumber() {
    finished_ = true;
    keepLocals();
    VBox result = *stackCalc.NumberAt(0);
    stackCalc.Drop();
    stackCalc.ClearVBox();
    return result;
}

void StackFrame::Release() {
    // Locals that keepLocals has put in order stay, since clearing them would make the flag
    // promise slots that are gone.
    if (!localsKept_) slotVar->ClearVBox();
    while (stackCalc.Count() > 0) stackCalc.Pop();
    stackCalc.ClearVBox();
}

// True while a failure that no clause of this method catches is still running finally blocks. A
// pending Leave has no failure, and a failure on its way to a catch block has a handler, so
// neither counts.
bool StackFrame::Propagating() const {
    return std::any_of(pending_.begin(), pending_.end(),
                       [](const Pending& p) { return p.failure && !p.handler; });
}

// Keeps the two forms apart on the stack: a value in a box goes on as a number, everything else as
// an object. An empty box pointer, as an unset local holds it, goes on as an object too.
void StackFrame::pushValue(HostObject value) {
    if (const std::shared_ptr<VBox>* box = value.boxPointer(); box && *box)
        stackCalc.Push(*box);
    else
        stackCalc.PushObject(std::move(value));
}

// A value already in a box is returned as that very box, so changing the result changes the
// original. Only a host number gets a new box; anything else, null included, fails.
std::shared_ptr<VBox> StackFrame::numberOf(const HostObject& v) {
    if (const std::shared_ptr<VBox>* box = v.boxPointer(); box && *box) return *box;
    NumberType type = numberTypeOf(v);
    if (type == NumberType::IsNotNumber) nullReference();
    std::shared_ptr<VBox> box = ValueOnStack::MakeVBox(type);
    box->SetDirect(v);
    return box;
}

std::shared_ptr<VBox> StackFrame::popNumber() {
    return numberOf(stackCalc.Pop());
}

void StackFrame::Nop() {
    next();
}

void StackFrame::Ldnull() {
    stackCalc.PushObject(nullptr);
    next();
}

void StackFrame::Ldc_I4(int32_t v) {
    VBox number(NumberOnStack::Int32, NumberType::INT32);
    number.v32 = v;
    stackCalc.PushNumber(number);
    next();
}

void StackFrame::Ldc_I8(int64_t v) {
    VBox number(NumberOnStack::Int64, NumberType::INT64);
    number.v64 = v;
    stackCalc.PushNumber(number);
    next();
}

void StackFrame::Ldc_R4(float v) {
    // A single shares the Double stack kind and the vDF field with a double. Its type FLOAT is all
    // that marks it, and roundSingle looks for exactly that when the value is stored.
    VBox number(NumberOnStack::Double, NumberType::FLOAT);
    number.vDF = v;
    stackCalc.PushNumber(number);
    next();
}

void StackFrame::Ldc_R8(double v) {
    VBox number(NumberOnStack::Double, NumberType::DOUBLE);
    number.vDF = v;
    stackCalc.PushNumber(number);
    next();
}

void StackFrame::Ldstr(const std::shared_ptr<const std::string>& text) {
    stackCalc.PushObject(HostObject(text));
    next();
}

void StackFrame::Ldarg(int32_t pos) {
    // A call without arguments may have no list at all, so reading one gives null instead of
    // failing.
    if (!_params) {
        stackCalc.PushObject(nullptr);
        return next();
    }
    const HostObject& v = _params->at(pos);
    if (VBox* box = v.box())
        stackCalc.PushNumber(*box);
    else
        stackCalc.PushObject(v);
    next();
}

// Writes an argument. Numbers go into a box so that the position keeps being a number, and other
// values go through assign, which gives a structure a copy of its own rather than sharing the one
// on the stack.
void StackFrame::Starg(int32_t pos) {
    if (!_params) nullReference();
    HostObject v = stackCalc.Pop();
    HostObject& slot = _params->at(pos);
    if (VBox* box = v.box()) {
        // A box only this frame holds takes the value; otherwise the position gets a box of
        // its own holding the value as it is.
        if (const std::shared_ptr<VBox>* held = slot.boxPointer(); held && held->use_count() == 1)
            (*held)->Set(*box);
        else
            numberArgument(static_cast<std::size_t>(pos), *box, false);
        roundSingle(slot);
        return next();
    }
    roundSingle(v);
    assign(slot, std::move(v));
    next();
}

void StackFrame::Ldarga(int32_t pos) {
    // The reference holds the argument list itself, not the value, so it sees later writes to the
    // position. It also makes Retire give up the list if the reference is still alive then.
    stackCalc.PushObject(makeSpare<RefObj>(_params, pos));
    next();
}

void StackFrame::Ldloc(int32_t pos) {
    const HostObject& v = (*slotVar)[pos];
    if (VBox* box = v.box())
        stackCalc.PushNumber(*box);
    else
        stackCalc.PushObject(v);
    next();
}

// Stores into a local by four routes: a stack number into the slot's box, a host number into that
// box, a structure copied in place, and anything else through Store. The first two keep the same
// box, so whatever else uses that box sees the new value.
void StackFrame::Stloc(int32_t pos) {
    // A number into a number variable: its box takes the value, as Store does below.
    if (VBox* number = stackCalc.NumberAt(0))
        if (VBox* held = (*slotVar)[pos].box()) {
            // The box is set before the stack slot is dropped, since number points into the stack
            // and is not to be read afterwards.
            held->Set(*number);
            stackCalc.Drop();
            roundSingle((*slotVar)[pos]);
            return next();
        }
    HostObject v = stackCalc.Pop();
    if (VBox* held = (*slotVar)[pos].box();
        held && !v.box() && !v.isNull() && numberTypeOf(v) != NumberType::IsNotNumber) {
        // A number variable keeps holding a box, whatever form the number came in.
        held->SetDirect(v);
        roundSingle((*slotVar)[pos]);
        return next();
    }
    // A structure must not be shared with the place it was loaded from, or a later field store in
    // one variable would show in the other. assign copies it, reusing the local's present instance
    // where possible.
    if (structureIn(v)) {
        slotVar->Extend(pos);
        assign((*slotVar)[pos], std::move(v));
        return next();
    }
    slotVar->Store(pos, v);
    roundSingle((*slotVar)[pos]);
    next();
}

void StackFrame::Ldloca(int32_t pos) {
    // A negative position gets a reference of its own, which fails where it is used.
    if (pos < 0)
        stackCalc.PushObject(makeSpare<RefObj>(slotVar, pos));
    else
        stackCalc.PushObject(localReference(pos));
    next();
}

// Keeps one reference for each local, so a loop that takes the same address again makes no new
// object. Position 3 on an empty list grows it to four entries, of which the first three stay
// null. The position must not be negative, and the returned reference lasts only until the list
// grows or Retire clears it.
const std::shared_ptr<RefObj>& StackFrame::localReference(int32_t pos) {
    if (localRefs_.size() <= static_cast<std::size_t>(pos)) localRefs_.resize(pos + 1);
    std::shared_ptr<RefObj>& reference = localRefs_[pos];
    if (!reference) reference = makeSpare<RefObj>(slotVar, pos);
    return reference;
}

void StackFrame::Dup() {
    if (VBox* number = stackCalc.NumberAt(0)) {
        // The copy is made outside the stack first, so the push does not depend on the source slot
        // staying where it is.
        VBox copy = *number;
        stackCalc.PushNumber(copy);
        return next();
    }
    HostObject top = stackCalc.Peek();
    if (VBox* box = top.box())
        stackCalc.Push(box->Clone());
    else
        stackCalc.PushObject(std::move(top));
    next();
}

void StackFrame::Pop() {
    stackCalc.Pop();
    next();
}

// Applies a two-operand operation with the right operand on top. For 7 and then 2 with Sub,
// compute turns the 7 into 5 where it stands, and dropping the 2 leaves 5 on top.
void StackFrame::Binary(Arith op) {
    // Both operands numbers: the left one takes the result where it stands.
    if (VBox* right = stackCalc.NumberAt(0))
        if (VBox* left = stackCalc.NumberAt(1)) {
            compute(*left, *right, op);
            stackCalc.Drop();
            return next();
        }
    // Reached when an operand is a host number. The right one comes off first because it was
    // pushed last; swapping these two lines would turn 7 - 2 into 2 - 7.
    std::shared_ptr<VBox> right = popNumber();
    std::shared_ptr<VBox> left = popNumber();
    compute(*left, *right, op);
    stackCalc.Push(std::move(left));
    next();
}

void StackFrame::compute(VBox& left, const VBox& right, Arith op) {
    switch (op) {
        case Arith::Add:
            left.Add(right);
            break;
        case Arith::Sub:
            left.Sub(right);
            break;
        case Arith::Mul:
            left.Mul(right);
            break;
        case Arith::Div:
            left.Div(right);
            break;
        case Arith::Rem:
            left.Mod(right);
            break;
        case Arith::DivUn:
            unsignedDivide(left, right, false);
            break;
        case Arith::RemUn:
            unsignedDivide(left, right, true);
            break;
        case Arith::And:
            left.And(right);
            break;
        case Arith::Or:
            left.Or(right);
            break;
        case Arith::Xor:
            left.Xor(right);
            break;
        default:
            // The three shifts arrive here. Their count is read as a 32-bit number even when the
            // left operand has 64 bits, and shift reduces it to the width.
            shift(left, right.ToInt(), op);
            break;
    }
}

// Negates the top of the stack and leaves it in the form it came in: a box stays a box, and a host
// number comes back as a host number by way of a pool box.
void StackFrame::Neg() {
    HostObject v = stackCalc.Pop();
    if (!v.box() && numberTypeOf(v) == NumberType::IsNotNumber) {
        // What is no number goes back as it came.
        stackCalc.PushObject(std::move(v));
        return next();
    }
    std::shared_ptr<VBox> box = numberOf(v);
    box->Neg();
    if (v.box()) {
        stackCalc.Push(std::move(box));
    } else {
        // A host number stays a host number of its own type.
        stackCalc.PushObject(box->BoxDefine());
        // The host value has been taken out by now, so the helper box can go back to the pool for
        // the next instruction.
        ValueOnStack::UnUse(std::move(box));
    }
    next();
}

void StackFrame::Not() {
    std::shared_ptr<VBox> box = popNumber();
    box->Not();
    stackCalc.Push(std::move(box));
    next();
}

// Pops two operands and answers the comparison for Cmp and BranchIf. Numbers are compared by
// value; otherwise the operands are references, for which only equality and the unsigned orderings
// have a meaning.
bool StackFrame::compare(Compare op) {
    if (VBox* right = stackCalc.NumberAt(0))
        if (VBox* left = stackCalc.NumberAt(1)) {
            bool result = compareNumbers(*left, *right, op);
            // Both operands are dropped only after the comparison, because left and right point
            // into the stack.
            stackCalc.Drop();
            stackCalc.Drop();
            return result;
        }
    HostObject right = stackCalc.Pop();
    HostObject left = stackCalc.Pop();
    // Null counts as no number, so a host number compared with null takes the reference rules
    // below and does not fail in numberOf.
    bool leftNumber = left.box() || numberTypeOf(left) != NumberType::IsNotNumber;
    bool rightNumber = right.box() || numberTypeOf(right) != NumberType::IsNotNumber;
    // A number of the evaluation stack compares with numbers only.
    if ((left.box() && !right.isNull() && !rightNumber) ||
        (right.box() && !left.isNull() && !leftNumber))
        nullReference();
    if (!leftNumber || !rightNumber) {
        // References compare by identity; ordering a null against an object puts null first.
        bool same = left.isNull() ? right.isNull() : left.sameAs(right);
        // Two strings are equal when their text is, even if they are separate objects, so this
        // overrides the identity test above.
        if (left.textValue() && right.textValue()) same = *left.textValue() == *right.textValue();
        if (op == Compare::Eq) return same;
        if (op == Compare::NeUn) return !same;
        // Compilers write "x is not null" as x greater than null, unsigned. With x an object and
        // null on the right, same is false and left is not null, so the answer is true; with x
        // null, same is true and the answer is false.
        if (op == Compare::GtUn) return !same && !left.isNull();
        if (op == Compare::LtUn) return !same && left.isNull();
        nullReference();
    }
    return compareNumbers(*numberOf(left), *numberOf(right), op);
}

bool StackFrame::compareNumbers(const VBox& l, const VBox& r, Compare op) {
    switch (op) {
        case Compare::Eq:
            return l.logic_eq(r);
        case Compare::NeUn:
            return l.logic_ne_Un(r);
        case Compare::Gt:
            return l.logic_gt(r);
        case Compare::GtUn:
            return l.logic_gt_Un(r);
        case Compare::Lt:
            return l.logic_lt(r);
        case Compare::LtUn:
            return l.logic_lt_Un(r);
        case Compare::Ge:
            return l.logic_ge(r);
        case Compare::GeUn:
            return l.logic_ge_Un(r);
        case Compare::Le:
            return l.logic_le(r);
        case Compare::LeUn:
            return l.logic_le_Un(r);
    }
    return false;
}

void StackFrame::Cmp(Compare op) {
    // The result has the Int32 stack kind with the type BOOL, so that a native callee can receive
    // a real boolean while arithmetic still sees 1 or 0.
    VBox result(NumberOnStack::Int32, NumberType::BOOL);
    result.v32 = compare(op) ? 1 : 0;
    stackCalc.PushNumber(result);
    next();
}

// Handles the conversion of a host value on top of the stack, and returns false with nothing
// changed when the top is a stack number. True means the whole instruction is done, the position
// included, so callers return at once.
bool StackFrame::convertedHost(NumberType type) {
    if (stackCalc.NumberAt(0)) return false;
    const HostObject& v = stackCalc.Peek();
    if (v.isNull()) nullReference();
    // A host operand must already be of the target's type; a single also takes a double.
    HostObject same;
    // An enumeration converts to INT32 only, a double to FLOAT or to its own type, and other
    // values to their own type alone. A host int32 asked for as INT64 therefore ends in the cast
    // failure.
    if (const HostEnum* e = v.get<HostEnum>(); e && type == NumberType::INT32)
        same = static_cast<int32_t>(e->value);
    else if (const double* d = v.get<double>(); d && type == NumberType::FLOAT)
        same = NumberConversions::toSingle(*d);
    else if (numberTypeOf(v) == type && !v.is<HostEnum>())
        same = v;
    else
        throw HostException(HostErrorKind::InvalidCast, "Specified cast is not valid.");
    // v refers to the top of the stack, so the converted value is complete in same before the pop
    // takes the original away.
    stackCalc.Pop();
    stackCalc.PushObject(std::move(same));
    next();
    return true;
}

void StackFrame::Conv(NumberType type) {
    if (convertedHost(type)) return;
    // Converting by value needs no pool box. Types without a box fall through to Convert, which is
    // handed the popped number.
    if (VBox* number = stackCalc.NumberAt(0); number && ValueOnStack::HasBox(type)) {
        VBox converted = ValueOnStack::ConvertValue(*number, type);
        stackCalc.Drop();
        stackCalc.PushNumber(converted);
        return next();
    }
    std::shared_ptr<VBox> box = popNumber();
    stackCalc.Push(ValueOnStack::Convert(*box, type));
    next();
}

namespace {

// Tells whether a number fits an integer type, for Conv_Ovf. Types that are not listed have no
// range to break and are accepted.
bool inRange(const VBox& box, NumberType type) {
    using N = NumberType;
    double value;
    if (box.typeStack == NumberOnStack::Double) {
        // NaN fits no type. Every range test would refuse it as well, but the default case below
        // would not.
        if (std::isnan(box.vDF)) return false;
        // The fraction is cut off before the test, as the conversion itself does. So 255.9 becomes
        // 255 and fits a BYTE, 256.0 does not, and -0.9 becomes zero and fits.
        value = std::trunc(box.vDF);
    } else {
        value = box.typeStack == NumberOnStack::Int64 ? static_cast<double>(box.v64) : box.v32;
    }
    switch (type) {
        case N::SBYTE:
            return value >= -128 && value <= 127;
        case N::BYTE:
            return value >= 0 && value <= 255;
        case N::INT16:
            return value >= -32768 && value <= 32767;
        case N::UINT16:
            return value >= 0 && value <= 65535;
        case N::INT32:
            return value >= -2147483648.0 && value <= 2147483647.0;
        case N::UINT32:
            return value >= 0 && value <= 4294967295.0;
        case N::INT64:
            // An integer is accepted without the comparison: every stack integer fits in 64 bits,
            // and the largest ones would round up to 2^63 as doubles and be refused. For doubles
            // the upper bound is exclusive, since 2^63 - 1 has no exact double.
            return box.typeStack != NumberOnStack::Double ||
                   (value >= -9223372036854775808.0 && value < 9223372036854775808.0);
        case N::UINT64:
            // As with INT64, the double bound is an exclusive 2^64. Stack integers are tested by
            // sign on the exact value, not on its rounded copy.
            return box.typeStack == NumberOnStack::Double
                       ? value >= 0 && value < 18446744073709551616.0
                   : box.typeStack == NumberOnStack::Int64 ? box.v64 >= 0
                                                           : box.v32 >= 0;
        default:
            return true;
    }
}

}  // namespace

void StackFrame::Conv_Ovf(NumberType type) {
    if (convertedHost(type)) return;
    std::shared_ptr<VBox> box = popNumber();
    // The range is tested before converting, because the conversion alone gives no sign that bits
    // were lost.
    if (!inRange(*box, type))
        throw HostException(HostErrorKind::Overflow,
                            "Arithmetic operation resulted in an overflow.");
    stackCalc.Push(ValueOnStack::Convert(*box, type));
    next();
}

void StackFrame::Conv_R_Un() {
    if (convertedHost(NumberType::FLOAT)) return;
    std::shared_ptr<VBox> box = popNumber();
    std::shared_ptr<VBox> result = ValueOnStack::MakeVBox(NumberType::FLOAT);
    // The integer bits are read as unsigned at their own width: an Int32 of -1 gives 4294967295,
    // where a signed reading would give -1. A Double has no unsigned reading and goes through
    // unchanged.
    if (box->typeStack == NumberOnStack::Int32)
        result->vDF = static_cast<uint32_t>(box->v32);
    else if (box->typeStack == NumberOnStack::Int64)
        result->vDF = static_cast<double>(static_cast<uint64_t>(box->v64));
    else
        result->vDF = box->vDF;
    stackCalc.Push(std::move(result));
    next();
}

void StackFrame::Ckfinite() {
    HostObject v = stackCalc.Pop();
    double value;
    if (VBox* box = v.box(); box && box->typeStack == NumberOnStack::Double)
        value = box->vDF;
    else if (const float* f = v.get<float>())
        value = *f;
    else if (const double* d = v.get<double>())
        value = *d;
    else
        throw HostException(HostErrorKind::InvalidCast, "Specified cast is not valid.");
    std::shared_ptr<VBox> result = ValueOnStack::MakeVBox(NumberType::INT32);
    result->v32 = std::isfinite(value) ? 0 : 1;
    stackCalc.Push(std::move(result));
    next();
}

void StackFrame::Unsupported(const std::string& operandKind) {
    throw HostException(HostErrorKind::NotImplemented, operandKind);
}

// The position is an index into opCodes, and the jump replaces next(), so a branching instruction
// does one or the other and not both.
void StackFrame::Br(int32_t pos) {
    _codepos = pos;
}

bool StackFrame::popCondition() {
    if (VBox* number = stackCalc.NumberAt(0)) {
        // A double is compared with zero directly, so 0.5 counts as true; cut to an integer it
        // would be false.
        bool set = number->typeStack == NumberOnStack::Double ? number->vDF != 0 : number->ToBool();
        stackCalc.Drop();
        return set;
    }
    HostObject v = stackCalc.Pop();
    // Only a number of the evaluation stack is tested by value; an object reference, a boxed
    // zero included, is tested for null as compilers mean it.
    if (VBox* box = v.box())
        return box->typeStack == NumberOnStack::Double ? box->vDF != 0 : box->ToBool();
    return !v.isNull();
}

void StackFrame::Brfalse(int32_t pos) {
    if (!popCondition()) return Br(pos);
    next();
}

void StackFrame::Brtrue(int32_t pos) {
    if (popCondition()) return Br(pos);
    next();
}

void StackFrame::BranchIf(Compare op, int32_t pos) {
    // compare has popped both operands by now, so the stack is the same whether the jump is taken
    // or not.
    if (compare(op)) return Br(pos);
    next();
}

namespace {

// A switch index that is no number is read from its text as an unsigned decimal.
uint32_t indexFromText(const HostObject& v) {
    if (v.isNull()) nullReference();
    std::string text = v.toText();
    if (!text.empty() && text.front() == '-' &&
        text.find_first_not_of("0123456789", 1) == std::string::npos)
        throw HostException(HostErrorKind::Overflow,
                            "Value was either too large or too small for a UInt32.");
    uint32_t index = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    // Text such as 4294967296 is all digits but exceeds 32 bits, which is an overflow and not a
    // format failure, so this test comes before the one for leftover characters.
    if (error == std::errc::result_out_of_range)
        throw HostException(HostErrorKind::Overflow,
                            "Value was either too large or too small for a UInt32.");
    // from_chars stops at the first character it cannot use: for 12a it reads 12 and reports no
    // error. Only the end pointer shows that the text was not a whole number.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw HostException(HostErrorKind::Format, "Input string was not in a correct format.");
    return index;
}

}  // namespace

void StackFrame::Switch(const std::vector<int32_t>& targets) {
    HostObject v = stackCalc.Pop();
    uint32_t index;
    if (VBox* box = v.box())
        index = static_cast<uint32_t>(box->ToInt());
    else if (const int32_t* i = v.get<int32_t>())
        index = static_cast<uint32_t>(*i);
    else if (numberTypeOf(v) != NumberType::IsNotNumber)
        index = static_cast<uint32_t>(numberOf(v)->ToInt());
    else
        index = indexFromText(v);
    // The index is unsigned, so one comparison covers both ends: -1 became 4294967295 and lies
    // past any table. An index outside the table continues with the next instruction.
    if (index < targets.size()) return Br(targets[index]);
    next();
}

// Leaves a try or catch block for the instruction at index pos, running on the way the finally
// blocks whose try range it exits. The evaluation stack is emptied first, as the instruction
// demands.
void StackFrame::Leave(int32_t pos) {
    stackCalc.ClearVBox();
    // Clause ranges are given in byte offsets, so both ends of the jump are turned from
    // instruction indices into addresses before comparing.
    uint32_t from = static_cast<uint32_t>(_body->opCodes.at(_codepos).addr);
    uint32_t to = static_cast<uint32_t>(_body->opCodes.at(pos).addr);
    Pending leaving;
    leaving.target = pos;
    for (const IlExceptionClause& clause : _body->bodyNative().exceptionClauses()) {
        // The end of a range is exclusive. For a try range of 10 to 30, a jump from 25 to 28 stays
        // inside and runs nothing, while one from 25 to 30 leaves it and runs its finally block.
        auto inside = [&](uint32_t at) { return clause.tryStart() <= at && at < clause.tryEnd(); };
        if (clause.kind() == IlExceptionClause::Kind::Finally && inside(from) && !inside(to))
            leaving.blocks.push_back(&clause);
    }
    if (leaving.blocks.empty()) return Br(pos);
    pending_.push_back(std::move(leaving));
    runPending();
}

// Takes a failure to its handler, or out of the method when handler is null, by way of the given
// finally blocks. The caller has already chosen the blocks and the handler; this only queues them
// and starts the first.
void StackFrame::Unwind(std::vector<const IlExceptionClause*> blocks,
                        const IlExceptionClause* handler,
                        std::shared_ptr<const HostException> failure) {
    // A failure that escapes a finally block abandons what that block was finishing.
    while (!pending_.empty()) {
        const Pending& top = pending_.back();
        // An entry stays in pending_ only while one of its blocks runs, since runPending removes
        // it once the blocks are used up. That is why next can be used as an index without a test.
        const IlExceptionClause* running = top.blocks[top.next];
        // If the handler's try range lies within the running finally block, the failure is dealt
        // with inside that block, which then finishes as planned. With a block at 50 to 80 and a
        // try range at 55 to 60 the entry stays; a handler outside, or none, discards it.
        if (handler && running->handlerStart() <= handler->tryStart() &&
            handler->tryEnd() <= running->handlerEnd())
            break;
        pending_.pop_back();
    }
    Pending unwinding;
    unwinding.blocks = std::move(blocks);
    unwinding.handler = handler;
    unwinding.failure = std::move(failure);
    pending_.push_back(std::move(unwinding));
    runPending();
}

// Moves the newest entry one step on: to its next finally block, or, when none is left, to what it
// was waiting for. Leave and Unwind call it to start, and Endfinally calls it after each block.
void StackFrame::runPending() {
    Pending& top = pending_.back();
    if (top.next < top.blocks.size()) {
        stackCalc.ClearVBox();
        return SetCodePos(static_cast<int32_t>(top.blocks[top.next]->handlerStart()));
    }
    // The entry is taken off before it is acted on, since the steps below may throw or go on
    // elsewhere, and it must not be found again by the next Endfinally or Unwind.
    Pending done = std::move(top);
    pending_.pop_back();
    if (done.handler) return enterHandler(*done.handler, std::move(done.failure));
    if (done.failure) {
        // The flag is raised just before the failure leaves, marking that this frame's finally
        // blocks have already run for it.
        escaping = true;
        throw HostException(*done.failure);
    }
    // Neither a handler nor a failure means the entry came from Leave, the only one that sets a
    // target.
    Br(done.target);
}

// Records the failure for Rethrow, pushes it for the catch block and jumps to the block's start.
// There is one record per clause, so a catch block entered again in a loop replaces its record
// instead of adding to the list.
void StackFrame::enterHandler(const IlExceptionClause& handler,
                              std::shared_ptr<const HostException> err) {
    auto entry = std::find_if(caught_.begin(), caught_.end(),
                              [&](const auto& c) { return c.first == &handler; });
    if (entry == caught_.end())
        caught_.emplace_back(&handler, err);
    else
        entry->second = err;
    stackCalc.PushObject(std::move(err));
    SetCodePos(static_cast<int32_t>(handler.handlerStart()));
}

void StackFrame::Endfinally() {
    if (pending_.empty())
        throw HostException(HostErrorKind::InvalidOperation, "endfinally outside a finally block");
    // Counts the block that just ended as done; runPending then finds the next one or completes
    // the entry.
    ++pending_.back().next;
    runPending();
}

void StackFrame::Throw() {
    // Throws a copy, since the object on the stack is shared and constant. Thrown has popped it
    // and turned a missing one into a null reference failure.
    throw HostException(*Thrown());
}

std::shared_ptr<const HostException> StackFrame::Thrown() {
    HostObject v = stackCalc.Pop();
    const auto* error = v.get<std::shared_ptr<const HostException>>();
    if (!error || !*error) nullReference();
    return *error;
}

void StackFrame::Rethrow() {
    // The innermost catch block around the rethrow names the failure, not the last one caught.
    uint32_t at = static_cast<uint32_t>(_body->opCodes.at(_codepos).addr);
    const HostException* failure = nullptr;
    uint32_t size = UINT32_MAX;
    for (const auto& [clause, err] : caught_) {
        // Records of catch blocks that do not contain the rethrow are passed over; they can be
        // left from blocks that ran earlier in this call.
        if (at < clause->handlerStart() || at >= clause->handlerEnd()) continue;
        // The smallest range wins. At address 70 with handlers at 40 to 100 and 60 to 80, the
        // sizes are 60 and 20, so the failure of the inner one is thrown again.
        if (clause->handlerEnd() - clause->handlerStart() >= size) continue;
        size = clause->handlerEnd() - clause->handlerStart();
        failure = err.get();
    }
    if (!failure) nullReference();
    throw HostException(*failure);
}

void StackFrame::roundSingle(const HostObject& stored) {
    if (VBox* box = stored.box(); box && box->type == NumberType::FLOAT)
        box->vDF = static_cast<float>(box->vDF);
}

HostObject StackFrame::nativeForm(const HostObject& value) {
    if (VBox* box = value.box()) return box->BoxDefine();
    return value;
}

// Gives the value as a host value of the declared type. A null becomes the zero of a number type,
// and types without a box keep the value, merely taken out of its own box.
HostObject StackFrame::convertTo(ICLRType* type, const HostObject& value) {
    VBox number(NumberOnStack::Int32, NumberType::INT32);
    if (!zeroNumber(type, number)) return nativeForm(value);
    if (!value.isNull()) number.SetDirect(value);
    return number.BoxDefine();
}

HostObject StackFrame::convertTo(ICLRType* type, const VBox& value) {
    VBox number(NumberOnStack::Int32, NumberType::INT32);
    if (!zeroNumber(type, number)) return value.BoxDefine();
    number.Set(value);
    return number.BoxDefine();
}

// Pushes a field's value in the form the evaluation stack wants: declared numbers as stack
// numbers, with zero for a field not yet written, and everything else as it is.
void StackFrame::pushAs(ICLRType* type, const HostObject& value) {
    VBox number(NumberOnStack::Int32, NumberType::INT32);
    if (!zeroNumber(type, number)) return pushValue(value);
    if (!value.isNull()) number.SetDirect(value);
    stackCalc.PushNumber(number);
}

// Lets field instructions take an object or an address alike. One level of reference is followed,
// so the result is the value that the address points to.
HostObject StackFrame::popObject() {
    HostObject v = stackCalc.Pop();
    if (const auto* ref = v.get<std::shared_ptr<RefObj>>(); ref && *ref) return (*ref)->Get();
    return v;
}

void StackFrame::Ldfld(const std::shared_ptr<IField>& field) {
    if (!field) nullReference();
    HostObject target = popObject();
    // This has to come before the null test: an unset structure is null in storage, yet reading
    // its field must give the default and not fail.
    if (defaultStructure(target, *field)) {
        pushAs(field->FieldType(), HostObject());
        return next();
    }
    if (target.isNull()) nullReference();
    pushAs(field->FieldType(), field->Get(target));
    next();
}

// Does a load and the ldfld after it in one go, reading straight from the holder so that the
// object never passes over the stack. False means nothing was changed, neither stack nor position,
// and the two instructions have to run one by one.
bool StackFrame::LdfldFrom(const HostObject* holder, const std::shared_ptr<IField>& field) {
    const auto* instance = holder ? holder->get<std::shared_ptr<Kestrum_Instance>>() : nullptr;
    if (!field || !instance || !*instance) return false;
    // A failure reading the field is the ldfld's.
    next();
    // The exact type is asked for, not a base: a class derived from it could read its value in
    // another way, so such a field takes the general route below.
    if (typeid(*field) == typeid(Field_Common_Kestrum)) {
        // The value read in place, and the field's number type known from before.
        const auto& own = static_cast<const Field_Common_Kestrum&>(*field);
        const HostObject* value = own.Find(**instance);
        if (const NumberType code = own.numberType(); code != NumberType::IsNotNumber) {
            VBox number(VBox::stackKindOf(code), code);
            // A missing or null value leaves the new box at zero, which is what a number field
            // that was never written has to read as.
            if (value && !value->isNull()) number.SetDirect(*value);
            stackCalc.PushNumber(number);
        } else {
            pushValue(value ? *value : HostObject());
        }
        next();
        return true;
    }
    pushAs(field->FieldType(), field->Get(*holder));
    next();
    return true;
}

void StackFrame::Ldflda(const std::shared_ptr<IField>& field) {
    if (!field) nullReference();
    HostObject popped = stackCalc.Pop();
    const auto* ref = popped.get<std::shared_ptr<RefObj>>();
    HostObject target = ref && *ref ? (*ref)->Get() : popped;
    if (ref && *ref && defaultStructure(target, *field)) {
        // The address of a field inside it needs the structure itself.
        (*ref)->Set(field->DeclaringType()->InitObj());
        // The target is read back from the storage, so the field reference reaches the instance
        // stored there and a write through it shows in the variable.
        target = (*ref)->Get();
    }
    if (target.isNull()) nullReference();
    stackCalc.PushObject(makeSpare<RefObj>(field, std::move(target)));
    next();
}

// Stores the top of the stack into a field of the object or address beneath it. The value is
// converted to the field's type first, and a structure is copied, so the field does not share an
// instance with the variable it came from.
void StackFrame::Stfld(const std::shared_ptr<IField>& field) {
    if (!field) nullReference();
    // A number that the stack holds is converted to the field's type without a box.
    HostObject value;
    if (VBox* number = stackCalc.NumberAt(0); number && !stackCalc.ObjectAt(0)) {
        value = convertTo(field->FieldType(), *number);
        stackCalc.Drop();
    } else {
        value = ownedCopy(convertTo(field->FieldType(), stackCalc.Pop()));
    }
    HostObject target = stackCalc.Pop();
    if (const auto* ref = target.get<std::shared_ptr<RefObj>>(); ref && *ref) {
        HostObject referenced = (*ref)->Get();
        // A local structure that was never written is still null. It gets its default instance in
        // its own storage first; otherwise the field would be set on an instance that nothing
        // holds.
        if (defaultStructure(referenced, *field)) {
            (*ref)->Set(field->DeclaringType()->InitObj());
            referenced = (*ref)->Get();
        }
        target = std::move(referenced);
    }
    if (target.isNull()) nullReference();
    field->Set(target, value);
    next();
}

void StackFrame::Ldsfld(const std::shared_ptr<IField>& field) {
    if (!field) nullReference();
    // A static field has no owner, so null stands in for the target here and in the store and the
    // address below.
    pushAs(field->FieldType(), field->Get(nullptr));
    next();
}

void StackFrame::Ldsflda(const std::shared_ptr<IField>& field) {
    if (!field) nullReference();
    stackCalc.PushObject(makeSpare<RefObj>(field, nullptr));
    next();
}

void StackFrame::Stsfld(const std::shared_ptr<IField>& field) {
    if (!field) nullReference();
    field->Set(nullptr, ownedCopy(convertTo(field->FieldType(), stackCalc.Pop())));
    next();
}

void StackFrame::Box(ICLRType* type) {
    HostObject v = stackCalc.Pop();
    const NativeType* native = type ? type->TypeForSystem() : nullptr;
    // The stack holds an enumeration as a bare number, so boxing is where its type is attached.
    // Without it the object would afterwards look like a plain int32.
    if (native && native->isEnum()) {
        int64_t value = 0;
        if (VBox* box = v.box())
            value = box->ToInt();
        else if (const int32_t* i = v.get<int32_t>())
            value = *i;
        else if (const HostEnum* e = v.get<HostEnum>())
            value = e->value;
        else
            throw HostException(HostErrorKind::InvalidCast, "Specified cast is not valid.");
        stackCalc.PushObject(HostEnum{native, value});
        return next();
    }
    if (v.box()) {
        stackCalc.PushObject(native && ValueOnStack::GetTypeCode(*native) != NumberType::IsNotNumber
                                 ? convertTo(type, v)
                                 : HostObject());
        return next();
    }
    // The boxed structure becomes independent of the variable it was loaded from, so later writes
    // to the variable do not show in the object.
    stackCalc.PushObject(ownedCopy(std::move(v)));
    next();
}

void StackFrame::Unbox(ICLRType* type) {
    HostObject v = stackCalc.Pop();
    // Null unboxes as a nullable value without one.
    if (v.isNull() && isNullable(type)) {
        stackCalc.PushObject(nullptr);
        return next();
    }
    if (v.isNull()) nullReference();
    NumberType number = numberTypeOf(v);
    // A host number becomes a stack number so that arithmetic can use it in place. An enumeration
    // is left as it is and keeps its type.
    if (number != NumberType::IsNotNumber && !v.is<HostEnum>()) {
        std::shared_ptr<VBox> box = ValueOnStack::MakeVBox(number);
        box->SetDirect(v);
        stackCalc.Push(std::move(box));
        return next();
    }
    pushValue(std::move(v));
    next();
}

// Returns the object seen as the given type, or null if it is no instance of it. The result may
// differ from the input: an object that arrived as a proxy comes back as the interpreted instance
// behind it.
HostObject StackFrame::asInstanceOf(ICLRType* type, const HostObject& v) {
    if (!type || v.isNull()) return nullptr;
    if (type->IsInst(v)) return v;
    // An interpreted object is an instance of the native interfaces its classes list, also
    // when it travels as the proxy of another of them.
    std::shared_ptr<Kestrum_Instance> instance;
    if (const auto* own = v.get<std::shared_ptr<Kestrum_Instance>>()) instance = *own;
    if (const auto* proxy = v.get<std::shared_ptr<CrossBindProxy>>(); proxy && *proxy)
        instance = (*proxy)->instPointer();
    const NativeType* native = type->TypeForSystem();
    if (!instance || !instance->type() || !native || !dynamic_cast<ICLRType_System*>(type))
        return type->IsInst(HostObject(instance)) ? HostObject(instance) : HostObject();
    return instance->type()->ContainBase(*native) ? HostObject(instance) : HostObject();
}

void StackFrame::Isinst(ICLRType* type) {
    stackCalc.PushObject(asInstanceOf(type, nativeForm(stackCalc.Pop())));
    next();
}

void StackFrame::Castclass(ICLRType* type) {
    if (!dynamic_cast<ICLRType_System*>(type) || stackCalc.Peek().isNull()) return next();
    HostObject cast = asInstanceOf(type, nativeForm(stackCalc.Peek()));
    if (cast.isNull()) throw HostException(HostErrorKind::Exception, "不可转换");
    // The entry is replaced only if the cast led to another object, such as the instance behind a
    // proxy; otherwise the stack is left untouched.
    if (!cast.sameAs(stackCalc.Peek())) {
        stackCalc.Pop();
        stackCalc.PushObject(std::move(cast));
    }
    next();
}

void StackFrame::Initobj(ICLRType* type) {
    HostObject v = stackCalc.Pop();
    const auto* ref = v.get<std::shared_ptr<RefObj>>();
    if (!ref || !*ref || !type) nullReference();
    // A structure of the type that only the storage holds is emptied where it is: its fields
    // read as their defaults again, as in a new one.
    HostObject* storage = (*ref)->Storage();
    const auto* held = storage ? storage->get<std::shared_ptr<Kestrum_Instance>>() : nullptr;
    // The count of one matters: a structure loaded from the same variable may still be on the
    // stack, sharing this instance, and clearing its fields would empty that value too.
    if (held && held->use_count() == 1 && structureIn(*storage) && (*held)->type() == type) {
        (*held)->Fields.clear();
        return next();
    }
    (*ref)->Set(type->InitObj());
    next();
}

void StackFrame::Ldtoken(HostObject token) {
    stackCalc.PushObject(std::move(token));
    next();
}

// Takes an index in any of the forms it arrives in: a stack number, a box or a host int32.
// Anything else is a cast failure. The range is not looked at here.
int32_t StackFrame::popIndex() {
    if (VBox* number = stackCalc.NumberAt(0)) {
        int32_t index = number->ToInt();
        stackCalc.Drop();
        return index;
    }
    HostObject v = stackCalc.Pop();
    if (VBox* box = v.box()) return box->ToInt();
    if (const int32_t* i = v.get<int32_t>()) return *i;
    throw HostException(HostErrorKind::InvalidCast, "Specified cast is not valid.");
}

// The returned reference lies inside held, so held has to outlive its use. That is why callers
// declare it outside and do not simply receive the array.
const std::shared_ptr<HostArray>& StackFrame::popArray(HostObject& held) {
    held = stackCalc.Pop();
    const auto* array = held.get<std::shared_ptr<HostArray>>();
    if (!array || !*array) nullReference();
    return *array;
}

void StackFrame::NewArr(ICLRType* elementType) {
    int32_t length = popIndex();
    if (length < 0)
        throw HostException(HostErrorKind::Overflow,
                            "Arithmetic operation resulted in an overflow.");
    auto array = std::make_shared<HostArray>(*elementType->TypeForSystem(), length);
    // Structures of the assembly are values: their array starts with default instances, made
    // in one block with room for every field, so that they do not grow as their fields are set.
    if (ICLRType_Sharp* sharp = structureType(elementType); sharp && array->size()) {
        const std::size_t fields = sharp->type_Kestrum().fields().size();
        auto block = std::make_shared<InstanceBlock>(array->size(), fields);
        for (std::size_t i = 0; i < array->size(); ++i)
            *array->object(i) = InstanceBlock::make(block, sharp, fields);
        // Sealed only once all instances have been made from the block.
        block->seal();
    }
    stackCalc.PushObject(std::move(array));
    next();
}

void StackFrame::LdLen() {
    HostObject held;
    const std::shared_ptr<HostArray>& array = popArray(held);
    // Ldc_I4 moves the position on by itself, so calling next() here as well would skip an
    // instruction.
    Ldc_I4(static_cast<int32_t>(array->size()));
}

void StackFrame::Ldelema() {
    int32_t index = popIndex();
    HostObject held;
    const std::shared_ptr<HostArray>& array = popArray(held);
    // The index is stored unchecked in the reference at this point; the array itself is held, so
    // it stays alive as long as the address does.
    stackCalc.PushObject(makeSpare<RefObj>(array, index));
    next();
}

// Does an element instruction and the one after it together, pushing the element itself or one of
// its fields. It applies only to structures at a valid index; in all other cases it returns false
// before touching the stack, so the separate instructions run and raise their own failures.
bool StackFrame::ElementThen(bool load, const std::shared_ptr<IField>& field) {
    VBox* number = stackCalc.NumberAt(0);
    const HostObject* held = stackCalc.ObjectAt(1);
    const auto* array = held ? held->get<std::shared_ptr<HostArray>>() : nullptr;
    if (!number || !array || !*array || (!load && !field)) return false;
    const int32_t index = number->ToInt();
    if (index < 0 || static_cast<std::size_t>(index) >= (*array)->size()) return false;
    // The element is taken into a local of its own before the array leaves the stack, which may
    // have been the last to hold it.
    HostObject element = (*array)->item(static_cast<std::size_t>(index));
    if (!structureIn(element)) return false;
    stackCalc.Drop();
    stackCalc.Pop();
    next();
    if (load)
        stackCalc.PushObject(std::move(element));
    else
        pushAs(field->FieldType(), field->Get(element));
    next();
    return true;
}

// Finds the storage of the structure that the array and index on the stack name, without popping
// either. Null means the case does not apply; array is set only on success and keeps the returned
// pointer valid.
HostObject* StackFrame::structureElement(std::shared_ptr<HostArray>& array) {
    VBox* number = stackCalc.NumberAt(0);
    const HostObject* held = stackCalc.ObjectAt(1);
    const auto* items = held ? held->get<std::shared_ptr<HostArray>>() : nullptr;
    if (!number || !items || !*items) return nullptr;
    const int32_t index = number->ToInt();
    if (index < 0 || static_cast<std::size_t>(index) >= (*items)->size()) return nullptr;
    HostObject* element = (*items)->object(static_cast<std::size_t>(index));
    if (!element || !structureIn(*element)) return nullptr;
    // The array stays alive while its element is copied, though the stack lets it go.
    array = *items;
    return element;
}

bool StackFrame::ElementToLocal(int32_t local) {
    return copyElement(local, true);
}

bool StackFrame::ElementFromLocal(int32_t local) {
    return copyElement(local, false);
}

// Copies a structure between an array element and a local in place of three instructions. All
// conditions are tested first, so false leaves stack and position as they were for the ordinary
// route.
bool StackFrame::copyElement(int32_t local, bool intoLocal) {
    if (local < 0 || static_cast<std::size_t>(local) >= slotVar->Count()) return false;
    HostObject& slot = (*slotVar)[local];
    if (!intoLocal && !structureIn(slot)) return false;
    std::shared_ptr<HostArray> array;
    HostObject* element = structureElement(array);
    if (!element) return false;
    // The index is a plain number on top and is dropped; the array beneath it is an object and is
    // popped.
    stackCalc.Drop();
    stackCalc.Pop();
    _codepos += 3;
    // In both directions assign writes into the instance already there if nothing else holds it,
    // so a loop over an array of structures can copy them without new instances.
    if (intoLocal)
        assign(slot, *element);
    else
        assign(*element, slot);
    return true;
}

namespace {

NumberType elementNumber(const HostArray& array) {
    // Elements of an enumeration are read and written as int32s, so they match the INT32
    // instructions.
    if (array.elementType().isEnum()) return NumberType::INT32;
    return ValueOnStack::GetTypeCode(array.elementType());
}

// The element kinds that a typed element instruction reads or writes.
bool loads(NumberType requested, NumberType element) {
    using N = NumberType;
    switch (requested) {
        case N::SBYTE:
            return element == N::SBYTE || element == N::BOOL;
        case N::BYTE:
            return element == N::BYTE || element == N::BOOL;
        case N::UINT16:
            return element == N::UINT16 || element == N::CHAR;
        case N::INT64:
            return element == N::INT64 || element == N::UINT64;
        default:
            return element == requested;
    }
}

// IL has one store for both signs of a width but separate loads, so this accepts more than loads
// does: an INT16 store may write an UINT16 or CHAR element, while an INT16 load reads INT16
// elements only.
bool stores(NumberType requested, NumberType element) {
    using N = NumberType;
    switch (requested) {
        case N::SBYTE:
            return element == N::SBYTE || element == N::BYTE || element == N::BOOL;
        case N::INT16:
            return element == N::INT16 || element == N::UINT16 || element == N::CHAR;
        case N::INT32:
            return element == N::INT32 || element == N::UINT32;
        case N::INT64:
            return element == N::INT64 || element == N::UINT64;
        default:
            return element == requested;
    }
}

}  // namespace

void StackFrame::Ldelem(NumberType type) {
    int32_t index = popIndex();
    HostObject held;
    const std::shared_ptr<HostArray>& array = popArray(held);
    NumberType element = elementNumber(*array);
    if (!loads(type, element)) {
        if (type == NumberType::SBYTE)
            throw HostException(HostErrorKind::Exception, "not support.this array i1");
        nullReference();
    }
    // Booleans and characters keep their own type on the stack rather than that of the
    // instruction, so that they can later be boxed or passed on as what they are.
    NumberType pushed = element == NumberType::BOOL || element == NumberType::CHAR ? element : type;
    VBox number(VBox::stackKindOf(pushed), pushed);
    const HostObject item = array->get(index);
    // Enumerations and unsigned 64-bit values are put into the box by hand: the first as an int32,
    // the second by its bits, so that 18446744073709551615 is held as -1 in v64.
    if (const HostEnum* e = item.get<HostEnum>())
        number.v32 = static_cast<int32_t>(e->value);
    else if (const uint64_t* u = item.get<uint64_t>())
        number.v64 = static_cast<int64_t>(*u);
    else if (!item.isNull())
        number.SetDirect(item);
    stackCalc.PushNumber(number);
    next();
}

void StackFrame::Ldelem_Ref() {
    int32_t index = popIndex();
    HostObject held;
    const std::shared_ptr<HostArray>& array = popArray(held);
    pushValue(array->get(index));
    next();
}

// Takes value, index and array off the stack in that order, the reverse of how they were pushed.
// The value passes through two types: that of the instruction and then that of the element.
void StackFrame::Stelem(NumberType type) {
    VBox source(VBox::stackKindOf(type), type);
    HostObject value;
    // Remembered in a flag, because once the number is dropped NumberAt(0) speaks of the index.
    const bool number = stackCalc.NumberAt(0) != nullptr;
    if (number) {
        source.Set(*stackCalc.NumberAt(0));
        stackCalc.Drop();
    } else {
        value = stackCalc.Pop();
    }
    int32_t index = popIndex();
    HostObject held;
    const std::shared_ptr<HostArray>& array = popArray(held);
    NumberType element = elementNumber(*array);
    // A store into another element kind is refused, not dropped.
    if (!stores(type, element))
        throw HostException(HostErrorKind::InvalidCast, "Specified cast is not valid.");
    // Left until the element kind has been accepted, so a store into the wrong kind of array is
    // reported as that, whatever the value was.
    if (!number) source.SetDirect(value);
    const NativeType& elementType = array->elementType();
    if (elementType.isEnum()) {
        array->set(index, HostEnum{&elementType, source.ToInt()});
    } else {
        VBox stored(VBox::stackKindOf(element), element);
        if (element == NumberType::BOOL)
            stored.v32 = source.ToInt64() != 0;
        else
            stored.Set(source);
        array->set(index, stored.BoxDefine());
    }
    next();
}

void StackFrame::Stelem_Ref() {
    HostObject value = stackCalc.Pop();
    int32_t index = popIndex();
    HostObject held;
    const std::shared_ptr<HostArray>& array = popArray(held);
    // An element that holds a structure takes the value into it (objectAt checks the index).
    HostObject* element = structureIn(value) ? array->objectAt(index) : nullptr;
    if (element && structureIn(*element))
        assign(*element, std::move(value));
    else
        array->set(index, ownedCopy(nativeForm(value)));
    next();
}

// Fills an array from raw bytes, which come from a byte array or from the initial data of an
// interpreted field. Data of another kind leaves the array as it was.
void StackFrame::FillArray(HostArray& array, const HostObject& data) {
    std::vector<uint8_t> raw;
    if (const auto* bytes = data.get<std::shared_ptr<HostArray>>(); bytes && *bytes) {
        for (const HostObject& b : (*bytes)->values())
            raw.push_back(b.get<uint8_t>() ? *b.get<uint8_t>() : 0);
    } else if (const auto* field = data.get<std::shared_ptr<IField>>(); field && *field) {
        const auto* own = dynamic_cast<const Field_Common_Kestrum*>(field->get());
        if (!own) return;
        std::span<const uint8_t> initial = own->field().initialData();
        raw.assign(initial.begin(), initial.end());
    } else {
        return;
    }
    NumberType element = ValueOnStack::GetTypeCode(array.elementType());
    auto read = [&raw](std::size_t at, std::size_t width) {
        uint64_t v = 0;
        // Bytes are joined with the lowest first: 01 02 00 00 gives 1 + 2 * 256 = 513. The cast to
        // 64 bits comes before the shift, since a byte would otherwise be shifted as an int, which
        // is too narrow for the upper bytes.
        for (std::size_t i = 0; i < width; ++i) v |= static_cast<uint64_t>(raw[at + i]) << (8 * i);
        return v;
    };
    auto fill = [&](std::size_t width, auto make) {
        // The compiler pads small initial data (to 8 bytes): copy what the array holds.
        std::size_t count = std::min(raw.size() / width, array.size());
        for (std::size_t i = 0; i < count; ++i)
            array.set(static_cast<int64_t>(i), make(read(i * width, width)));
    };
    switch (element) {
        case NumberType::BYTE:
            return fill(1, [](uint64_t v) { return HostObject(static_cast<uint8_t>(v)); });
        case NumberType::SBYTE:
            return fill(1, [](uint64_t v) { return HostObject(static_cast<int8_t>(v)); });
        case NumberType::INT16:
            return fill(2, [](uint64_t v) { return HostObject(static_cast<int16_t>(v)); });
        case NumberType::UINT16:
            return fill(2, [](uint64_t v) { return HostObject(static_cast<uint16_t>(v)); });
        case NumberType::CHAR:
            return fill(2, [](uint64_t v) { return HostObject(static_cast<char16_t>(v)); });
        case NumberType::INT32:
            return fill(4, [](uint64_t v) { return HostObject(static_cast<int32_t>(v)); });
        case NumberType::UINT32:
            return fill(4, [](uint64_t v) { return HostObject(static_cast<uint32_t>(v)); });
        case NumberType::INT64:
            return fill(8, [](uint64_t v) { return HostObject(static_cast<int64_t>(v)); });
        case NumberType::UINT64:
            return fill(8, [](uint64_t v) { return HostObject(v); });
        case NumberType::FLOAT:
            return fill(4, [](uint64_t v) {
                // The bytes are the stored form of the floating-point number, so the bits are
                // reinterpreted; a numeric cast would turn the pattern 0x3F800000 into 1065353216
                // and not into 1.
                return HostObject(std::bit_cast<float>(static_cast<uint32_t>(v)));
            });
        case NumberType::DOUBLE:
            return fill(8, [](uint64_t v) { return HostObject(std::bit_cast<double>(v)); });
        case NumberType::BOOL:
            return fill(1, [](uint64_t v) { return HostObject(v != 0); });
        default:
            break;
    }
    throw HostException(HostErrorKind::NotImplemented,
                        "array=" + array.elementType().fullName() + "[]");
}

// Copies a structure with the structures nested in it, so that no write to the copy reaches the
// original. References to class objects and arrays stay shared, and a value that is no structure
// is returned as it is.
HostObject StackFrame::valueCopy(const HostObject& value) {
    const Kestrum_Instance* instance = structureIn(value);
    if (!instance) return value;
    auto copy = std::make_shared<Kestrum_Instance>(instance->type());
    copy->Fields.reserve(instance->Fields.size());
    for (const auto& [name, field] : instance->Fields)
        copy->Fields.push_back({name, valueCopy(field)});
    return copy;
}

// Gives a value that the new holder may keep. The value is taken by copy or move on purpose: only
// when the caller moves in the last handle is the count one and the copy saved. A caller that
// keeps its handle gets a separate structure back.
HostObject StackFrame::ownedCopy(HostObject value) {
    const auto* instance = value.get<std::shared_ptr<Kestrum_Instance>>();
    // Values without an interpreted instance are shared as they are. An interpreted class object
    // gets past this point, but valueCopy hands it back uncopied.
    if (!instance) return value;
    // An element of an array that is gone is copied all the same: kept, it would keep the
    // whole block of its array.
    if (instance->use_count() == 1 &&
        !dynamic_cast<InstanceBlock*>((*instance)->Fields.get_allocator().resource()))
        return value;
    return valueCopy(value);
}

namespace {

// A field value of a plain kind written over one of the same kind, without the variant's
// general assignment.
template <typename... T>
bool copyPlain(HostObject& into, const HostObject& from) {
    auto copy = [&](auto* held, const auto* value) {
        if (!held || !value) return false;
        *held = *value;
        return true;
    };
    // The kinds are tried in order and the first that both sides hold is copied. If the two hold
    // different kinds, none matches and the caller falls back to the general assignment.
    return (copy(into.edit<T>(), from.get<T>()) || ...);
}

}  // namespace

// The way to store a value that may be a structure: into the instance already in the storage if
// that is allowed, otherwise as a new value that shares no structure with the source.
void StackFrame::assign(HostObject& storage, HostObject value) {
    if (!assignInPlace(storage, value)) storage = ownedCopy(std::move(value));
}

bool StackFrame::assignInPlace(HostObject& storage, const HostObject& value) {
    Kestrum_Instance* from = structureIn(value);
    const auto* held = from ? storage.get<std::shared_ptr<Kestrum_Instance>>() : nullptr;
    // Writing in place needs an instance of the same type that only this storage holds. With a
    // second holder, such as a value loaded onto the stack, the overwrite would change what that
    // holder sees.
    if (!held || !*held || held->use_count() != 1 || (*held)->type() != from->type()) return false;
    Kestrum_Instance& into = **held;
    if (&into == from) return true;
    // The fields take the source's names in its order, then its values.
    auto& fields = into.Fields;
    const auto& source = from->Fields;
    const std::size_t count = source.size();
    // Resized before the pointers below are taken, as resizing may move the fields.
    if (fields.size() != count) fields.resize(count);
    Kestrum_Instance::FieldSlot* const slots = fields.data();
    const Kestrum_Instance::FieldSlot* const sourceSlots = source.data();
    for (std::size_t i = 0; i < count; ++i) {
        // The name is set along with the value, since the two instances may have received their
        // fields in a different order, or the target may have fewer of them.
        slots[i].name = sourceSlots[i].name;
        const HostObject& field = sourceSlots[i].value;
        HostObject& target = slots[i].value;
        if (copyPlain<int32_t, int64_t, double, float, bool>(target, field)) continue;
        // A nested structure goes through assign again, so it is also written in place or copied.
        // Plain assignment would leave the two outer structures sharing it.
        if (structureIn(field))
            assign(target, field);
        else
            target = field;
    }
    return true;
}

std::shared_ptr<RefObj> StackFrame::popReference() {
    HostObject v = stackCalc.Pop();
    const auto* ref = v.get<std::shared_ptr<RefObj>>();
    if (!ref || !*ref) nullReference();
    return *ref;
}

// Reads a number through an address and pushes it. The name serves only the failure text for an
// operand that is no reference.
void StackFrame::Ldind(const char* name) {
    HostObject v = stackCalc.Pop();
    const auto* ref = v.get<std::shared_ptr<RefObj>>();
    if (!ref || !*ref)
        throw HostException(HostErrorKind::Exception, std::string("not impl ") + name + ":");
    HostObject value = (*ref)->Get();
    if (VBox* box = value.box()) {
        // A clone is pushed, because the box belongs to the variable and arithmetic on the stack
        // would otherwise change it.
        stackCalc.Push(box->Clone());
        return next();
    }
    // A number field never written holds its type's zero.
    if (value.isNull() && (*ref)->field()) {
        VBox zero(NumberOnStack::Int32, NumberType::INT32);
        if (zeroNumber((*ref)->field()->FieldType(), zero)) {
            stackCalc.PushNumber(zero);
            return next();
        }
    }
    NumberType type = numberTypeOf(value);
    if (type == NumberType::IsNotNumber) nullReference();
    stackCalc.Push(numberOf(value));
    next();
}

void StackFrame::Ldind_Ref() {
    Ldobj();
}

// Writes the top of the stack through the address beneath it: into the box of a number variable,
// into a structure where it lies, or by replacing the stored value with a host value.
void StackFrame::Stind() {
    HostObject value = stackCalc.Pop();
    // A store through something that is no reference is refused, not dropped.
    std::shared_ptr<RefObj> reference = popReference();
    if (reference->type() == RefType::loc || reference->type() == RefType::arg) {
        // held shares the variable's box, so writing into that box changes the variable itself and
        // no Set is needed.
        HostObject held = reference->Get();
        if (VBox* box = held.box();
            box && (value.box() || numberTypeOf(value) != NumberType::IsNotNumber)) {
            // A number variable stays a number: the value goes into its box.
            box->SetDirect(value);
            roundSingle(held);
            return next();
        }
    }
    if (HostObject* storage = structureIn(value) ? reference->Storage() : nullptr)
        assign(*storage, std::move(value));
    else
        reference->Set(ownedCopy(nativeForm(value)));
    next();
}

void StackFrame::Ldobj() {
    HostObject value = popReference()->Get();
    // A structure is pushed as it is, as ldloc does: the store that takes it copies it.
    if (VBox* box = value.box())
        stackCalc.Push(box->Clone());
    else
        stackCalc.PushObject(std::move(value));
    next();
}

// Turns a popped value into what the callee expects. In order: an interpreted object may become
// its binding for a native type, a box opens for a native callee, a structure is copied so that
// the callee cannot change the caller's, and numbers take the parameter's type.
HostObject StackFrame::prepareArgument(ThreadContext& context, bool interpretedCallee,
                                       ICLRType* type, HostObject v, bool crossBind) {
    const NativeTypes& natives = context.environment().nativeTypes();
    const NativeType* native = type ? type->TypeForSystem() : nullptr;
    if (crossBind && native && native != &natives.kestrumInstance())
        if (const auto* instance = v.get<std::shared_ptr<Kestrum_Instance>>();
            instance && *instance)
            if ((*instance)->type()->ContainBase(*native)) {
                // Without a binding or a native base the object goes as itself: the native
                // member reaches its methods, where null would lose it.
                ICrossBind* bind = context.environment().GetCrossBind(*native);
                if (bind)
                    v = bind->CreateBind(**instance);
                else if (!(*instance)->system_base().isNull())
                    v = (*instance)->system_base();
            }
    if (VBox* box = v.box(); box && !interpretedCallee) v = box->BoxDefine();
    v = ownedCopy(std::move(v));
    if (VBox* box = v.box(); box && native && native == natives.number(NumberType::FLOAT)) {
        // A new box is made for the rounded value, since the one at hand may still belong to the
        // caller, whose number must keep its precision.
        std::shared_ptr<VBox> single = ValueOnStack::MakeVBox(NumberType::FLOAT);
        single->Set(*box);
        single->vDF = static_cast<float>(single->vDF);
        v = single;
    }
    // The stack has no type smaller than int32, so a boolean or short argument can arrive as an
    // int32. Only that case still needs a conversion; int32 and object parameters take the value
    // as it is.
    if (!v.is<int32_t>() || !native || native == natives.number(NumberType::INT32) ||
        native == &natives.object())
        return v;
    // A native callee takes the parameter's own number, which needs no box of the pool.
    if (!interpretedCallee) {
        const NumberType code = ValueOnStack::GetTypeCode(*native);
        if (!ValueOnStack::HasBox(code)) return v;
        VBox number(VBox::stackKindOf(code), code);
        number.SetDirect(v);
        return number.BoxDefine();
    }
    if (std::shared_ptr<VBox> box = ValueOnStack::MakeVBox(type)) {
        box->SetDirect(v);
        v = HostObject(box);
    }
    return v;
}

bool StackFrame::takesChar(ICLRType* type) {
    const NativeType* native = type ? type->TypeForSystem() : nullptr;
    return native && native->numberType() == NumberType::CHAR;
}

// Tells that an int32 may go to the parameter unchanged: the parameter is an int32, an object, or
// has no native type to convert to.
bool StackFrame::takesInt32(ThreadContext& context, ICLRType* type) {
    const NativeTypes& natives = context.environment().nativeTypes();
    const NativeType* native = type ? type->TypeForSystem() : nullptr;
    return !native || native == natives.number(NumberType::INT32) || native == &natives.object();
}

void StackFrame::PopArguments(ThreadContext& context, IMethod& method, bool crossBind,
                              std::span<HostObject> into) {
    const MethodParamList& list = method.ParamList();
    const bool interpretedCallee = method.isInterpreted();
    // The last argument is on top of the stack, so the list is filled from its end: for f(a, b), b
    // goes into position 1 first and then a into position 0. The span must have room for every
    // parameter.
    for (std::size_t i = list.Count(); i-- > 0;) {
        // A number that the stack holds goes to a native callee as its native value, unboxed.
        VBox* number = interpretedCallee ? nullptr : stackCalc.NumberAt(0);
        if (number && !stackCalc.ObjectAt(0)) {
            HostObject v = number->BoxDefine();
            stackCalc.Drop();
            // Only an int32 may change on its way, into the parameter's own kind, and a
            // character that a conversion left as its unsigned code.
            if (v.isBoxedPrimitive() && (!v.is<int32_t>() || takesInt32(context, list[i]))) {
                into[i] = v.is<uint16_t>() && takesChar(list[i])
                              ? HostObject(static_cast<char16_t>(*v.get<uint16_t>()))
                              : std::move(v);
                continue;
            }
            into[i] = prepareArgument(context, false, list[i], std::move(v), crossBind);
            continue;
        }
        HostObject v = stackCalc.Pop();
        // Only interpreted objects, boxes and int32s change on their way to a native callee.
        if (!interpretedCallee && !v.box() && !v.is<int32_t>() &&
            !v.is<std::shared_ptr<Kestrum_Instance>>()) {
            into[i] = std::move(v);
            continue;
        }
        into[i] = prepareArgument(context, interpretedCallee, list[i], std::move(v), crossBind);
    }
}

// Moves arguments from this stack directly into the frame of an interpreted callee, without a list
// in between. For an instance method with two parameters it makes three positions, fills 2 and 1
// from the stack, and then 0 with the receiver.
void StackFrame::PassArguments(ThreadContext& context, const Method_Common_Kestrum& named,
                               StackFrame& callee, const HostObject* receiver) {
    const MethodParamList& list = named.ParamList();
    const std::size_t count = list.Count();
    const std::size_t first = callee.isStatic_ ? 0 : 1;
    // A static method without parameters gets no list at all, which Ldarg allows for.
    if (count + first == 0) return;
    callee.beginArguments(count + first);
    for (std::size_t i = count; i-- > 0;) {
        if (const VBox* number = stackCalc.NumberAt(0)) {
            callee.numberArgument(first + i, *number, named.singleParam(i));
            stackCalc.Drop();
            continue;
        }
        callee.setArgument(first + i,
                           prepareArgument(context, true, list[i], stackCalc.Pop(), true), list[i],
                           true);
    }
    // The receiver lies beneath the arguments, so it can be popped only after them. If the caller
    // supplies one, nothing more is taken from the stack.
    if (first) (*callee._params)[0] = receiver ? *receiver : stackCalc.Pop();
}

bool StackFrame::returnsValue(const IMethod& method) {
    const ICLRType* type = method.ReturnType();
    const NativeType* native = type ? type->TypeForSystem() : nullptr;
    // A type without a native counterpart can be told from void by its name only; one that has it
    // is compared by identity with the void type of its own registry.
    if (!native) return type && type->FullName() != "System.Void";
    return native != &native->types().voidType();
}

// Works out once what the end of a call has to do with its result. The shape depends on the method
// alone, so a caller can keep it and pass it to CallNative again.
StackFrame::ResultShape StackFrame::resultShapeOf(const IMethod& method) {
    ResultShape shape;
    shape.returns = returnsValue(method);
    VBox number(NumberOnStack::Int32, NumberType::INT32);
    if (shape.returns && zeroNumber(method.ReturnType(), number)) shape.number = number.type;
    return shape;
}

void StackFrame::pushResult(const ResultShape& shape, HostObject result) {
    if (!shape.returns) return;
    if (VBox* box = result.box()) {
        // The callee's result box goes back to the pool unless someone else holds it.
        stackCalc.PushNumber(*box);
        return ValueOnStack::UnUseResult(result);
    }
    if (shape.number == NumberType::IsNotNumber) return stackCalc.PushObject(std::move(result));
    VBox number(VBox::stackKindOf(shape.number), shape.number);
    // A null result for a number type is pushed as zero, so the stack holds the kind of entry that
    // the following instructions count on.
    if (!result.isNull()) number.SetDirect(result);
    stackCalc.PushNumber(number);
}

namespace {

// A native call's arguments, emptied however the call ends: its values must not outlive it.
struct ArgumentsInUse {
    ArgumentsInUse(std::vector<HostObject>& args, std::size_t count) : args(args) {
        // Sized before PopArguments runs, which writes by position and adds nothing. Clearing at
        // the end keeps the vector's capacity for the next call.
        args.resize(count);
    }
    ~ArgumentsInUse() { args.clear(); }
    std::vector<HostObject>& args;
};

// A nullable value without one is held as null; its members still run on it.
bool takesNullThis(const IMethod& method) {
    return isNullable(method.DeclaringType());
}

}  // namespace

// Recognises by name the three calls that Call carries out itself instead of invoking a method.
// The names are matched as parts of the full text, in this order, and whatever matches none keeps
// the default kind.
StackFrame::CallShape StackFrame::shapeOf(const std::string& typeName, const std::string& name) {
    CallShape shape;
    shape.ctorName = name == ".ctor";
    if (typeName.find("System.Runtime.CompilerServices.RuntimeHelpers") != std::string::npos &&
        name.find("InitializeArray") != std::string::npos)
        shape.kind = CallKind::InitializeArray;
    else if (typeName.find("System.Type") != std::string::npos &&
             name.find("GetTypeFromHandle") != std::string::npos)
        shape.kind = CallKind::TypeFromHandle;
    else if (typeName.find("System.Object") != std::string::npos &&
             name.find(".ctor") != std::string::npos)
        shape.kind = CallKind::ObjectCtor;
    return shape;
}

void StackFrame::Call(ThreadContext& context, const std::shared_ptr<IMethod>& method,
                      bool isVirtual) {
    if (!method) throw HostException(HostErrorKind::MissingMember, "Method not found.");
    ICLRType* declaring = method->DeclaringType();
    Call(context, method, isVirtual,
         shapeOf(declaring ? declaring->FullName() : std::string(), method->Name()));
}

// Pops the object that an instance method runs on. If an address was pushed, it is handed back in
// reference, and its value becomes the target, except for a constructor, whose result EndCall
// writes through that address.
HostObject StackFrame::PopTarget(IMethod& method, bool ctorName,
                                 std::shared_ptr<RefObj>& reference) {
    if (method.isStatic()) return HostObject();
    HostObject target = stackCalc.Pop();
    if (const auto* ref = target.get<std::shared_ptr<RefObj>>(); ref && *ref) {
        reference = *ref;
        if (!ctorName) target = reference->Get();
    }
    if (VBox* box = target.box()) target = box->BoxDefine();
    // Null is refused with three exceptions: a constructor's storage may still be empty, and a
    // nullable without a value is held as null, whether its own member is called or one reached
    // through a constrained prefix.
    if (target.isNull() && !ctorName && !takesNullThis(method) && !constrainedNullable())
        nullReference();
    return target;
}

// Looks one instruction back for the constrained prefix and gives its type if that is nullable. It
// works only while _codepos still stands on the call, so it has to be asked before next().
ICLRType* StackFrame::constrainedNullable() const {
    if (!_body || _codepos < 1 || static_cast<std::size_t>(_codepos) > _body->opCodes.size())
        return nullptr;
    const CodeBody::OpCode& before = _body->opCodes[static_cast<std::size_t>(_codepos) - 1];
    return before.code == CodeEx::Constrained && isNullable(before.tokenType) ? before.tokenType
                                                                              : nullptr;
}

std::shared_ptr<IMethod> StackFrame::nullableMember(IMethod& method) const {
    // A nullable without a value is held as null: the object member it is called for is the
    // nullable type's own, which answers for no value.
    ICLRType* nullable = constrainedNullable();
    return nullable ? nullable->GetMethod(method.Name(), method.ParamList()) : nullptr;
}

void StackFrame::Call(ThreadContext& context, const std::shared_ptr<IMethod>& method,
                      bool isVirtual, CallShape shape) {
    if (!method) throw HostException(HostErrorKind::MissingMember, "Method not found.");
    ArgumentsInUse arguments(callArgs_, method->ParamList().Count());
    PopArguments(context, *method, true, callArgs_);
    // The recognised calls do not use their target, but it has to leave the stack all the same, or
    // every later instruction would find it on top.
    if (shape.kind != CallKind::Plain && !method->isStatic()) stackCalc.Pop();
    if (shape.kind == CallKind::InitializeArray) {
        std::shared_ptr<HostArray> cells = hostlayer::arrayCells(callArgs_.at(0));
        if (!cells) nullReference();
        FillArray(*cells, callArgs_.at(1));
        return next();
    }
    if (shape.kind == CallKind::TypeFromHandle) {
        stackCalc.PushObject(callArgs_.at(0));
        return next();
    }
    if (shape.kind == CallKind::ObjectCtor) return next();
    std::shared_ptr<RefObj> reference;
    HostObject target = PopTarget(*method, shape.ctorName, reference);
    std::shared_ptr<IMethod> callee = isVirtual ? overrideOf(method, target) : method;
    // A null target has no type in which an override could be looked up, so the nullable type
    // named by the prefix supplies the member.
    if (target.isNull())
        if (std::shared_ptr<IMethod> own = nullableMember(*method)) callee = std::move(own);
    HostObject result = callee->Invoke(&context, target, callArgs_, isVirtual);
    EndCall(*method, std::move(result), reference, shape.ctorName);
}

// The shorter route for a native method whose constructor flag and result shape the caller already
// knows. Only when an override or a nullable member takes over does the call go through the
// general Invoke.
void StackFrame::CallNative(ThreadContext& context, Method_Common_System& method, bool isVirtual,
                            bool ctorName, const ResultShape& shape) {
    ArgumentsInUse arguments(callArgs_, method.ParamList().Count());
    PopArguments(context, method, true, callArgs_);
    std::shared_ptr<RefObj> reference;
    HostObject target = PopTarget(method, ctorName, reference);
    std::shared_ptr<IMethod> over = isVirtual ? overrideFor(method, target) : nullptr;
    if (!over && target.isNull()) over = nullableMember(method);
    HostObject result = over ? over->Invoke(&context, target, callArgs_, isVirtual)
                             : method.InvokeInPlace(&context, target, callArgs_);
    EndCall(shape, std::move(result), reference, ctorName);
}

// Does the loading of a local's address and the call on it together, for a method without
// parameters. The position must not be negative. False comes back only when there is no store of
// locals.
bool StackFrame::CallNativeOnLocal(ThreadContext& context, Method_Common_System& method,
                                   int32_t pos, bool isVirtual, const ResultShape& shape) {
    if (!slotVar) return false;
    slotVar->Extend(static_cast<std::size_t>(pos));
    HostObject target = (*slotVar)[static_cast<std::size_t>(pos)];
    // At the call, which any failure is reported at.
    next();
    ArgumentsInUse arguments(callArgs_, 0);
    if (VBox* box = target.box()) target = box->BoxDefine();
    if (target.isNull() && !takesNullThis(method)) nullReference();
    std::shared_ptr<IMethod> over = isVirtual ? overrideFor(method, target) : nullptr;
    HostObject result = over ? over->Invoke(&context, target, callArgs_, isVirtual)
                             : method.InvokeInPlace(&context, target, callArgs_);
    EndCall(shape, std::move(result), nullptr, false);
    return true;
}

void StackFrame::EndCall(IMethod& method, HostObject result,
                         const std::shared_ptr<RefObj>& reference, bool ctorName) {
    EndCall(resultShapeOf(method), std::move(result), reference, ctorName);
}

// Finishes a call: writes a constructed value through its address, leaves the result on the stack
// and moves on. The position changes only here, after the call has returned, so a failure inside
// it is reported at the call instruction.
void StackFrame::EndCall(const ResultShape& shape, HostObject result,
                         const std::shared_ptr<RefObj>& reference, bool ctorName) {
    if (reference && ctorName && !shape.returns) reference->Set(result);
    if (shape.returns && shape.dropped) {
        // As the pop would leave it: a result box goes back to the pool.
        if (result.box()) ValueOnStack::UnUseResult(result);
        // A dropped result is one that a following pop would remove. It is not pushed at all, and
        // the position moves twice, past the call and past that pop; a method without a result
        // moves once even when the flag is set.
        next();
    } else {
        pushResult(shape, std::move(result));
    }
    next();
}

void StackFrame::EndCallNumber(IMethod& method, const VBox& result) {
    EndCallNumber(returnsValue(method), result);
}

void StackFrame::EndCallNumber(bool returns, const VBox& result) {
    if (returns) stackCalc.PushNumber(result);
    next();
}

void StackFrame::EndNewObj(HostObject result) {
    pushValue(std::move(result));
    next();
}

std::shared_ptr<IMethod> StackFrame::overrideOf(const std::shared_ptr<IMethod>& method,
                                                const HostObject& target) {
    std::shared_ptr<IMethod> found = overrideFor(*method, target);
    return found ? found : method;
}

std::shared_ptr<IMethod> StackFrame::overrideFor(IMethod& method, const HostObject& target) {
    // A native virtual method (ToString, Equals, GetHashCode) on an interpreted object reaches
    // the object's override; interpreted methods find theirs in their own Invoke.
    const auto* instance = target.get<std::shared_ptr<Kestrum_Instance>>();
    if (!instance || !*instance || !(*instance)->type() || dynamic_cast<IMethod_Sharp*>(&method))
        return nullptr;
    ICLRType* declaring = method.DeclaringType();
    // Members declared by System.Object are looked up by name through ObjectOverride, others by
    // the method itself through GetVMethod.
    std::shared_ptr<IMethod> found = declaring && declaring->FullName() == "System.Object"
                                         ? (*instance)->type()->ObjectOverride(method.Name())
                                         : (*instance)->type()->GetVMethod(method);
    // Finding the same method again counts as no override, so callers use the method they already
    // have.
    return found && found.get() != &method ? found : nullptr;
}

void StackFrame::NewObj(ThreadContext& context, const std::shared_ptr<IMethod>& method) {
    if (!method) nullReference();
    ArgumentsInUse arguments(callArgs_, method->ParamList().Count());
    // Unlike the calls above, arguments of a constructor are passed with crossBind off, so an
    // interpreted object goes in as itself and not as its binding.
    PopArguments(context, *method, false, callArgs_);
    EndNewObj(method->Invoke(&context, nullptr, callArgs_));
}

void StackFrame::Ldftn(const std::shared_ptr<IMethod>& method) {
    // The target stays null here; Ldvirtftn below pairs the method with the object it pops, so the
    // function value remembers what to run on.
    stackCalc.PushObject(std::make_shared<RefFunc>(method, nullptr));
    next();
}

void StackFrame::Ldvirtftn(const std::shared_ptr<IMethod>& method) {
    HostObject target = stackCalc.Pop();
    stackCalc.PushObject(std::make_shared<RefFunc>(method, std::move(target)));
    next();
}
