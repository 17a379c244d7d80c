/*
 * Turns a method's IL into two arrays with one entry per instruction: decoded OpCode records, and
 * FastOps that give an instruction a typed form where it has one. Init builds both in a fixed
 * order: records and the address map, then operands, then single forms, then fused forms, then the
 * ranges of variables read as int32. Each stage reads what the one before it wrote. Fusing
 * rewrites only the first entry of a sequence, so positions stay the same in both arrays and a
 * branch target, kept as a position, is valid in either.
 */
#include "interp/runtime/CodeBody.h"

#include <algorithm>
#include <cstdio>

#include "interp/metadata/IlDocument.h"
#include "interp/metadata/IlLocal.h"
#include "interp/metadata/IlMethodBody.h"
#include "interp/metadata/IlMethodDef.h"
#include "interp/metadata/IlMethodRef.h"
#include "interp/metadata/IlOpCodes.h"
#include "interp/metadata/IlParameter.h"
#include "interp/metadata/IlSequencePoint.h"
#include "interp/metadata/IlTypeRef.h"
#include "interp/runtime/Field_Common_Kestrum.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/ICLRType.h"
#include "interp/runtime/ICLRType_Sharp.h"
#include "interp/runtime/IKestrum_Environment.h"
#include "interp/runtime/IMethod.h"
#include "interp/runtime/LiteralTable.h"
#include "interp/runtime/NativeType.h"
#include "interp/runtime/ThreadContext.h"
#include "interp/runtime/ValueOnStack.h"

