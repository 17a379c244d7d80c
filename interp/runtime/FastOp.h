#pragma once

#include <cstdint>

// The typed forms that FastRun executes without the evaluation stack's entries or boxes. Ldarg
// takes an argument by its position in the frame's list, LdargParam by its parameter index (an
// instance method's receiver comes first); Conv, Ldelem and Stelem hold their NumberType. Call
// is a call or callvirt of a method that the loop would call as it is (index its site,
// CodeBody::site), Ret a ret. A br to
// ldloc a; ret: BrLdlocRet, which runs all three (a return through one local, as a body built
// for debugging ends). A stloc a before that, or before ldloc a; ret: StlocRet, which runs them
// all, i64 the position of the ret.
// Rem last: it may fail, so no Int32Statement step runs it.
#define FAST_BINARY_FORMS(X) X(Add) X(Sub) X(Mul) X(And) X(Or) X(Xor) X(Shl) X(Shr) X(ShrUn) X(Rem)
#define FAST_BRANCH_FORMS(X) \
    X(Beq) X(BneUn) X(Bge) X(Bgt) X(Ble) X(Blt) X(BgeUn) X(BgtUn) X(BleUn) X(BltUn)
// Forms that run a few instructions as one, named after the last; each holds the first one's
// operand in index, so that it runs as that one when its operands are not what it takes.
// ldc.i4 k; op: K. op; stloc a: Store. Two loads of locals or arguments, then a branch: Vars
// (index and the low half of i64 name them, a local as its index, an argument p as -1 - p;
// the high half is the target). ldloc a; ldc.i4 k; add; stloc a: IncLocal, k in i64. A load of
// an array, ldlen, conv.i4: LdlenVar. Loads of an array and an index, then ldelem: LdelemVars
// (named as Vars, the high half the element's NumberType in its low byte, and bit 8 set where
// conv.i8 follows, which it then runs too). A load of a local or an argument,
// ldc.i4 k, op: VarK (named as Vars, k in i64; where op is a branch, k in the low half and the
// target in the high one). Two loads of variables that start no other
// form: VarPair (named as Vars). A load of an index, then of an array, ldlen, conv.i4, blt:
// BltLength (named as Vars, the index first).
// Members of the host list, dictionary and list enumerator over int32 that the typed path runs
// on its slots; i64 holds the instantiated type, which the receiver's own must be, or anything
// else runs the call. Those of an enumerator or with an out parameter stand at the ldloca before
// the call and run both, index naming the local.
// clang-format off
#define FAST_LIBRARY_FORMS(X)                                                                 \
    X(ListAdd) X(ListGetItem) X(ListSetItem) X(ListCount) X(DictionaryGetItem)                \
    X(DictionarySetItem) X(DictionaryContainsKey) X(DictionaryTryGetValue)                    \
    X(EnumeratorMoveNext) X(EnumeratorCurrent)
// clang-format on
// Forms on objects of interpreted types: Ldloca (the local in index), Ldfld and Stfld on a number
// field (index its NumberType, and its stack kind in the next byte; i64 the
// Field_Common_Kestrum), Ldelema of a structure element,
// ldobj then stloc: LdobjStloc (the local in index), Stobj of a structure. Joined, named as
// Vars: loads of an array and an index, then ldelema: ElemAddr; then LdobjStloc: ElemToLocal;
// then ldloc, Stobj: ElemFromLocal. Ldloca then Ldfld: LdlocaFld; Ldloca, Dup, Ldfld:
// LdlocaDupFld. Each reads the operands of the instructions it joins from their own records.
// Ldsfld and Stsfld on a number static field, held as Ldfld and Stfld hold theirs; ldsfld f;
// ldc.i4 k; add; stsfld f on an int32 field: IncStatic (named as Ldsfld, k in the ldc.i4's).
// clang-format off
#define FAST_STRUCT_FORMS(X)                                                                 \
    X(Ldloca) X(Ldfld) X(Stfld) X(Ldelema) X(LdobjStloc) X(Stobj) X(ElemAddr) X(ElemToLocal) \
    X(ElemFromLocal) X(LdlocaFld) X(LdlocaDupFld) X(Ldsfld) X(Stsfld) X(IncStatic)