namespace {

// A body whose operand is of another kind than its opcode needs fails here with InvalidCast while
// it is decoded, before any of it runs.
template <typename T>
const T& operandOf(const IlInstruction::Operand& operand) {
    const T* value = std::get_if<T>(&operand);
    if (!value) throw HostException(HostErrorKind::InvalidCast, "unexpected instruction operand");
    return *value;
}

bool between(CodeEx code, CodeEx first, CodeEx last) {
    return code >= first && code <= last;
}

// The distance between two opcodes in the enumeration, which serves as the number in the opcode's
// name: Ldloc_2 counted from Ldloc_0 gives 2. It holds only while such opcodes are listed one
// after another.
int32_t offsetIndex(CodeEx code, CodeEx first) {
    return static_cast<int32_t>(code) - static_cast<int32_t>(first);
}

FastOp formed(FastForm form, uint8_t pops, int32_t index = 0) {
    FastOp fast;
    fast.form = form;
    fast.pops = pops;
    fast.index = index;
    return fast;
}

// The typed form of a call of a host collection member over int32 (call, or the ldloca before
// it where local names it), with the instantiated type in i64; none for other calls.
FastOp libraryFormOf(const CodeBody::OpCode& call, int32_t local = -1) {
    using F = FastForm;
    // One row per supported member. A row with onLocal set is matched from the ldloca that pushes
    // a local's address, the others from the call itself, so a TryGetValue call looked at by
    // itself gets no library form.
    struct Member {
        const char* type;
        const char* name;
        std::size_t params;
        F form;
        uint8_t pops;
        bool onLocal;
    };
    static constexpr const char* list = "System.Collections.Generic.List`1";
    static constexpr const char* map = "System.Collections.Generic.Dictionary`2";
    static constexpr const char* listEnumerator = "System.Collections.Generic.List`1+Enumerator";
    static constexpr Member members[] = {
        {list, "Add", 1, F::ListAdd, 2, false},
        {list, "get_Item", 1, F::ListGetItem, 2, false},
        {list, "set_Item", 2, F::ListSetItem, 3, false},
        {list, "get_Count", 0, F::ListCount, 1, false},
        {map, "get_Item", 1, F::DictionaryGetItem, 2, false},
        {map, "set_Item", 2, F::DictionarySetItem, 3, false},
        {map, "ContainsKey", 1, F::DictionaryContainsKey, 2, false},
        {map, "TryGetValue", 2, F::DictionaryTryGetValue, 2, true},
        {listEnumerator, "MoveNext", 0, F::EnumeratorMoveNext, 0, true},
        {listEnumerator, "get_Current", 0, F::EnumeratorCurrent, 0, true},
    };
    if (call.code != CodeEx::Call && call.code != CodeEx::Callvirt) return FastOp();
    // The method is held weakly; one that has expired or did not resolve gets no typed form.
    // Interpreted and static methods are turned away as well, since the table lists instance
    // members of host types.
    const std::shared_ptr<IMethod> method = call.tokenMethod.lock();
    if (!method || !method->native() || method->isStatic()) return FastOp();
    const ICLRType* declaring = method->DeclaringType();
    const NativeType* type = declaring ? declaring->TypeForSystem() : nullptr;
    if (!type || !type->genericDefinition()) return FastOp();
    // Every type argument must be exactly int32. A dictionary from int32 to int64 is refused at
    // its second argument, and an enum is refused before its number type is even asked for.
    for (const NativeType* argument : type->genericArguments())
        if (argument->isEnum() || argument->numberType() != NumberType::INT32) return FastOp();
    const std::string name = method->Name();
    for (const Member& member : members) {
        if (member.onLocal != (local >= 0) || name != member.name ||
            method->ParamList().Count() != member.params ||
            type->genericDefinition()->fullName() != member.type)
            continue;
        FastOp fast = formed(member.form, member.pops, local);
        // The instantiated type travels as a raw pointer in i64, so it has to outlive the body.
        fast.i64 = static_cast<int64_t>(reinterpret_cast<intptr_t>(type));
        return fast;
    }
    return FastOp();
}

// The field of an interpreted type's instances (or, for ldsfld or stsfld, of the type) that
// the instruction reads or writes in place as a number; null for any other.
const Field_Common_Kestrum* numberField(const CodeBody::OpCode& op, bool isStatic = false) {
    // The exact class is compared, not just the base, because the cast below relies on it; a field
    // of a class derived from Field_Common_Kestrum gets no typed form either.
    const IField* field = op.tokenField.get();
    if (!field || typeid(*field) != typeid(Field_Common_Kestrum) || field->isStatic() != isStatic)
        return nullptr;
    const auto& own = static_cast<const Field_Common_Kestrum&>(*field);
    return own.numberType() == NumberType::IsNotNumber ? nullptr : &own;
}

// The field's NumberType in the low byte of index, its stack kind in the next.
FastOp fieldForm(FastForm form, uint8_t pops, const Field_Common_Kestrum& field) {
    // Both values share index, so each reader must mask: a number type of 5 with a stack kind of 1
    // would give 5 | 1 << 8 = 261, and 261 & 0xff is 5 again. The fusing of static increments
    // reads the type in this way.
    const NumberType type = field.numberType();
    FastOp fast =
        formed(form, pops,
               static_cast<int32_t>(type) | static_cast<int32_t>(VBox::stackKindOf(type)) << 8);
    fast.i64 = reinterpret_cast<int64_t>(&field);
    return fast;
}

// Declared ahead because this function and addressUsedByField call each other.
FastOp fastOpOf(const CodeBody::OpCode& op, const CodeBody::OpCode* next,
                const CodeBody::OpCode* third);

// A local's address has a typed form where a field of the local is read or written next;
// anything else taking it (a call on the local, initobj) keeps its handler's pairing.
bool addressUsedByField(const CodeBody::OpCode* next, const CodeBody::OpCode* third) {
    if (!next) return false;
    if (next->code == CodeEx::Ldfld) return numberField(*next);
    // The compound assignment of a field: the address is duplicated, one copy reads the field and
    // the other is left for the store.
    if (next->code == CodeEx::Dup)
        return third && third->code == CodeEx::Ldfld && numberField(*third);
    // What follows may push the value of a later store, so a typed form that takes nothing from
    // the stack is accepted; the store itself is not looked for. Passing null neighbours ends the
    // mutual recursion after one level, as an ldloca without a successor gets no form.
    const FastOp value = fastOpOf(*next, nullptr, nullptr);
    return value.form != FastForm::None && value.pops == 0;
}

// The typed form of an instruction. A load that an untyped ldfld follows keeps its handler's
// pairing.
FastOp fastOpOf(const CodeBody::OpCode& op, const CodeBody::OpCode* next,
                const CodeBody::OpCode* third) {
    using C = CodeEx;
    using F = FastForm;
    const CodeEx code = op.code;
    const bool fieldFollows = next && next->code == C::Ldfld && !numberField(*next);
    // InitToken fills tokenI32 for the short loads with a built-in number too, so one form serves
    // all of them. It does not do so for ldarg.0 to ldarg.3 or stloc.0 to stloc.3, whose number is
    // taken from the opcode below.
    if (between(code, C::Ldloc_0, C::Ldloc_3) || code == C::Ldloc_S || code == C::Ldloc)
        return fieldFollows ? FastOp() : formed(F::Ldloc, 0, op.tokenI32);
    if (between(code, C::Ldarg_0, C::Ldarg_3))
        return fieldFollows ? FastOp() : formed(F::Ldarg, 0, offsetIndex(code, C::Ldarg_0));
    // The operand here is a parameter's index, which leaves out the instance, while the number in
    // ldarg.0 to ldarg.3 counts it. Hence a separate form, whose index is shifted by one for
    // instance methods when it is read.
    if (code == C::Ldarg_S || code == C::Ldarg)
        return fieldFollows ? FastOp() : formed(F::LdargParam, 0, op.tokenI32);
    if (between(code, C::Stloc_0, C::Stloc_3))
        return formed(F::Stloc, 1, offsetIndex(code, C::Stloc_0));
    if (code == C::Stloc_S || code == C::Stloc) return formed(F::Stloc, 1, op.tokenI32);
    if (between(code, C::Ldc_I4_M1, C::Ldc_I4)) return formed(F::LdcI4, 0, op.tokenI32);
    if (code == C::Ldc_I8 || code == C::Ldc_R4 || code == C::Ldc_R8) {
        FastOp fast = formed(code == C::Ldc_I8   ? F::LdcI8
                             : code == C::Ldc_R4 ? F::LdcR4
                                                 : F::LdcR8,
                             0);
        // The two real constants share r64, a float being widened to double; the form still tells
        // which of them it was.
        if (code == C::Ldc_I8)
            fast.i64 = op.tokenI64;
        else
            fast.r64 = code == C::Ldc_R4 ? op.tokenR32 : op.tokenR64;
        return fast;
    }
    if (between(code, C::Br_S, C::Blt_Un_S) || between(code, C::Br, C::Blt_Un)) {
        // Short and long branches are listed in the same order, so the distance from the first of
        // their own group picks the form for both. Blt_S and Blt are each 7 after their first,
        // which gives F::Blt and two popped operands.
        const CodeEx shortFirst = between(code, C::Br_S, C::Blt_Un_S) ? C::Br_S : C::Br;
        const int32_t which = offsetIndex(code, shortFirst);
        // Br, Brfalse, Brtrue, then the two-operand branches in the order of the enumeration.
        static constexpr F branches[] = {F::Br,    F::Brfalse, F::Brtrue, F::Beq,   F::Bge,
                                         F::Bgt,   F::Ble,     F::Blt,    F::BneUn, F::BgeUn,
                                         F::BgtUn, F::BleUn,   F::BltUn};
        const uint8_t pops = which == 0 ? 0 : which <= 2 ? 1 : 2;
        // The target is an instruction's position, already translated from its byte offset by
        // InitToken.
        return formed(branches[which], pops, op.tokenAddr_Index);
    }
    if (code == C::Call || code == C::Callvirt) {
        // Library members are tried first, since such a call could pass the plain test below as
        // well and would then lose its typed form.
        const FastOp member = libraryFormOf(op);
        if (member.form != F::None) return member;
        // Calls of another shape, or of one with a constructor name, stay with their handler. The
        // index of the Call form is left at 0 here, and Init puts the call site's number there,
        // because this function does not know the instruction's position.
        const bool plain =
            op.callShape.kind == StackFrame::CallKind::Plain && !op.callShape.ctorName;
        return plain ? formed(F::Call, 1) : FastOp();
    }
    // The form found here stands for the ldloca and the call after it together, which is why code
    // that walks over it has to advance by two.
    if ((code == C::Ldloca || code == C::Ldloca_S) && next && op.tokenI32 >= 0) {
        // An enumerator's or an out parameter's local; else a structure's fields may follow.
        const FastOp member = libraryFormOf(*next, op.tokenI32);
        if (member.form != F::None) return member;
    }
    switch (code) {
        case C::Ret:
            return formed(F::Ret, 1);
        case C::Nop:
            return formed(F::Nop, 0);
        case C::Dup:
            return formed(F::Dup, 1);
        case C::Pop:
            return formed(F::Pop, 1);
        case C::Add:
            return formed(F::Add, 2);
        case C::Sub:
            return formed(F::Sub, 2);
        case C::Mul:
            return formed(F::Mul, 2);
        case C::And:
            return formed(F::And, 2);
        case C::Or:
            return formed(F::Or, 2);
        case C::Xor:
            return formed(F::Xor, 2);
        case C::Shl:
            return formed(F::Shl, 2);
        case C::Shr:
            return formed(F::Shr, 2);
        case C::Shr_Un:
            return formed(F::ShrUn, 2);
        case C::Rem:
            return formed(F::Rem, 2);
        case C::Ceq:
            return formed(F::Ceq, 2);
        case C::Cgt:
            return formed(F::Cgt, 2);
        case C::Cgt_Un:
            return formed(F::CgtUn, 2);
        case C::Clt:
            return formed(F::Clt, 2);
        case C::Clt_Un:
            return formed(F::CltUn, 2);
        case C::Conv_I1:
            return formed(F::Conv, 1, static_cast<int32_t>(NumberType::SBYTE));
        case C::Conv_I2:
            return formed(F::Conv, 1, static_cast<int32_t>(NumberType::INT16));
        case C::Conv_I4:
        // Native-size integers are treated as 32 bits wide: conv.i shares the form of conv.i4,
        // conv.u that of conv.u4, and the native-size element loads and stores below go with int32
        // too.
        case C::Conv_I:
            return formed(F::Conv, 1, static_cast<int32_t>(NumberType::INT32));
        case C::Conv_I8:
            return formed(F::Conv, 1, static_cast<int32_t>(NumberType::INT64));
        case C::Conv_R4:
            return formed(F::Conv, 1, static_cast<int32_t>(NumberType::FLOAT));
        case C::Conv_R8:
            return formed(F::Conv, 1, static_cast<int32_t>(NumberType::DOUBLE));
        case C::Conv_U1:
            return formed(F::Conv, 1, static_cast<int32_t>(NumberType::BYTE));
        case C::Conv_U2:
            return formed(F::Conv, 1, static_cast<int32_t>(NumberType::UINT16));
        case C::Conv_U4:
        case C::Conv_U:
            return formed(F::Conv, 1, static_cast<int32_t>(NumberType::UINT32));
        case C::Conv_U8:
            return formed(F::Conv, 1, static_cast<int32_t>(NumberType::UINT64));
        case C::Ldlen:
            return formed(F::Ldlen, 1);
        case C::Ldelem_I1:
            return formed(F::Ldelem, 2, static_cast<int32_t>(NumberType::SBYTE));
        case C::Ldelem_U1:
            return formed(F::Ldelem, 2, static_cast<int32_t>(NumberType::BYTE));
        case C::Ldelem_I2:
            return formed(F::Ldelem, 2, static_cast<int32_t>(NumberType::INT16));
        case C::Ldelem_U2:
            return formed(F::Ldelem, 2, static_cast<int32_t>(NumberType::UINT16));
        case C::Ldelem_I4:
        case C::Ldelem_I:
            return formed(F::Ldelem, 2, static_cast<int32_t>(NumberType::INT32));
        case C::Ldelem_U4:
            return formed(F::Ldelem, 2, static_cast<int32_t>(NumberType::UINT32));
        case C::Ldelem_I8:
            return formed(F::Ldelem, 2, static_cast<int32_t>(NumberType::INT64));
        case C::Ldelem_Ref:
            return formed(F::LdelemRef, 2);
        case C::Ldelem_R4:
            return formed(F::Ldelem, 2, static_cast<int32_t>(NumberType::FLOAT));
        case C::Ldelem_R8:
            return formed(F::Ldelem, 2, static_cast<int32_t>(NumberType::DOUBLE));
        case C::Stelem_I1:
            return formed(F::Stelem, 3, static_cast<int32_t>(NumberType::SBYTE));
        case C::Stelem_I2:
            return formed(F::Stelem, 3, static_cast<int32_t>(NumberType::INT16));
        case C::Stelem_I4:
        case C::Stelem_I:
            return formed(F::Stelem, 3, static_cast<int32_t>(NumberType::INT32));
        case C::Stelem_I8:
            return formed(F::Stelem, 3, static_cast<int32_t>(NumberType::INT64));
        case C::Stelem_R4:
            return formed(F::Stelem, 3, static_cast<int32_t>(NumberType::FLOAT));
        case C::Stelem_R8:
            return formed(F::Stelem, 3, static_cast<int32_t>(NumberType::DOUBLE));
        case C::Ldloca_S:
        case C::Ldloca:
            // The index is the local whose address is taken. Without a typed field access or value
            // push next, the instruction gets no form and its handler runs.
            return addressUsedByField(next, third) ? formed(F::Ldloca, 0, op.tokenI32) : FastOp();
        case C::Ldfld:
        case C::Stfld: {
            // A field that is not a number, is static, or did not resolve leaves the instruction
            // without a form, which also stops a typed run there.
            const Field_Common_Kestrum* field = numberField(op);
            if (!field) return FastOp();
            return code == C::Ldfld ? fieldForm(F::Ldfld, 1, *field)
                                    : fieldForm(F::Stfld, 2, *field);
        }
        case C::Ldsfld:
        case C::Stsfld: {
            const Field_Common_Kestrum* field = numberField(op, true);
            if (!field) return FastOp();
            return code == C::Ldsfld ? fieldForm(F::Ldsfld, 0, *field)
                                     : fieldForm(F::Stsfld, 1, *field);
        }
        case C::Ldelema:
            return formed(F::Ldelema, 2);
        case C::Ldobj: {
            // Only the pair of ldobj and a store to a local has a form, and it carries the store's
            // local. An ldobj followed by anything else goes to its handler.
            const FastOp store = next ? fastOpOf(*next, nullptr, nullptr) : FastOp();
            return store.form == F::Stloc ? formed(F::LdobjStloc, 1, store.index) : FastOp();
        }
        case C::Stobj:
            return formed(F::Stobj, 2);
        default:
            return FastOp();
    }
}

// This and the tests below compare positions in the FastForm enumeration, so a form inserted
// between the bounds joins the group, and reordering the enumeration changes their answers.
bool isBinary(FastForm form) {
    return form >= FastForm::Add && form <= FastForm::Rem;
}

// A binary form that an Int32Statement step runs: all but the remainder, which may fail.
bool isStep(FastForm form) {
    return isBinary(form) && form != FastForm::Rem;
}

bool isBranch(FastForm form) {
    return form >= FastForm::Beq && form <= FastForm::BltUn;
}

// Where a run that the loop starts ends: a call or a return goes on in the run only from a
// callee that the run entered.
bool stopsRun(FastForm form) {
    return form == FastForm::None || form == FastForm::Call || form == FastForm::Ret;
}

// Maps a form to the member at the same distance in another family: the form three after Beq
// becomes the one three after BeqVars. The families must therefore list their members in the same
// order.
FastForm shifted(FastForm form, FastForm from, FastForm to) {
    return static_cast<FastForm>(static_cast<int>(form) - static_cast<int>(from) +
                                 static_cast<int>(to));
}

// A load of a local or an argument as one number: a local's index, or -1 - an argument's
// position.
bool variableOf(const FastOp& op, bool isStatic, int32_t& variable) {
    switch (op.form) {
        case FastForm::Ldloc:
            variable = op.index;
            return true;
        case FastForm::Ldarg:
            // Locals are zero or more and arguments below zero, so one number tells them apart:
            // local 2 stays 2, argument 0 becomes -1 and argument 1 becomes -2.
            variable = -1 - op.index;
            return true;
        case FastForm::LdargParam:
            // The instance takes argument position 0, so parameter index 1 is position 2 in an
            // instance method, encoded as -3, and position 1 in a static one, encoded as -2.
            variable = -1 - (op.index + (isStatic ? 0 : 1));
            return true;
        default:
            return false;
    }
}

// The library forms at an ldloca, which run the call after it too.
bool runsTheCallAfter(FastForm form) {
    return form == FastForm::DictionaryTryGetValue || form == FastForm::EnumeratorMoveNext ||
           form == FastForm::EnumeratorCurrent;
}

// The steps of a statement that starts at i, computes an int32 from variables and constants
// and stores it in a local, appended to steps; the count of its instructions, or 0 where the
// instructions there are no such statement (or one the forms above run as well).
std::size_t statementOf(const std::vector<FastOp>& plain, std::size_t i, bool isStatic,
                        std::vector<FastStep>& steps) {
    using F = FastForm;
    using Op = FastStep::Op;
    // Binary forms in the order of the step operations, four to a form.
    auto binaryStep = [](F form, int operand) {
        // Each binary form owns four consecutive steps: operand 0 takes the right side from the
        // stack, 1 from a variable, 2 from a constant, and 3 is the stack form that also stores
        // its result. The form right after Add with a constant operand is thus 4 * 1 + 2 = 6 steps
        // past AddTop.
        return static_cast<Op>(static_cast<int>(Op::AddTop) +
                               4 * (static_cast<int>(form) - static_cast<int>(F::Add)) + operand);
    };
    // Steps are gathered here first and reach the shared list only on success, so a failed attempt
    // leaves no remains there. For a = b + c + 1 the six instructions become four steps: push b,
    // add variable c, add constant 1, store a.
    std::vector<FastStep> found;
    int depth = 0;
    for (std::size_t j = i; j < plain.size(); ++j) {
        const FastOp& op = plain[j];
        int32_t variable;
        const bool isVariable = variableOf(op, isStatic, variable);
        if (isVariable || op.form == F::LdcI4) {
            const int32_t value = isVariable ? variable : op.index;
            // A load that a binary operation takes at once is that operation's operand.
            if (depth >= 1 && j + 1 < plain.size() && isStep(plain[j + 1].form)) {
                // The operator is used up together with its operand, hence the extra advance. The
                // depth stays the same, because the value below is replaced by the result.
                found.push_back({binaryStep(plain[j + 1].form, isVariable ? 1 : 2), value});
                ++j;
            } else {
                // A statement that would need more pending values than fastStatementDepth is given
                // up rather than split.
                if (++depth > fastStatementDepth) return 0;
                found.push_back({isVariable ? Op::PushVar : Op::PushConst, value});
            }
        } else if (isStep(op.form) && depth >= 2) {
            // Two values go and one result comes back, so one pending value fewer remains.
            --depth;
            found.push_back({binaryStep(op.form, 0), 0});
        } else if (op.form == F::Stloc && depth == 1 && op.index >= 0) {
            // A distance divisible by 4 means the last step took both operands from the stack;
            // adding 3 turns it into the variant that also stores. Steps with a variable or
            // constant operand already use their value field, so those need a Store step of their
            // own.
            const int top = static_cast<int>(found.back().op) - static_cast<int>(Op::AddTop);
            if (top >= 0 && top % 4 == 0)
                found.back() = {static_cast<Op>(static_cast<int>(found.back().op) + 3), op.index};
            else
                found.push_back({Op::Store, op.index});
            // Shorter ones run as well in the forms above.
            const std::size_t count = j + 1 - i;
            if (count < 5) return 0;
            steps.insert(steps.end(), found.begin(), found.end());
            return count;
        } else {
            // A branch, a call, a remainder or a store with more than one value pending ends the
            // attempt; what has been gathered is dropped.
            return 0;
        }
    }
    return 0;
}

// Gives a few common sequences one form at the position of their first instruction; the
// instructions after it keep theirs, so a branch into the sequence still runs.
void fuse(std::vector<FastOp>& ops, bool isStatic, std::vector<FastStep>& steps) {
    using F = FastForm;
    // Reads the forms as they are now, and gives None past the end, so patterns need no bounds
    // checks of their own. In the first loop only entries up to i have been rewritten, so those
    // ahead are still unfused.
    auto at = [&](std::size_t i) { return i < ops.size() ? ops[i].form : F::None; };
    // The forms before fusing, for tests that must see a later instruction as it was even after it
    // became the start of a sequence itself.
    const std::vector<FastOp> plain = ops;
    // The position of the ret where the stloc at i returns through its local (ldloc; ret just
    // after it or where a br after it goes), else 0.
    auto returnAfter = [&](std::size_t i) -> std::size_t {
        auto form = [&](std::size_t j) { return j < plain.size() ? plain[j].form : F::None; };
        const std::size_t load =
            form(i + 1) == F::Br ? static_cast<std::size_t>(plain[i + 1].index) : i + 1;
        // The local is compared only once the load is known to exist. The ret comes at least one
        // position after a load, so its position is never 0 and 0 can mean that there is none.
        return form(i) == F::Stloc && form(load) == F::Ldloc &&
                       plain[load].index == plain[i].index && form(load + 1) == F::Ret
                   ? load + 1
                   : 0;
    };
    for (std::size_t i = 0; i < ops.size(); ++i) {
        FastOp& op = ops[i];
        int32_t first, second;
        // The tests run from the most specific sequence to the least, and the first match wins. An
        // increment of a local would also fit the test for a variable and a constant under a
        // binary operation, so it has to come first.
        if (op.form == F::Ldloc && at(i + 1) == F::LdcI4 && at(i + 2) == F::Add &&
            at(i + 3) == F::Stloc && ops[i + 3].index == op.index) {
            op.form = F::IncLocal;
            op.i64 = ops[i + 1].index;
        } else if (op.form == F::Ldsfld && at(i + 1) == F::LdcI4 && at(i + 2) == F::Add &&
                   at(i + 3) == F::Stsfld && ops[i + 3].i64 == op.i64 &&
                   (op.index & 0xff) == static_cast<int32_t>(NumberType::INT32)) {
            // The sequence is known to use one field because both i64 values hold the same field
            // pointer. That pointer stays in i64, so the added constant is not copied and is found
            // only in the ldc.i4 after this entry.
            op.form = F::IncStatic;
        } else if (std::size_t start = steps.size(),
                   count =
                       variableOf(op, isStatic, first) ? statementOf(plain, i, isStatic, steps) : 0;
                   count > 0) {
            op.form = F::Int32Statement;
            op.index = first;
            // The low half is the index of the first step and the high half the number of
            // instructions covered: steps from 10 on for 6 instructions give 6 << 32 | 10. The
            // start was taken before statementOf appended, so it names the first new step.
            op.i64 = static_cast<int64_t>(static_cast<uint64_t>(start) |
                                          static_cast<uint64_t>(count) << 32);
        } else if (variableOf(op, isStatic, first) && at(i + 1) == F::Ldlen &&
                   at(i + 2) == F::Conv &&
                   ops[i + 2].index == static_cast<int32_t>(NumberType::INT32)) {
            // The array's length as an int32: ldlen and its conversion run with the load of the
            // array variable.
            op.form = F::LdlenVar;
            op.index = first;
        } else if (variableOf(op, isStatic, first) && i + 2 < ops.size() &&
                   variableOf(ops[i + 1], isStatic, second) &&
                   (isBranch(at(i + 2)) || at(i + 2) == F::Ldelem)) {
            op.form =
                at(i + 2) == F::Ldelem ? F::LdelemVars : shifted(at(i + 2), F::Beq, F::BeqVars);
            op.index = first;
            // The low half holds the second variable, the high half the branch target or the
            // element's number type. The cast through uint32_t keeps a negative code out of the
            // high half: argument 0 is -1, stored as 0xFFFFFFFF, and with target 12 the whole is
            // 0x0000000CFFFFFFFF.
            op.i64 = static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(second)) |
                                          static_cast<uint64_t>(ops[i + 2].index) << 32);
            // An element widened to long at once, as a sum of ints into a long takes it.
            if (op.form == F::LdelemVars && at(i + 3) == F::Conv &&
                ops[i + 3].index == static_cast<int32_t>(NumberType::INT64))
                op.i64 |= int64_t(1) << 40;
        } else if (variableOf(op, isStatic, first) && at(i + 1) == F::LdcI4 &&
                   isBinary(at(i + 2))) {
            // The constant gets all of i64 here, sign included, as a binary operation has no
            // target to keep beside it.
            op.form = shifted(at(i + 2), F::Add, F::AddVarK);
            op.index = first;
            op.i64 = ops[i + 1].index;
        } else if (variableOf(op, isStatic, first) && at(i + 1) == F::LdcI4 &&
                   isBranch(at(i + 2))) {
            op.form = shifted(at(i + 2), F::Beq, F::BeqVarK);
            op.index = first;
            // Packed like the two-variable branches, with the constant in the low half and the
            // target in the high half; a reader has to cut the low half to int32 to get a negative
            // constant back.
            op.i64 = static_cast<int64_t>(
                static_cast<uint64_t>(static_cast<uint32_t>(ops[i + 1].index)) |
                static_cast<uint64_t>(ops[i + 2].index) << 32);
        } else if (op.form == F::LdcI4 && isBinary(at(i + 1))) {
            // The left operand comes from the stack. The constant needs no copying, as index
            // already holds it from the ldc.i4 form.
            op.form = shifted(at(i + 1), F::Add, F::AddK);
        } else if (isBinary(op.form) && at(i + 1) == F::Stloc && returnAfter(i + 1) == 0) {
            // (A store that returns runs with the return instead.)
            op.form = shifted(op.form, F::Add, F::AddStore);
            // The operands still come from the stack; index, which a binary form does not
            // otherwise use, names the local that takes the result.
            op.index = ops[i + 1].index;
        }
    }
    // A branch to the body's return through a local, as one.
    for (FastOp& op : ops)
        if (op.form == F::Br && at(op.index) == F::Ldloc && at(op.index + 1) == F::Ret)
            op.form = F::BrLdlocRet;
    // A store to that local just before, as one with them.
    for (std::size_t i = 0; i < ops.size(); ++i) {
        if (const std::size_t ret = returnAfter(i); ret > 0) {
            // No sequence above starts at a stloc, so this replaces no fused form. The index still
            // names the local, and i64 gets the position of the ret.
            ops[i].form = F::StlocRet;
            ops[i].i64 = static_cast<int64_t>(ret);
        }
    }
    // The step and test of a counting loop, as one.
    for (std::size_t i = 0; i + 4 < ops.size(); ++i)
        if (ops[i].form == F::IncLocal && ops[i + 4].form == F::BltVars)
            ops[i].form = F::IncLocalBlt;
    // Then loads that the forms above left alone, read in their own forms.
    for (std::size_t i = 0; i + 1 < ops.size(); ++i) {
        FastOp& op = ops[i];
        int32_t first, second;
        // The next load is read from the copy because it may have become a fused form by now: in i
        // < a.Length, the load of a starts a length sequence.
        if (!variableOf(op, isStatic, first) || !variableOf(plain[i + 1], isStatic, second))
            continue;
        const auto pair = static_cast<uint64_t>(static_cast<uint32_t>(second));
        if (i + 4 < ops.size() && plain[i + 2].form == F::Ldlen && plain[i + 3].form == F::Conv &&
            plain[i + 3].index == static_cast<int32_t>(NumberType::INT32) &&
            plain[i + 4].form == F::Blt) {
            // The counter goes to index, the array to the low half of i64 and the branch target to
            // the high half, so all five instructions of the loop test run from this entry.
            op.form = F::BltLength;
            op.i64 = static_cast<int64_t>(pair | static_cast<uint64_t>(plain[i + 4].index) << 32);
        } else if (variableOf(ops[i + 1], isStatic, second)) {
            // A pair is formed only while the second load is still a plain one; otherwise the pair
            // would take it away from the longer sequence that starts there.
            op.form = F::VarPair;
            op.i64 = static_cast<int64_t>(pair);
        } else {
            continue;
        }
        op.index = first;
    }
    // Then the element and field sequences of structures.
    for (std::size_t i = 0; i < ops.size(); ++i) {
        FastOp& op = ops[i];
        if (op.form == F::VarPair && at(i + 2) == F::Ldelema) {
            // The pair is an array and an element index. If the address is only used to copy the
            // element to a local, or a local to the element, the whole copy gets one form; in
            // other cases the form stops at the address.
            op.form = at(i + 3) == F::LdobjStloc                       ? F::ElemToLocal
                      : at(i + 3) == F::Ldloc && at(i + 4) == F::Stobj ? F::ElemFromLocal
                                                                       : F::ElemAddr;
        } else if (op.form == F::Ldloca && at(i + 1) == F::Ldfld) {
            op.form = F::LdlocaFld;
        } else if (op.form == F::Ldloca && at(i + 1) == F::Dup && at(i + 2) == F::Ldfld) {
            op.form = F::LdlocaDupFld;
        }
    }
    // Two or fewer instructions with a typed form, then one without and no branch between.
    for (std::size_t i = 0; i < ops.size(); ++i) {
        // Walks over the unfused forms from i, with a library form at an ldloca counting as two. A
        // load, a constant and a call end at j = i + 2 and are brief; with a third typed
        // instruction before the call j reaches i + 3 and they are not. An instruction that itself
        // stops a run is brief at once.
        std::size_t j = i;
        while (j < ops.size() && j < i + 3 && !stopsRun(plain[j].form) && plain[j].form != F::Br &&
               plain[j].form != F::Brtrue && plain[j].form != F::Brfalse &&
               !isBranch(plain[j].form))
            j += runsTheCallAfter(plain[j].form) ? 2 : 1;
        ops[i].brief = j < i + 3 && j < ops.size() && stopsRun(plain[j].form);
    }
}

// The variables that the forms read as Int32 numbers, as counts of locals and arguments.
void int32RangeOf(const std::vector<FastOp>& ops, const std::vector<FastStep>& steps,
                  int32_t& locals, int32_t& args) {
    using F = FastForm;
    // Undoes the encoding of variableOf and keeps the highest count: local 2 asks for 3 locals,
    // and code -3, argument 2, asks for 3 arguments.
    auto note = [&](int32_t v) {
        if (v >= 0)
            locals = std::max(locals, v + 1);
        else
            args = std::max(args, -v);
    };
    // Cutting to 32 bits drops the target or type in the high half and brings back the sign of an
    // argument's code.
    const auto low = [](const FastOp& op) { return static_cast<int32_t>(op.i64); };
    for (const FastOp& op : ops) {
        if ((op.form >= F::AddVarK && op.form <= F::RemVarK) ||
            (op.form >= F::BeqVarK && op.form <= F::BltUnVarK)) {
            note(op.index);
        } else if (op.form >= F::BeqVars && op.form <= F::BltUnVars) {
            note(op.index);
            note(low(op));
        } else if (op.form == F::LdelemVars) {
            // Only the element index is a number. The variable in index holds the array and must
            // not be counted, or the range would demand an int32 where there is a reference.
            note(low(op));
        } else if (op.form == F::BltLength || op.form == F::IncLocal || op.form == F::IncLocalBlt) {
            // For a length test this is the counter; the array in the low half of i64 is left out
            // for the same reason.
            note(op.index);
        }
    }
    // Of each binary operation's four steps, the second names a variable and the fourth a local.
    for (const FastStep& step : steps) {
        // Of the four operand kinds, 1 is a variable and 3 a stored local, the odd ones; kind 0
        // has no value to note and kind 2 carries a constant, which must not be mistaken for a
        // variable.
        const int binary = static_cast<int>(step.op) - static_cast<int>(FastStep::Op::AddTop);
        if (step.op == FastStep::Op::Store || step.op == FastStep::Op::PushVar ||
            (binary >= 0 && binary % 2 == 1))
            note(step.value);
    }
}

}  // namespace