// clang-format on
#define FAST_FUSED_K(name) name##K,
#define FAST_FUSED_STORE(name) name##Store,
#define FAST_FUSED_VARS(name) name##Vars,
#define FAST_FUSED_VAR_K(name) name##VarK,
// A statement that computes an int32 from int32 variables and constants and stores it in a
// local: Int32Statement, named as its first load (as Vars), i64 the start of its steps in
// CodeBody::fastSteps (low half) and the count of instructions it runs (high half). An
// IncLocal that a BltVars follows, which it then runs too: IncLocalBlt (named as IncLocal).
#define FAST_STATEMENT_FORMS(X) X(Int32Statement) X(IncLocalBlt)
// clang-format off
#define FAST_PLAIN_FORMS(X)                                                                   \
    X(None) X(Nop) X(Ldloc) X(Stloc) X(Ldarg) X(LdargParam) X(LdcI4) X(LdcI8) X(LdcR4)        \
    X(LdcR8) X(Dup) X(Pop) FAST_BINARY_FORMS(X) X(Ceq) X(Cgt) X(CgtUn) X(Clt) X(CltUn) X(Br)  \
    X(Brtrue) X(Brfalse) FAST_BRANCH_FORMS(X) X(Conv) X(Ldlen) X(Ldelem) X(Stelem)            \
    X(IncLocal) X(LdlenVar) X(LdelemVars) X(VarPair) X(BltLength) X(Call) X(Ret)             \
    X(LdelemRef) X(BrLdlocRet) X(StlocRet)
// clang-format on

enum class FastForm : uint8_t {
#define FAST_FORM_ENUM(name) name,
    FAST_PLAIN_FORMS(FAST_FORM_ENUM) FAST_BINARY_FORMS(FAST_FUSED_K)
        FAST_BINARY_FORMS(FAST_FUSED_STORE) FAST_BRANCH_FORMS(FAST_FUSED_VARS)
            FAST_BINARY_FORMS(FAST_FUSED_VAR_K) FAST_LIBRARY_FORMS(FAST_FORM_ENUM)
                FAST_STRUCT_FORMS(FAST_FORM_ENUM) FAST_STATEMENT_FORMS(FAST_FORM_ENUM)
                    FAST_BRANCH_FORMS(FAST_FUSED_VAR_K)
};
#undef FAST_FORM_ENUM

// One instruction in the dense form the typed path reads: 16 bytes beside the full record.
struct FastOp {
    FastForm form = FastForm::None;
    // The evaluation stack entries the instruction takes.
    uint8_t pops = 0;
    // A run that starts here ends after fewer instructions than entering the typed path costs:
    // the handlers run them.
    bool brief = false;
    // A slot, an argument, a branch target, a 32-bit constant or a NumberType.
    int32_t index = 0;
    union {
        int64_t i64 = 0;
        double r64;
    };
};
static_assert(sizeof(FastOp) == 16);

// One step of an Int32Statement, on a few int32 registers: a load pushes a variable (named as
// Vars) or a constant, a binary operation takes the top two, or the top and the variable or
// constant in value; the last step stores the top in local value, or takes the top two and
// stores the result there (TopStore).
// clang-format off
#define FAST_STEP_OPERANDS(X, name) X(name##Top) X(name##Var) X(name##Const) X(name##TopStore)
#define FAST_STEP_FORMS(X)                                                                   \
    X(PushVar) X(PushConst) X(Store)                                                          \
    FAST_STEP_OPERANDS(X, Add) FAST_STEP_OPERANDS(X, Sub) FAST_STEP_OPERANDS(X, Mul)          \
    FAST_STEP_OPERANDS(X, And) FAST_STEP_OPERANDS(X, Or) FAST_STEP_OPERANDS(X, Xor)           \
    FAST_STEP_OPERANDS(X, Shl) FAST_STEP_OPERANDS(X, Shr) FAST_STEP_OPERANDS(X, ShrUn)
// clang-format on

struct FastStep {
    enum class Op : uint8_t {
#define FAST_STEP_ENUM(name) name,
        FAST_STEP_FORMS(FAST_STEP_ENUM)
#undef FAST_STEP_ENUM
    };
    Op op = Op::Store;
    int32_t value = 0;
};
// The registers a statement may use at once.
constexpr int fastStatementDepth = 8;