// Only the address of the method is kept, so the definition must outlive the body. A body that
// cannot be decoded makes the constructor throw.
CodeBody::CodeBody(IKestrum_Environment& env, const IlMethodDef& method) : method(&method) {
    Init(env);
}

// The method must have a body, as its result is dereferenced at once.
const IlMethodBody& CodeBody::bodyNative() const {
    return *method->body();
}

// Translates a byte offset into an index of opCodes. The two differ because instructions vary in
// length; an offset at which no instruction starts throws KeyNotFound.
int32_t CodeBody::positionOf(uint32_t offset) const {
    auto it = addr.find(static_cast<int32_t>(offset));
    if (it == addr.end())
        throw HostException(HostErrorKind::KeyNotFound,
                            "The given key was not present in the dictionary.");
    return it->second;
}

void CodeBody::Init(IKestrum_Environment& env) {
    // The flag is set at the very end, so after a finished run another call returns here instead
    // of appending every record a second time.
    if (bInited) return;
    const IlMethodBody& body = bodyNative();
    if (body.hasVariables())
        typelistForLoc =
            std::make_unique<MethodParamList>(MethodParamList::fromLocals(env, body.variables()));
    if (typelistForLoc)
        for (const ICLRType* type : *typelistForLoc) {
            // Each local gets one entry, even when its type did not resolve or has no box, so that
            // indices into localZeros match the local numbers. Such entries are marked
            // IsNotNumber.
            const NativeType* native = type ? type->TypeForSystem() : nullptr;
            NumberType code = native ? ValueOnStack::GetTypeCode(*native) : NumberType::IsNotNumber;
            if (!ValueOnStack::HasBox(code)) code = NumberType::IsNotNumber;
            localZeros.emplace_back(VBox::stackKindOf(code), code);
        }
    const auto& instructions = body.instructions();
    for (std::size_t i = 0; i < instructions.size(); ++i) {
        const IlInstruction& instruction = instructions[i];
        OpCode op;
        op.code = instruction.code();
        op.addr = static_cast<int32_t>(instruction.offset());
        // Instructions without a point keep the default debugline. For each document the line of
        // the first point met stays, since try_emplace does not overwrite.
        if (const IlSequencePoint* point = instruction.sequencePoint()) {
            if (point->document())
                debugDoc.try_emplace(point->document()->url(), point->startLine());
            op.debugline = point->startLine();
        }
        addr[op.addr] = static_cast<int32_t>(i);
        if (op.code == CodeEx::Call || op.code == CodeEx::Callvirt || op.code == CodeEx::Newobj) {
            // The first call sizes the table to the whole body, with -1 for instructions that are
            // not calls; later resizes change nothing. A body without calls leaves it empty.
            siteOf_.resize(instructions.size(), -1);
            siteOf_[i] = static_cast<int32_t>(callSites_.size());
            callSites_.emplace_back();
        }
        opCodes.push_back(std::move(op));
    }
    // Every record exists before operands are decoded, so forward branches resolve.
    ThreadContext* context = ThreadContext::activeContext();
    for (std::size_t i = 0; i < instructions.size(); ++i)
        opCodes[i].InitToken(context, *this, instructions[i].operand());
    // Needs the decoded local numbers and local types, so it runs after InitToken, and before any
    // typed form is made.
    refuseNumbersInStructures();
    fastOps.reserve(opCodes.size() + 1);
    for (std::size_t i = 0; i < opCodes.size(); ++i)
        fastOps.push_back(fastOpOf(opCodes[i], i + 1 < opCodes.size() ? &opCodes[i + 1] : nullptr,
                                   i + 2 < opCodes.size() ? &opCodes[i + 2] : nullptr));
    // This comes before fusing; a Call form always stems from a call or callvirt, so its entry in
    // siteOf_ is filled.
    for (std::size_t i = 0; i < fastOps.size(); ++i)
        if (fastOps[i].form == FastForm::Call) fastOps[i].index = siteOf_[i];
    // The ranges are read from the fused forms and their steps, so they can only be worked out
    // afterwards.
    fuse(fastOps, method->isStatic(), fastSteps);
    int32RangeOf(fastOps, fastSteps, int32Locals, int32Args);
    // Past the last instruction the typed path stops, and the loop reports the position.
    fastOps.emplace_back();
    bInited = true;
}

// A damaged body may store a number into a structure local, which no compiler writes and the
// handlers cannot give a meaning; such a body is refused before it runs.
void CodeBody::refuseNumbersInStructures() const {
    using C = CodeEx;
    auto isStructure = [this](int32_t local) {
        // Instructions that are no store arrive as -1 and end here, as do numbers beyond the
        // declared locals.
        if (!typelistForLoc || local < 0 || static_cast<std::size_t>(local) >= localZeros.size())
            return false;
        ICLRType* type = (*typelistForLoc)[static_cast<std::size_t>(local)];
        // Interpreted types answer for themselves. A native type must also have no number code,
        // since int32 is a value type too but may take a number.
        if (auto* sharp = dynamic_cast<ICLRType_Sharp*>(type))
            return sharp->IsValueType() && !sharp->IsEnum();
        const NativeType* native = type ? type->TypeForSystem() : nullptr;
        return native && native->isValueType() && !native->isEnum() &&
               ValueOnStack::GetTypeCode(*native) == NumberType::IsNotNumber;
    };
    auto pushesNumber = [this](const OpCode& op) {
        // Recognises a number only where it is plain from one instruction: a constant, or a load
        // of a local with a number type. Results of arithmetic, calls or field loads are not
        // looked into.
        if (between(op.code, C::Ldc_I4_M1, C::Ldc_R8)) return true;
        bool load = between(op.code, C::Ldloc_0, C::Ldloc_3) || op.code == C::Ldloc_S ||
                    op.code == C::Ldloc;
        return load && op.tokenI32 >= 0 &&
               static_cast<std::size_t>(op.tokenI32) < localZeros.size() &&
               localZeros[static_cast<std::size_t>(op.tokenI32)].type != NumberType::IsNotNumber;
    };
    // Starts at 1 because each store is judged together with the instruction just before it.
    for (std::size_t i = 1; i < opCodes.size(); ++i) {
        const OpCode& op = opCodes[i];
        int32_t local = between(op.code, C::Stloc_0, C::Stloc_3) ? offsetIndex(op.code, C::Stloc_0)
                        : op.code == C::Stloc_S || op.code == C::Stloc ? op.tokenI32
                                                                       : -1;
        if (!isStructure(local) || !pushesNumber(opCodes[i - 1])) continue;
        throw HostException(HostErrorKind::InvalidProgram,
                            "Invalid IL code in " + method->fullText() + ": " + op.ToString() +
                                " stores a number into local " + std::to_string(local) + " of " +
                                (*typelistForLoc)[static_cast<std::size_t>(local)]->FullName());
    }
}

void CodeBody::OpCode::InitToken(ThreadContext* context, const CodeBody& body,
                                 const IlInstruction::Operand& operand) {
    using C = CodeEx;
    // Branches and leaves name their target instruction, which becomes a position through the
    // address map; the map has to be complete by now, as the target may lie ahead.
    if (between(code, C::Br_S, C::Blt_Un_S) || between(code, C::Br, C::Blt_Un) ||
        code == C::Leave || code == C::Leave_S) {
        tokenAddr_Index = body.positionOf(operandOf<const IlInstruction*>(operand)->offset());
        return;
    }
    switch (code) {
        case C::Switch:
            for (const IlInstruction* target : operandOf<IlInstruction::Targets>(operand))
                tokenAddr_Switch.push_back(body.positionOf(target->offset()));
            return;
        case C::Call:
        case C::Callvirt:
        case C::Newobj:
        case C::Ldftn:
        case C::Ldvirtftn:
            tokenMethodRef = operandOf<const IlMethodRef*>(operand);
            callShape = StackFrame::shapeOf(tokenMethodRef->declaringType()
                                                ? tokenMethodRef->declaringType()->fullName()
                                                : std::string(),
                                            tokenMethodRef->name());
            // Kept as a weak reference beside the method's metadata reference, so that
            // OpCode::method can look it up again when this one is gone or was not found.
            tokenMethod = ThreadContext::current(context).GetMethod(tokenMethodRef);
            return;
        case C::Castclass:
        case C::Isinst:
        case C::Box:
        case C::Newarr:
        case C::Initobj:
        case C::Constrained:
        case C::Unbox:
        case C::Unbox_Any:
            tokenType =
                ThreadContext::current(context).GetType(operandOf<const IlTypeRef*>(operand));
            // Kept to name the type when it did not resolve.
            tokenUnknown = operand;
            return;
        case C::Ldfld:
        case C::Ldflda:
        case C::Stfld:
        case C::Ldsfld:
        case C::Ldsflda:
        case C::Stsfld:
            tokenField =
                ThreadContext::current(context).GetField(operandOf<const IlFieldRef*>(operand));
            return;
        case C::Ldstr:
            tokenStr = ThreadContext::current(context).environment().literals().intern(
                *operandOf<const std::string*>(operand));
            return;
        case C::Ldc_I4_S:
            // The one-byte operand is signed and widens with its sign: -2 stays -2 and does not
            // become 254.
            tokenI32 = operandOf<int8_t>(operand);
            return;
        case C::Ldc_I4:
            tokenI32 = operandOf<int32_t>(operand);
            return;
        case C::Ldc_I8:
            tokenI64 = operandOf<int64_t>(operand);
            return;
        case C::Ldc_R4:
            tokenR32 = operandOf<float>(operand);
            return;
        case C::Ldc_R8:
            tokenR64 = operandOf<double>(operand);
            return;
        case C::Ldarg_S:
        case C::Ldarga_S:
        case C::Starg_S:
        case C::Ldarg:
        case C::Ldarga:
        case C::Starg:
            // A parameter's index, not an argument position: the instance is not counted, which
            // later readers have to add.
            tokenI32 = operandOf<const IlParameter*>(operand)->index();
            return;
        case C::Ldloc_S:
        case C::Ldloca_S:
        case C::Stloc_S:
        case C::Ldloc:
        case C::Ldloca:
        case C::Stloc:
            tokenI32 = operandOf<const IlLocal*>(operand)->index();
            return;
        case C::Volatile:
            return;
        default:
            break;
    }
    if (between(code, C::Ldc_I4_M1, C::Ldc_I4_8)) {
        // Ldc_I4_M1 stands just before Ldc_I4_0 in the enumeration, so the distance is -1 for it
        // and 5 for Ldc_I4_5.
        tokenI32 = offsetIndex(code, C::Ldc_I4_0);
    } else if (between(code, C::Ldloc_0, C::Ldloc_3)) {
        tokenI32 = offsetIndex(code, C::Ldloc_0);
    } else if (!between(code, C::Ldind_I1, C::Ldind_Ref)) {
        // The raw operand is kept for the opcodes that nothing above decodes. The indirect loads
        // are left out and keep an empty record.
        tokenUnknown = operand;
    }
}

std::string CodeBody::OpCode::ToString() const {
    // Even an eight-digit address fits: 3 characters of prefix, 8 digits, a space and the
    // terminator make 13 of 16. Address 26 gives IL_001A.
    char label[16];
    std::snprintf(label, sizeof label, "IL_%04X ", static_cast<unsigned>(addr));
    return label + std::string(IlOpCodes::name(code));
}

std::shared_ptr<IMethod> CodeBody::OpCode::method(ThreadContext& context) const {
    // The usual case is that the method is still alive. A fresh lookup is not stored, as this
    // function is const, so it is repeated on each call. Null comes back only for an instruction
    // that names no method.
    if (auto held = tokenMethod.lock()) return held;
    std::shared_ptr<IMethod> found = tokenMethodRef ? context.GetMethod(tokenMethodRef) : nullptr;
    // The failure names what the instruction calls, which nothing else can tell later.
    if (!found && tokenMethodRef)
        throw HostException(HostErrorKind::MissingMember,
                            "Method not found: " + tokenMethodRef->fullText());
    return found;
}
