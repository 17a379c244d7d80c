/*
 * Executes the dense instruction records of a method body in one loop, on a flat array of typed
 * slots instead of the evaluation stack, and enters other interpreted methods from inside that
 * loop. run binds the frame's variables and then jumps from handler to handler; a handler that
 * cannot take its operands ends in form_None, where stop writes the slots back into frames for the
 * instruction's full handler. A call saves its caller in levels_ and continues either in a Light
 * record, which has no frame, or in a real frame. Light calls become frames when the run stops, so
 * positions, waiting values and receivers are written back together there. A handler refuses
 * before it has changed anything that the full handler would do again.
 */
#include "interp/runtime/FastRun.h"

#include <cmath>
#include <functional>

#include "interp/metadata/IlMethodBody.h"
#include "interp/metadata/IlOpCodes.h"
#include "interp/runtime/CodeBody.h"
#include "interp/runtime/Field_Common_Kestrum.h"
#include "interp/runtime/HostArray.h"
#include "interp/runtime/HostDictionary.h"
#include "interp/runtime/HostList.h"
#include "interp/runtime/ICLRType_Sharp.h"
#include "interp/runtime/Kestrum_Instance.h"
#include "interp/runtime/Method_Common_Kestrum.h"
#include "interp/runtime/NativeType.h"
#include "interp/runtime/NumberConversions.h"
#include "interp/runtime/RefObj.h"
#include "interp/runtime/SequenceEnumerator.h"
#include "interp/runtime/SpareBlocks.h"
#include "interp/runtime/StackFrame.h"
#include "interp/runtime/ThreadContext.h"
#include "interp/runtime/VBox.h"
#include "interp/runtime/ValueOnStack.h"

namespace {

using Slot = FastRun::Slot;
// An element slot uses ref and at together (the array's holder and the index), so those two cannot
// share storage; the numbers and the two kind bytes have to fit beside them in these 16 bytes.
static_assert(sizeof(Slot) == 16);

// The handlers' helpers belong in the loop's body: called, they would cost more than their work.
#define FAST_INLINE [[gnu::always_inline]] inline
#define FAST_INLINE_LAMBDA __attribute__((always_inline))

// The three number kinds. Tests such as kind > doubleKind and kind >= objectKind below rely on the
// order of the kinds: numbers come first, and the object, local, element and floor kinds lie above
// them.
constexpr uint8_t int32Kind = static_cast<uint8_t>(NumberOnStack::Int32);
constexpr uint8_t int64Kind = static_cast<uint8_t>(NumberOnStack::Int64);
constexpr uint8_t doubleKind = static_cast<uint8_t>(NumberOnStack::Double);

// Reads just the field that the box's stack kind names; any kind other than Int32 and Int64 is
// read as a real. The declared type travels along in slot.type, so a BOOL or CHAR stays
// distinguishable from an INT32 although they share the Int32 kind.
FAST_INLINE Slot numberSlot(const VBox& box) {
    Slot slot;
    slot.kind = static_cast<uint8_t>(box.typeStack);
    slot.type = static_cast<uint8_t>(box.type);
    if (box.typeStack == NumberOnStack::Int32)
        slot.i32 = box.v32;
    else if (box.typeStack == NumberOnStack::Int64)
        slot.i64 = box.v64;
    else
        slot.f64 = box.vDF;
    return slot;
}

// The slot's number and kinds into a box, the fields that the number does not use at 0.
FAST_INLINE void putNumber(VBox& box, const Slot& slot) {
    // Both kinds are overwritten, so a box that held another kind of number before takes the
    // slot's. The caller must want that: store() is the one to use for a variable that keeps its
    // own type.
    box.typeStack = static_cast<NumberOnStack>(slot.kind);
    box.type = static_cast<NumberType>(slot.type);
    box.v32 = slot.kind == int32Kind ? slot.i32 : 0;
    box.v64 = slot.kind == int64Kind ? slot.i64 : 0;
    box.vDF = slot.kind != int32Kind && slot.kind != int64Kind ? slot.f64 : 0;
}

// The box starts as an Int32 merely to be constructed; putNumber replaces its kinds and all three
// number fields.
FAST_INLINE VBox boxOf(const Slot& slot) {
    VBox box(NumberOnStack::Int32, NumberType::INT32);
    putNumber(box, slot);
    return box;
}

// The type defaults to INT32; comparisons pass BOOL, and the fused variable forms pass the
// variable's own type so that the result looks as if the variable had been pushed.
FAST_INLINE Slot int32Slot(int32_t v, NumberType type = NumberType::INT32) {
    Slot slot;
    slot.i32 = v;
    slot.kind = int32Kind;
    slot.type = static_cast<uint8_t>(type);
    return slot;
}

// The store of a number into a number local's box, as the handler's typed store does.
FAST_INLINE void store(VBox& held, const Slot& value) {
    // The first two tests compare stack kinds, since one field then fits whatever the declared
    // width. The real test asks for the declared type DOUBLE instead: a FLOAT variable has to
    // reach the rounding at the end.
    if (value.kind == int32Kind && held.typeStack == NumberOnStack::Int32) {
        held.v32 = value.i32;
        return;
    }
    if (value.kind == int64Kind && held.typeStack == NumberOnStack::Int64) {
        held.v64 = value.i64;
        return;
    }
    if (value.kind == doubleKind && held.type == NumberType::DOUBLE) {
        held.vDF = value.f64;
        return;
    }
    // Mixed kinds, such as an Int64 slot for an Int32 variable, go through the box's own Set with
    // a temporary box.
    held.Set(boxOf(value));
    // A single-precision variable holds single-precision values.
    if (held.type == NumberType::FLOAT) held.vDF = static_cast<float>(held.vDF);
}

// Two numbers of one kind; the left takes the result. False for anything else, or for reals
// where the operation has no real form.
template <typename Op>
FAST_INLINE bool binary(Slot& left, const Slot& right, Op op, bool real = true) {
    // There is no implicit widening: an Int32 beside an Int64 is refused and left unchanged, so
    // that the full handler sees the operands as they were.
    if (left.kind != right.kind) return false;
    if (left.kind == int32Kind) {
        // Going through unsigned makes overflow wrap, where signed overflow would be undefined in
        // C++. 2147483647 + 1 is computed as 2147483648 unsigned and comes back as -2147483648.
        left.i32 = static_cast<int32_t>(
            op(static_cast<uint32_t>(left.i32), static_cast<uint32_t>(right.i32)));
        return true;
    }
    if (left.kind == int64Kind) {
        left.i64 = static_cast<int64_t>(
            op(static_cast<uint64_t>(left.i64), static_cast<uint64_t>(right.i64)));
        return true;
    }
    // The transparent bit operations cannot be invoked on doubles, so this branch is not even
    // compiled for them; for the arithmetic ones it is the plain double operation. left.type is
    // kept in each case.
    if constexpr (std::is_invocable_v<Op, double, double>) {
        if (left.kind == doubleKind && real) {
            left.f64 = op(left.f64, right.f64);
            return true;
        }
    }
    return false;
}

template <typename Op>
FAST_INLINE bool shift(Slot& left, const Slot& right, Op op) {
    // The value and the count must both be Int32; shifts of Int64 values go to the full handler.
    // Masking the count keeps it in 0 to 31, so a count of 33 shifts by 1 and the C++ shift stays
    // defined.
    if (left.kind != int32Kind || right.kind != int32Kind) return false;
    left.i32 = op(left.i32, right.i32 & 31);
    return true;
}

FAST_INLINE bool bothInt32(const Slot& left, const Slot& right) {
    return left.kind == int32Kind && right.kind == int32Kind;
}

// The operations below share one shape: they put the result in the left slot and give true, or
// give false with the left slot untouched. The fused forms depend on the second half, because they
// fall back to the separate instructions with the same operands.
auto addOf = [](Slot& left, const Slot& right)
                 FAST_INLINE_LAMBDA { return binary(left, right, std::plus<>()); };
auto subOf = [](Slot& left, const Slot& right)
                 FAST_INLINE_LAMBDA { return binary(left, right, std::minus<>()); };
auto mulOf = [](Slot& left, const Slot& right)
                 FAST_INLINE_LAMBDA { return binary(left, right, std::multiplies<>()); };
auto andOf = [](Slot& left, const Slot& right)
                 FAST_INLINE_LAMBDA { return binary(left, right, std::bit_and<>(), false); };
auto orOf = [](Slot& left, const Slot& right)
                FAST_INLINE_LAMBDA { return binary(left, right, std::bit_or<>(), false); };
auto xorOf = [](Slot& left, const Slot& right)
                 FAST_INLINE_LAMBDA { return binary(left, right, std::bit_xor<>(), false); };
auto shlOf = [](Slot& left, const Slot& right) FAST_INLINE_LAMBDA {
    return shift(left, right, [](int32_t a, int32_t n) {
        return static_cast<int32_t>(static_cast<uint32_t>(a) << n);
    });
};
// The signed shift keeps the sign: -8 by 1 gives -4. shrUnOf shifts the same bits as unsigned and
// gives 2147483644.
auto shrOf = [](Slot& left, const Slot& right) FAST_INLINE_LAMBDA {
    return shift(left, right, [](int32_t a, int32_t n) { return a >> n; });
};
auto shrUnOf = [](Slot& left, const Slot& right) FAST_INLINE_LAMBDA {
    return shift(left, right, [](int32_t a, int32_t n) {
        return static_cast<int32_t>(static_cast<uint32_t>(a) >> n);
    });
};

// The remainder as the handler computes it, where it is defined for the operands: a zero or
// -1 divisor of an integer goes to the handler.
template <typename T>
FAST_INLINE bool integerRemainder(T& left, T right) {
    // Division by zero is undefined in C++, and the smallest integer with -1 overflows, which
    // traps on some processors. Refusing -1 altogether costs one comparison and covers that single
    // case.
    if (right == 0 || right == -1) return false;
    left %= right;
    return true;
}
auto remOf = [](Slot& left, const Slot& right) FAST_INLINE_LAMBDA {
    // Reals need no check of the divisor: fmod gives NaN for a zero divisor, and its result takes
    // the sign of the dividend. Integers go through integerRemainder, which may refuse.
    if (left.kind != right.kind) return false;
    if (left.kind == int32Kind) return integerRemainder(left.i32, right.i32);
    if (left.kind == int64Kind) return integerRemainder(left.i64, right.i64);
    if (left.kind != doubleKind) return false;
    left.f64 = std::fmod(left.f64, right.f64);
    return true;
};

// The int32 operations as the binary forms run them on two Int32 numbers.
FAST_INLINE int32_t wrapped(uint32_t v) {
    return static_cast<int32_t>(v);
}
// These plain functions repeat the Int32 branch of the slot operations without kinds to test, for
// runStatement and IncStatic, which establish the kind beforehand. The two sets must give equal
// results, since a statement may run in either form.
FAST_INLINE int32_t int32Add(int32_t a, int32_t b) {
    return wrapped(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
FAST_INLINE int32_t int32Sub(int32_t a, int32_t b) {
    return wrapped(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
FAST_INLINE int32_t int32Mul(int32_t a, int32_t b) {
    return wrapped(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
FAST_INLINE int32_t int32And(int32_t a, int32_t b) {
    return a & b;
}
FAST_INLINE int32_t int32Or(int32_t a, int32_t b) {
    return a | b;
}
FAST_INLINE int32_t int32Xor(int32_t a, int32_t b) {
    return a ^ b;
}
// The count is masked as in shift(), so a constant count of 32 leaves the value as it is in both
// forms.
FAST_INLINE int32_t int32Shl(int32_t a, int32_t n) {
    return wrapped(static_cast<uint32_t>(a) << (n & 31));
}
FAST_INLINE int32_t int32Shr(int32_t a, int32_t n) {
    return a >> (n & 31);
}
FAST_INLINE int32_t int32ShrUn(int32_t a, int32_t n) {
    return wrapped(static_cast<uint32_t>(a) >> (n & 31));
}

// Runs an Int32Statement's steps, the top of its registers apart from those below it (the
// first push puts the unset top there). False, having written nothing, where a variable holds
// no Int32 number. Apart from the loop, so that its registers stay in the machine's.
[[gnu::noinline]] bool runStatement(const FastStep* step, VBox* const* int32s) {
    // Each push writes one register, the first of them the unset top, so a statement with eight
    // pushes fills registers 0 to 7 exactly. Nothing here checks the depth: the steps must have
    // been prepared within fastStatementDepth.
    int32_t registers[fastStatementDepth];
    int32_t* high = registers;
    int32_t top = 0;
    VBox* box;
#if defined(__GNUC__)
    // The table and FastStep::Op expand the same list, which makes the operation's number the
    // index of its label. A step added to one without the other would send each later step to a
    // wrong label.
    static void* const labels[] = {
#define FAST_STEP_LABEL(name) &&step_##name,
        FAST_STEP_FORMS(FAST_STEP_LABEL)
#undef FAST_STEP_LABEL
    };
#define FAST_STEP_NEXT() goto* labels[static_cast<uint8_t>(step->op)]
#else
#define FAST_STEP_NEXT() goto dispatch
#endif
    FAST_STEP_NEXT();
#if !defined(__GNUC__)
dispatch:
    switch (step->op) {
#define FAST_STEP_CASE(name) \
    case FastStep::Op::name: \
        goto step_##name;
        FAST_STEP_FORMS(FAST_STEP_CASE)
#undef FAST_STEP_CASE
    }
#endif
// int32s is indexed by the variable's name directly: locals from 0 upwards, arguments from -1
// downwards. A null entry means that the variable holds no Int32 number. The old top moves into
// memory before the new value replaces it.
step_PushVar:
    box = int32s[step->value];
    if (!box) return false;
    *high++ = top;
    top = box->v32;
    ++step;
    FAST_STEP_NEXT();
step_PushConst:
    *high++ = top;
    top = step->value;
    ++step;
    FAST_STEP_NEXT();
// The single write of the statement, and its end. Because the check for null comes first, a false
// return leaves the variables as they were and the instructions can run again from the first load.
step_Store:
    box = int32s[step->value];
    if (!box) return false;
    box->v32 = top;
    return true;
// Top combines the two topmost values, Var and Const combine the top with an operand, TopStore
// also ends the statement. For d = a + b * c with 2, 3 and 4: PushVar a, PushVar b (a moves to the
// registers), MulVar c makes the top 12, AddTopStore takes a back and stores 2 + 12 = 14. The
// register value is the left operand, which matters for Sub and the shifts.
#define FAST_STEP(name, apply)                          \
    step_##name##Top : top = apply(*--high, top);       \
    ++step;                                             \
    FAST_STEP_NEXT();                                   \
    step_##name##Var : box = int32s[step->value];       \
    if (!box) return false;                             \
    top = apply(top, box->v32);                         \
    ++step;                                             \
    FAST_STEP_NEXT();                                   \
    step_##name##Const : top = apply(top, step->value); \
    ++step;                                             \
    FAST_STEP_NEXT();                                   \
    step_##name##TopStore : box = int32s[step->value];  \
    if (!box) return false;                             \
    box->v32 = apply(*--high, top);                     \
    return true;
    FAST_STEP(Add, int32Add)
    FAST_STEP(Sub, int32Sub)
    FAST_STEP(Mul, int32Mul)
    FAST_STEP(And, int32And)
    FAST_STEP(Or, int32Or)
    FAST_STEP(Xor, int32Xor)
    FAST_STEP(Shl, int32Shl)
    FAST_STEP(Shr, int32Shr)
    FAST_STEP(ShrUn, int32ShrUn)
#undef FAST_STEP
#undef FAST_STEP_NEXT
}

// A local (index >= 0) or an argument (-1 - position); null past their ends.
FAST_INLINE const HostObject* variable(int32_t v, const HostObject* locals, int32_t localCount,
                                       const HostObject* args, int32_t argCount) {
    // An argument p is named -1 - p, so -3 is argument 2. Both mappings give a position of at
    // least 0, and therefore the upper bound is the one test needed.
    const bool local = v >= 0;
    const int32_t at = local ? v : -1 - v;
    if (at >= (local ? localCount : argCount)) return nullptr;
    return (local ? locals : args) + at;
}

// The box of such a variable holding an Int32 number.
FAST_INLINE const VBox* int32Variable(int32_t v, const HostObject* locals, int32_t localCount,
                                      const HostObject* args, int32_t argCount) {
    // Looks the box up each time, unlike the int32s table; elementAt uses it because it is given
    // the variables and not the table.
    const HostObject* var = variable(v, locals, localCount, args, argCount);
    const VBox* box = var ? var->box() : nullptr;
    return box && box->typeStack == NumberOnStack::Int32 ? box : nullptr;
}

// The array that such a variable holds.
FAST_INLINE const HostArray* arrayVariable(int32_t v, const HostObject* locals, int32_t localCount,
                                           const HostObject* args, int32_t argCount) {
    // Null also where the variable holds a null array reference, so a caller tests one pointer
    // before it reads size or elements.
    const HostObject* var = variable(v, locals, localCount, args, argCount);
    const auto* held = var ? var->get<std::shared_ptr<HostArray>>() : nullptr;
    return held ? held->get() : nullptr;
}

// The comparison of two Int32 numbers as the flag the left one becomes.
template <typename Compare>
FAST_INLINE bool setIf(Slot& left, const Slot& right, Compare compare) {
    // The left slot is replaced as a whole, so the flag carries the type BOOL rather than the type
    // of the number compared. Int64 and real comparisons are refused here.
    if (!bothInt32(left, right)) return false;
    left = int32Slot(compare(left.i32, right.i32) ? 1 : 0, NumberType::BOOL);
    return true;
}

// A number is copied into the slot, but an object is borrowed: the slot keeps the address of the
// variable itself and takes no count. It stays valid because the run stores no other object into
// that variable, and copyStructure is guarded by borrowed().
FAST_INLINE void push(Slot*& top, const HostObject& var) {
    if (const VBox* box = var.box()) {
        *top = numberSlot(*box);
    } else {
        top->ref = &var;
        top->kind = FastRun::objectKind;
    }
    ++top;
}

// Compares the bits as unsigned, so -1 counts as 4294967295 and is greater than 0.
auto unsignedOf = [](auto compare) {
    return [compare](int32_t a, int32_t b) {
        return compare(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
    };
};

// Null for a slot that is no object, an object that is no array, and a null reference alike. The
// handler then stops, and the full handler decides which failure it is.
FAST_INLINE HostArray* arrayOf(const Slot& slot) {
    if (slot.kind != FastRun::objectKind) return nullptr;
    const auto* array = slot.ref->get<std::shared_ptr<HostArray>>();
    return array ? array->get() : nullptr;
}

// The sign is tested before the cast to an unsigned size. An index of the Int64 kind is refused,
// whatever its value.
FAST_INLINE bool inBounds(const HostArray& array, const Slot& index) {
    return index.kind == int32Kind && index.i32 >= 0 &&
           static_cast<std::size_t>(index.i32) < array.size();
}

// T decides how a narrow element widens: the byte 255 read as int8_t becomes -1, as uint8_t it
// stays 255. pushed is the type recorded in the slot, which need not be the one used for reading.
template <typename T>
FAST_INLINE void loadInt32(const HostArray& array, std::size_t at, NumberType pushed, Slot& out) {
    out.kind = int32Kind;
    out.type = static_cast<uint8_t>(pushed);
    out.i32 = static_cast<int32_t>(array.number<T>(at));
}

// An element of the instruction's own element type.
FAST_INLINE bool loadOwn(const HostArray& array, std::size_t at, NumberType type, Slot& out) {
    using N = NumberType;
    // Out is written in the cases that succeed and not in the default, so a refusal leaves the
    // slot alone. A uint32 keeps its bits in i32: 4294967295 becomes -1 with the type UINT32, and
    // unsigned operations read it back correctly.
    switch (type) {
        case N::SBYTE:
            loadInt32<int8_t>(array, at, type, out);
            return true;
        case N::BYTE:
            loadInt32<uint8_t>(array, at, type, out);
            return true;
        case N::INT16:
            loadInt32<int16_t>(array, at, type, out);
            return true;
        case N::UINT16:
            loadInt32<uint16_t>(array, at, type, out);
            return true;
        case N::INT32:
            loadInt32<int32_t>(array, at, type, out);
            return true;
        case N::UINT32:
            loadInt32<uint32_t>(array, at, type, out);
            return true;
        case N::INT64:
            out.kind = int64Kind;
            out.type = static_cast<uint8_t>(type);
            out.i64 = array.number<int64_t>(at);
            return true;
        case N::FLOAT:
        case N::DOUBLE:
            out.kind = doubleKind;
            out.type = static_cast<uint8_t>(type);
            out.f64 = type == N::FLOAT ? array.number<float>(at) : array.number<double>(at);
            return true;
        default:
            return false;
    }
}

// An element of a number array as the instruction loads it: of the instruction's own type,
// bool through the byte loads, char through ldelem.u2 and ulong through ldelem.i8, as the
// handler pushes them.
FAST_INLINE bool loadElement(const HostArray& array, std::size_t at, NumberType type, Slot& out) {
    using N = NumberType;
    // The array's own element type is compared with the instruction's, because the instruction set
    // has no separate loads for bool, char and ulong. Pairs not listed here, such as a 4-byte load
    // on a short array, are refused before an element is read.
    const NumberType element = array.numbers();
    if (element == type) return loadOwn(array, at, type, out);
    if (element == N::BOOL && (type == N::SBYTE || type == N::BYTE)) {
        loadInt32<bool>(array, at, N::BOOL, out);
        return true;
    }
    if (element == N::CHAR && type == N::UINT16) {
        loadInt32<char16_t>(array, at, N::CHAR, out);
        return true;
    }
    if (element == N::UINT64 && type == N::INT64) {
        out.kind = int64Kind;
        out.type = static_cast<uint8_t>(N::INT64);
        out.i64 = static_cast<int64_t>(array.number<uint64_t>(at));
        return true;
    }
    return false;
}

// A store of a value of the instruction's stack kind into an element it may write, converted
// as the handler converts it: integers truncated to the element's width, bool as zero or not,
// single precision rounded.
FAST_INLINE bool storeElement(HostArray& array, std::size_t at, NumberType type,
                              const Slot& value) {
    using N = NumberType;
    // Both the instruction's type and the array's own are checked: the first selects the width,
    // the second decides the conversion. No element is written before a false return.
    const NumberType element = array.numbers();
    const bool int32 = value.kind == int32Kind;
    switch (type) {
        case N::SBYTE:
            if (!int32) return false;
            // A bool element tests the whole Int32 and not its low byte: 256 is stored as true,
            // while in a byte array the same value would truncate to 0, and 300 to 44.
            if (element == N::BOOL) {
                array.setNumber(at, value.i32 != 0);
            } else if (element == N::SBYTE || element == N::BYTE) {
                array.setNumber(at, static_cast<uint8_t>(value.i32));
            } else {
                return false;
            }
            return true;
        case N::INT16:
            if (!int32 || (element != N::INT16 && element != N::UINT16 && element != N::CHAR))
                return false;
            array.setNumber(at, static_cast<uint16_t>(value.i32));
            return true;
        case N::INT32:
            if (!int32 || (element != N::INT32 && element != N::UINT32)) return false;
            array.setNumber(at, value.i32);
            return true;
        case N::INT64:
            if (value.kind != int64Kind || (element != N::INT64 && element != N::UINT64))
                return false;
            array.setNumber(at, value.i64);
            return true;
        case N::FLOAT:
            if (value.kind != doubleKind || element != N::FLOAT) return false;
            array.setNumber(at, NumberConversions::toSingle(value.f64));
            return true;
        case N::DOUBLE:
            if (value.kind != doubleKind || element != N::DOUBLE) return false;
            array.setNumber(at, value.f64);
            return true;
        default:
            return false;
    }
}

// The receivers of the library forms: held by an object slot or a local, of the instantiated
// type the form was prepared for.
FAST_INLINE const NativeType* preparedType(const FastOp& op) {
    // i64 carries the address of the instantiated type. The field instructions use the same field
    // for the address of their Field_Common_Kestrum, so this reading is right for library forms
    // alone.
    return reinterpret_cast<const NativeType*>(static_cast<intptr_t>(op.i64));
}

// Types are compared by address, so a list of another element type, or a null reference, gives
// null and the ordinary call runs.
template <typename T>
FAST_INLINE T* heldOf(const HostObject& object, const FastOp& op) {
    const auto* held = object.get<std::shared_ptr<T>>();
    T* found = held ? held->get() : nullptr;
    return found && &found->type() == preparedType(op) ? found : nullptr;
}

FAST_INLINE HostList* listOf(const Slot& slot, const FastOp& op) {
    return slot.kind == FastRun::objectKind ? heldOf<HostList>(*slot.ref, op) : nullptr;
}

// A dictionary under the default equality, whose int32 keys the typed path compares itself.
FAST_INLINE HostDictionary* dictionaryOf(const Slot& slot, const FastOp& op) {
    HostDictionary* map =
        slot.kind == FastRun::objectKind ? heldOf<HostDictionary>(*slot.ref, op) : nullptr;
    // With a comparer set, key equality is interpreted or host code that findInt32 would bypass,
    // so such a dictionary is left to the call.
    return map && map->comparer.isNull() ? map : nullptr;
}

FAST_INLINE SequenceEnumerator* enumeratorOf(const HostObject& local, const FastOp& op) {
    LibraryObject* object = heldOf<LibraryObject>(local, op);
    // typeid asks for exactly this class. The static_cast rests on that test, and so does calling
    // its members in place of whatever a derived class would do.
    return object && typeid(*object) == typeid(SequenceEnumerator)
               ? static_cast<SequenceEnumerator*>(object)
               : nullptr;
}

// An int32 that goes to the member as it is: the call would pass any other number type in its
// own alternative, which the member converts.
FAST_INLINE bool plainInt32(const Slot& slot) {
    // The declared type matters besides the kind: the flag that a comparison pushes is of the
    // Int32 kind but of type BOOL, and adding it to a list goes to the ordinary call.
    return slot.kind == int32Kind && slot.type == static_cast<uint8_t>(NumberType::INT32);
}

// An int32 item, index or value as the member hands it back.
FAST_INLINE const int32_t* int32Of(const HostObject* item) {
    return item ? item->get<int32_t>() : nullptr;
}

FAST_INLINE Slot truthSlot(bool v) {
    return int32Slot(v ? 1 : 0, NumberType::BOOL);
}

// The structure of the assembly that a value holds, or null.
FAST_INLINE Kestrum_Instance* structureIn(const HostObject& value) {
    // Three things must hold: the value is an instance, the reference is not null, and the type is
    // a structure. Copying in place is meant for structures; an object of a class is shared by
    // reference.
    const auto* instance = value.get<std::shared_ptr<Kestrum_Instance>>();
    return instance && *instance && (*instance)->isStructure() ? instance->get() : nullptr;
}

// The element that an elementKind slot names; Ldelema checked its array and index.
FAST_INLINE HostObject& elementOf(const Slot& slot) {
    // No checks here: an elementKind slot exists only after Ldelema or ElemAddr found the array,
    // the index and a structure at it. The array is reached through its holder again, so the slot
    // itself stays a plain address and index.
    return *(*slot.ref->get<std::shared_ptr<HostArray>>())
                ->object(static_cast<std::size_t>(slot.at));
}

// The object of an interpreted type that a field instruction's target names: the one an object
// slot holds, or the one at the address of a local or an element; null for anything else.
FAST_INLINE Kestrum_Instance* instanceAt(const Slot& target, const HostObject* locals) {
    // The three ways to name an object lead to one holder, so Ldfld and Stfld need no cases of
    // their own. A floor slot or a number gives null, as does a null reference; the full handler
    // then raises the failure.
    const HostObject* holder;
    if (target.kind == FastRun::objectKind)
        holder = target.ref;
    else if (target.kind == FastRun::localKind)
        holder = locals + target.at;
    else if (target.kind == FastRun::elementKind)
        holder = &elementOf(target);
    else
        return nullptr;
    const auto* instance = holder->get<std::shared_ptr<Kestrum_Instance>>();
    return instance ? instance->get() : nullptr;
}

// A number held as its own alternative, into the slot's field of that kind.
template <typename T>
FAST_INLINE bool loadAs(const HostObject& item, uint8_t kind, T Slot::*field, Slot& out) {
    // Tests for the exact alternative: a short or a bool held in its own form is not an int32_t,
    // so it is refused rather than converted.
    const T* v = item.get<T>();
    if (!v) return false;
    out.kind = kind;
    out.*field = *v;
    return true;
}

// A number field's value as the handler pushes it: zero where nothing was stored. False where
// the value is held in another form than the field type's own, which the handler converts.
FAST_INLINE bool heldField(const HostObject& value, NumberType type, Slot& out) {
    // out.kind must be set beforehand, since it chooses the alternative to look for. A float is
    // widened into f64 here, because real slots hold doubles whatever their declared type.
    if (out.kind == int32Kind) return loadAs(value, int32Kind, &Slot::i32, out);
    if (out.kind == int64Kind) return loadAs(value, int64Kind, &Slot::i64, out);
    if (type == NumberType::FLOAT) {
        const float* f = value.get<float>();
        if (f) out.f64 = *f;
        return f != nullptr;
    }
    return type == NumberType::DOUBLE && loadAs(value, doubleKind, &Slot::f64, out);
}

// The field as FastOp holds it: its NumberType, then its stack kind.
FAST_INLINE bool fieldSlot(const HostObject* value, int32_t field, Slot& out) {
    // The low byte is the type and the rest the kind: a type number 8 with a kind number 1 is
    // packed as 0x0108. Both are written into out before the value is known, so out may be changed
    // even when the result is false.
    const auto type = static_cast<NumberType>(field & 0xff);
    out.type = static_cast<uint8_t>(type);
    out.kind = static_cast<uint8_t>(field >> 8);
    if (value && heldField(*value, type, out)) return true;
    // A missing or null value reads as zero, while a value that is present in another form must
    // not: that one is refused.
    if (value && !value->isNull()) return false;
    out.i64 = 0;
    if (out.kind == doubleKind) out.f64 = 0;
    return true;
}

// A number into a number field, converted to the field's type as the handler converts it.
FAST_INLINE void storeField(HostObject& held, NumberType type, const Slot& value) {
    // The common case writes the number in place when the field already holds an int32, and
    // otherwise replaces the value, for instance the first time a field is stored.
    if (type == NumberType::INT32 && value.kind == int32Kind) {
        if (int32_t* own = held.edit<int32_t>())
            *own = value.i32;
        else
            held = HostObject(value.i32);
        return;
    }
    // Other types pass through a box of the field's own type, whose Set does the conversion from
    // the slot's kind; the field receives what that box yields.
    VBox number(VBox::stackKindOf(type), type);
    number.Set(boxOf(value));
    held = number.BoxDefine();
}

// The structure element that an array variable and an index variable name (as Vars); null
// where the handlers take them.
FAST_INLINE HostObject* elementAt(const FastOp& op, const HostObject* locals, int32_t localCount,
                                  const HostObject* args, int32_t argCount) {
    // The array is named by index and the element number by the low half of i64. The result is
    // null for a number variable, a null array, an index outside the array or an element that is
    // no structure, and nothing has been changed by then.
    const HostObject* var = variable(op.index, locals, localCount, args, argCount);
    const auto* held = var && !var->box() ? var->get<std::shared_ptr<HostArray>>() : nullptr;
    const VBox* index =
        int32Variable(static_cast<int32_t>(op.i64), locals, localCount, args, argCount);
    if (!held || !*held || !index || index->v32 < 0 ||
        static_cast<std::size_t>(index->v32) >= (*held)->size())
        return nullptr;
    HostObject* element = (*held)->object(static_cast<std::size_t>(index->v32));
    return element && structureIn(*element) ? element : nullptr;
}

// The number field that a Ldfld record names, of the local that a Ldloca record names.
FAST_INLINE bool localField(const FastOp& address, const FastOp& load, const HostObject* locals,
                            int32_t localCount, Slot& out) {
    // Combines two records without pushing the address in between. The local must hold a non-null
    // instance; a local of another kind makes the caller fall back to running Ldloca by itself.
    if (address.index < 0 || address.index >= localCount) return false;
    const auto* instance = locals[address.index].get<std::shared_ptr<Kestrum_Instance>>();
    const auto* field = reinterpret_cast<const Field_Common_Kestrum*>(load.i64);
    return instance && *instance && fieldSlot(field->Find(**instance), load.index, out);
}

// A structure of a local written into a structure, or one read into a local: in place where
// nothing else holds the target.
FAST_INLINE void copyStructure(HostObject& into, const HostObject& from) {
    if (!StackFrame::assignInPlace(into, from)) StackFrame::assign(into, from);
}

// Whether an object slot in [from, to) reads the variable in place: a copy that the handlers
// would hold as an entry of its own.
FAST_INLINE bool borrowed(const Slot* from, const Slot* to, const HostObject& variable) {
    // Compares addresses, not contents: a slot that borrows this very variable would show the new
    // value after a write, though the program loaded the old one.
    for (const Slot* slot = from; slot != to; ++slot)
        if (slot->kind == FastRun::objectKind && slot->ref == &variable) return true;
    return false;
}

}  // namespace

void FastRun::bind(StackFrame& frame) {
    // These pointers belong to one frame. Entering or leaving a callee that has a frame overwrites
    // them, which is why run binds again at rebind.
    MySlotVar& slots = *frame.slotVar;
    localCount_ = slots.Count();
    locals_ = slots.data();
    argCount_ = frame._params ? frame._params->size() : 0;
    args_ = frame._params ? frame._params->data() : nullptr;
}

VBox* const* FastRun::bindInt32(const CodeBody& body) {
    // One table serves arguments and locals. With two arguments and one local the raw order is
    // argument 1, argument 0, local 0, and the pointer returned stands at local 0, so that
    // argument 0 is at -1 and argument 1 at -2. Handlers can use a variable's name as the index
    // without a branch.
    const auto args = static_cast<std::size_t>(body.int32Args);
    int32s_.resize(args + static_cast<std::size_t>(body.int32Locals));
    // A null entry stands for a variable of another kind and for one past the frame's own count.
    // Fused handlers test this pointer instead of checking bounds and kind.
    auto int32Box = [](const HostObject& var) {
        VBox* box = var.box();
        return box && box->typeStack == NumberOnStack::Int32 ? box : nullptr;
    };
    for (std::size_t p = 0; p < args; ++p)
        int32s_[args - 1 - p] = p < argCount_ ? int32Box(args_[p]) : nullptr;
    for (std::size_t l = 0; l + args < int32s_.size(); ++l)
        int32s_[args + l] = l < localCount_ ? int32Box(locals_[l]) : nullptr;
    return int32s_.data() + args;
}

VBox FastRun::numberOf(const Slot& slot) {
    return boxOf(slot);
}

FAST_INLINE void FastRun::spill(StackFrame& frame, const Slot* from, const Slot* top) {
    // Goes from the lowest slot up, so that the entries end in the same order on the evaluation
    // stack. Borrowed objects, addresses of locals and addresses of elements take their entry form
    // here; an element's address gets a reference object that holds its array.
    for (const Slot* slot = from; slot != top; ++slot) {
        if (slot->kind == objectKind)
            frame.stackCalc.PushObject(*slot->ref);
        else if (slot->kind == localKind)
            frame.stackCalc.PushObject(frame.localReference(slot->at));
        else if (slot->kind == elementKind)
            frame.stackCalc.PushObject(
                makeSpare<RefObj>(*slot->ref->get<std::shared_ptr<HostArray>>(), slot->at));
        else
            frame.stackCalc.PushNumber(boxOf(*slot));
    }
}

// In the typed path's loop, which makes every such call.
FAST_INLINE bool ThreadContext::typedCallee(const CodeBody& body, int32_t pos,
                                            const FastRun::Slot* from, const FastRun::Slot* top,
                                            std::size_t waiting, FastRun::Callee& out,
                                            std::size_t& taken) {
    // Only a site this context filled: filling one resolves methods, which may run
    // class constructors while the typed path holds its callers' values.
    CodeBody::CallSite* site = &body.site(body.fastOps[static_cast<std::size_t>(pos)].index);
    // waiting counts the light calls, which have no entry in stacks. Without it, a recursion made
    // of light calls would pass the depth limit unnoticed.
    if (site->context != serial_ || !site->named || stacks.size() + waiting >= MaxDepth)
        return false;
    // The callee is either an interpreted method the site has resolved or the method behind a
    // delegate's Invoke; host methods match neither and go to the loop.
    Method_Common_Kestrum* named = site->interpreted;
    const bool delegate = !named && site->named->invokesDelegate();
    if (!named && !delegate) return false;
    const std::size_t count = site->params;
    const bool hasReceiver = delegate || !named->isStatic();
    // taken counts the slots the call consumes, the delegate or receiver included. With two
    // parameters on an instance method it is 3, and the caller's held position lies three slots
    // below top.
    taken = count + (hasReceiver ? 1 : 0);
    if (static_cast<std::size_t>(top - from) < taken) return false;
    // The arguments and the caller's values waiting below them are numbers (an object those
    // borrowed could change meanwhile); the receiver is an object.
    const FastRun::Slot* below = hasReceiver ? top - count - 1 : nullptr;
    for (const FastRun::Slot* slot = from; slot != top; ++slot)
        if (slot->kind >= FastRun::objectKind && slot != below) return false;
    const HostObject* receiver = below && below->kind == FastRun::objectKind ? below->ref : nullptr;
    // The receiver must be a borrowed object. One passed by the address of a local or an element,
    // as for a method on a structure, is left to the loop.
    if (below && !receiver) return false;
    Method_Common_Kestrum* runs = named;
    if (delegate) {
        // For a delegate the target method comes from the delegate, and out.self receives the
        // object it is bound to, which no slot of the caller holds.
        runs = delegateTarget(*site, receiver, false, out.self);
    } else if (receiver) {
        const auto* instance = receiver->get<std::shared_ptr<Kestrum_Instance>>();
        // A null receiver is refused here, before the callee is chosen, so that the full handler
        // raises the failure at the call.
        if (!instance || !*instance) return false;
        const bool isVirtual = body.opCodes[pos].code == CodeEx::Callvirt;
        // A site that has not met this receiver's type finds its override in the loop.
        runs = isVirtual ? site->remembered((*instance)->type()) : named;
    }
    // Bodies are never prepared here: a callee that is not ready, or a constructor, goes to the
    // loop.
    const CodeBody* code =
        runs && !runs->isCtor() && runs->bodyPrepared() ? runs->preparedBody().get() : nullptr;
    if (!code || !(code->lightCalls > 0 || typedBody(*code))) {
        // out is reused from call to call, so an object that the delegate lookup left in it must
        // be dropped on refusal, or it would stay alive until some later call replaced it.
        if (!out.self.is<std::monostate>()) out.self = HostObject();
        return false;
    }
    // Remembers the body for directSite, which skips this whole method next time. That is valid
    // just for a static method with a light body and no single-precision parameter, because
    // enterDirect looks up no override and passes numbers unrounded.
    if (!hasReceiver && !site->direct && code->lightCalls > 0) {
        bool single = false;
        for (std::size_t i = 0; i < count; ++i) single = single || named->singleParam(i);
        if (!single) site->direct = code;
    }
    // Exactly one of receiver and self names the object: a delegate's is held by self, any other
    // is borrowed from the caller. The parameters of a delegate call are those of the method it
    // runs.
    out.receiver = delegate ? nullptr : receiver;
    out.runs = runs;
    out.named = site->named;
    out.params = delegate ? runs : named;
    out.code = code;
    out.count = count;
    out.returns = site->result.returns;
    return true;
}

FAST_INLINE const CodeBody::CallSite* ThreadContext::directSite(const CodeBody& body, int32_t index,
                                                                std::size_t waiting) const {
    // The context and depth tests are those of typedCallee: a site filled by another context does
    // not count here, and light calls count as depth.
    const CodeBody::CallSite* site = &body.site(index);
    return site->direct && site->context == serial_ && stacks.size() + waiting < MaxDepth ? site
                                                                                          : nullptr;
}

FAST_INLINE FastRun::Light* FastRun::enterLight(Callee& callee, const Slot* args) {
    const CodeBody& code = *callee.code;
    // Null sends the call to enterTyped, which makes a real frame.
    if (code.lightCalls <= 0) return nullptr;
    // Records are kept behind pointers, so growing the list leaves those of the calls below in
    // place; saved levels and the int32s tables point into them.
    if (lightCount_ == lights_.size()) lights_.push_back(std::make_unique<Light>());
    Light& light = *lights_[lightCount_];
    const auto int32Args = static_cast<std::size_t>(code.int32Args);
    const std::vector<VBox>& zeros = code.localZeros;
    // Calls at one depth often alternate between bodies of one shape: only the boxes move.
    if (light.bound != &code) bindLight(light, code);
    light.runs = callee.runs;
    light.named = callee.named;
    light.body = &code;
    light.returns = callee.returns;
    light.isStatic = callee.runs->isStatic();
    // 1 for an instance method, whose position 0 is the receiver. args begins with the first real
    // parameter, hence the p - first below.
    const std::size_t first = light.isStatic ? 0 : 1;
    const std::size_t count = callee.count + first;
    // The list grows and does not shrink, so boxes survive calls with fewer arguments. argCount,
    // not the vector's size, is the count valid for this call.
    if (light.args.size() < count) {
        light.args.resize(count);
        light.argBoxes.resize(count, nullptr);
    }
    light.argCount = count;
    light.receiverFrom = nullptr;
    for (std::size_t p = first; p < count; ++p)
        passNumber(light, p, args[p - first], callee.params->singleParam(p - first), int32Args);
    if (first) {
        // A borrowed receiver is noted by its source, so that materialize can later replace it
        // with one that is counted.
        light.receiverFrom = callee.receiver;
        if (callee.receiver) {
            // Without a count of its own: the caller's holds it.
            std::shared_ptr<Kestrum_Instance> borrowed(
                std::shared_ptr<Kestrum_Instance>(),
                callee.receiver->get<std::shared_ptr<Kestrum_Instance>>()->get());
            if (auto* held = light.args[0].edit<std::shared_ptr<Kestrum_Instance>>())
                *held = std::move(borrowed);
            else
                light.args[0] = HostObject(std::move(borrowed));
        } else {
            // A delegate's target is held by nothing in the caller, so the record takes over the
            // reference itself. form_Ret releases it, recognising the case by receiverFrom being
            // null.
            light.args[0] = std::move(callee.self);
            callee.self = HostObject();
        }
        // Position 0 has lost its number box. Clearing the cached pointer makes passNumber create
        // a new one when this record next serves a static method, and clearing the int32s entry
        // keeps fused forms from reading a number there.
        light.argBoxes[0] = nullptr;
        if (int32Args > 0) light.int32s[int32Args - 1] = nullptr;
    }
    zeroLocals(light, zeros);
    // The record counts as in use from here on; form_Ret and stop undo it.
    ++lightCount_;
    return &light;
}

void FastRun::bindLight(Light& light, const CodeBody& code) {
    // Remembering the body lets consecutive calls of the same method skip this step, and
    // enterDirect requires it.
    light.bound = &code;
    const std::vector<VBox>& zeros = code.localZeros;
    const std::size_t locals = zeros.size();
    if (light.locals.size() != locals) {
        light.locals.resize(locals);
        light.localBoxes.resize(locals);
    }
    const auto int32Args = static_cast<std::size_t>(code.int32Args);
    const auto int32Locals = static_cast<std::size_t>(code.int32Locals);
    if (light.int32s.size() != int32Args + int32Locals)
        light.int32s.resize(int32Args + int32Locals);
    // Boxes from the previous body are reused whatever number they held, as zeroLocals overwrites
    // them before each call. localBoxes caches their addresses to spare a lookup per local.
    for (std::size_t i = 0; i < locals; ++i) {
        if (!light.locals[i].box()) light.locals[i] = std::make_shared<VBox>(zeros[i]);
        light.localBoxes[i] = light.locals[i].box();
    }
    // The arguments' part of the table is filled per call by passNumber; the locals' part depends
    // on the body alone and is set once here. Locals that are not Int32 get null.
    for (std::size_t i = 0; i < int32Locals; ++i)
        light.int32s[int32Args + i] = i < locals && zeros[i].typeStack == NumberOnStack::Int32
                                          ? light.localBoxes[i]
                                          : nullptr;
}

// The pointer is cached before ownership moves into args, and stays valid as long as that argument
// keeps this box. The Int32 kind is a starting value that passNumber overwrites.
void FastRun::addBox(Light& light, std::size_t p) {
    auto made = std::make_shared<VBox>(NumberOnStack::Int32, NumberType::INT32);
    light.argBoxes[p] = made.get();
    light.args[p] = std::move(made);
}

FAST_INLINE FastRun::Light* FastRun::enterDirect(const CodeBody::CallSite& site, const Slot* from,
                                                 const Slot* top) {
    const CodeBody& code = *site.direct;
    const std::size_t count = site.params;
    // A depth reached for the first time has no record yet. Null then leads to typedCallee and
    // enterLight, which add one.
    if (lightCount_ == lights_.size() || static_cast<std::size_t>(top - from) < count)
        return nullptr;
    Light& light = *lights_[lightCount_];
    // The same count as before: its arguments have their boxes.
    if (light.bound != &code || light.argCount != count) return nullptr;
    // Nothing below the arguments that a callee could change: the caller's values are numbers.
    for (const Slot* slot = from; slot != top; ++slot)
        if (slot->kind >= objectKind) return nullptr;
    light.runs = site.interpreted;
    light.named = site.named;
    light.body = &code;
    light.returns = site.result.returns;
    // Constant here, since typedCallee sets site.direct for static methods alone. For the same
    // reason there is no receiver to place and the parameters start at position 0.
    light.isStatic = true;
    light.argCount = count;
    light.receiverFrom = nullptr;
    const auto int32Args = static_cast<std::size_t>(code.int32Args);
    // The arguments are the topmost count slots; with five slots and two parameters they are slots
    // 3 and 4, and the three below wait for the return.
    const Slot* args = top - count;
    for (std::size_t p = 0; p < count; ++p) passNumber(light, p, args[p], false, int32Args);
    zeroLocals(light, code.localZeros);
    ++lightCount_;
    return &light;
}

FAST_INLINE void FastRun::passNumber(Light& light, std::size_t p, const Slot& arg, bool single,
                                     std::size_t int32Args) {
    if (!light.argBoxes[p]) addBox(light, p);
    VBox* box = light.argBoxes[p];
    // A single-precision parameter must hold a rounded value; enterDirect passes false because its
    // sites have no such parameter.
    if (single) {
        StackFrame::ArgumentNumber(*box, boxOf(arg), true);
    } else {
        // ArgumentNumber's own step, here without a call.
        putNumber(*box, arg);
        box->refcount = 0;
    }
    // Argument p lies at int32Args - 1 - p, the layout that bindInt32 uses. Arguments past
    // int32Args have no entry. The entry is written on each call, because the same argument may be
    // an Int32 now and a real the next time.
    if (p < int32Args)
        light.int32s[int32Args - 1 - p] =
            arg.kind == int32Kind && box->typeStack == NumberOnStack::Int32 ? box : nullptr;
}

// Restores kind, type and value together, so nothing that a previous call left in a reused box
// shows through. The body's list of zeros and localBoxes have the same length from bindLight.
FAST_INLINE void FastRun::zeroLocals(const Light& light, const std::vector<VBox>& zeros) {
    VBox* const* local = light.localBoxes.data();
    for (const VBox& zero : zeros) {
        VBox& box = **local++;
        box = zero;
        box.refcount = 1;
    }
}

// Empties the reference but keeps the alternative in place, so the next instance call through this
// record can assign into it instead of building a new value.
FAST_INLINE void FastRun::release(HostObject& receiver) {
    if (auto* held = receiver.edit<std::shared_ptr<Kestrum_Instance>>())
        held->reset();
    else
        receiver = HostObject();
}

StackFrame* FastRun::materialize(Light* current) {
    // Outermost first: a receiver borrowed from a caller's own is held by it by then.
    for (std::size_t i = 0; i < lightCount_; ++i) {
        Light& light = *lights_[i];
        if (!light.receiverFrom) continue;
        // Assigning the caller's own value takes a count in place of the uncounted copy; the frame
        // made below may outlive the slots it was borrowed from.
        light.args[0] = *light.receiverFrom;
        light.receiverFrom = nullptr;
    }
    // Levels run from the outermost caller inwards, and the frames must be made in that order to
    // lie correctly on the thread's stack. A level that has a frame already is passed over.
    for (Level* level = levels_.data(); level != levels_.data() + levelCount_; ++level) {
        if (!level->light) continue;
        StackFrame& made = context_.materialize(*level->light);
        // Each caller's position is its call instruction, as it is for callers with real frames,
        // whose position form_Call set.
        made._codepos = static_cast<int32_t>(level->call - level->body->fastOps.data());
        level->frame = &made;
        level->light = nullptr;
    }
    return &context_.materialize(*current);
}

// The floor slot lies where the callee's first argument or receiver was, so the arguments must
// have been copied out before. Growing may move stack_, which is why levels keep positions instead
// of pointers and run takes its base from the result.
FAST_INLINE FastRun::Slot* FastRun::window(std::size_t floor, std::size_t height) {
    if (stack_.size() < floor + 1 + height) stack_.resize((floor + 1 + height) * 2);
    // The callee's instructions stop at its floor instead of reading its caller's values.
    stack_[floor].kind = floorKind;
    return stack_.data() + floor + 1;
}

// Brings the interpreter's own state up to date at pos. base and top bound the running method's
// slots; the slots of waiting callers are found through levels_.
void FastRun::stop(StackFrame* frame, Light* light, int32_t pos, const Slot* base,
                   const Slot* top) {
    if (light) frame = materialize(light);
    frame->_codepos = pos;
    if (levelCount_ > 0) {
        // A level's range ends at held, below the arguments that its call took, since the callee
        // owns those now. By this time materialize has given every level a frame.
        for (const Level* level = levels_.data(); level != levels_.data() + levelCount_; ++level)
            spill(*level->frame, stack_.data() + level->base, stack_.data() + level->held);
        levelCount_ = 0;
    }
    spill(*frame, base, top);
    // The frames hold their receivers now, and the spilled values what the slots borrowed.
    for (std::size_t i = 0; i < lightCount_; ++i)
        if (!lights_[i]->isStatic) release(lights_[i]->args[0]);
    lightCount_ = 0;
    // A deep recursion leaves as many records; the next runs need a few.
    if (lights_.size() > keptLights) lights_.resize(keptLights);
}

// Handlers are labels: under GCC and clang each ends in its own indirect jump, elsewhere in
// a switch over the forms. Nothing in them raises a failure: what would fail stops the run,
// and the instruction's handler raises it with the frame on that instruction.
#if defined(__GNUC__)
#define FAST_NEXT() goto* labels[static_cast<uint8_t>(ip->form)]
#else
#define FAST_NEXT() goto dispatch
#endif

// Runs from the frame's current position until an instruction needs its full handler. False tells
// the caller that the entry frame stands where it did and that the handler must run that
// instruction; true means that the run moved on or entered a call.
bool FastRun::run(StackFrame& entry, const CodeBody& entryBody) {
    using F = FastForm;
    // Records and full instructions correspond one to one, so ip - ops is the position in the
    // method wherever the run stops.
    const FastOp* ops = entryBody.fastOps.data();
    const auto count = static_cast<int32_t>(entryBody.opCodes.size());
    const int32_t pos = entry._codepos;
    // The flat stack starts empty: an instruction that takes operands waits for the handler.
    if (pos < 0 || pos >= count || ops[pos].form == F::None || ops[pos].pops > 0 || ops[pos].brief)
        return false;
    // Callers that a failure thrown while entering a call left behind.
    levelCount_ = 0;
    lightCount_ = 0;
    StackFrame* frame = &entry;
    // The light call running now, whose frame is null.
    Light* light = nullptr;
    const CodeBody* body = &entryBody;
    bind(*frame);
    // Nothing in a run replaces a variable's box or changes its kind.
    VBox* const* int32s = bindInt32(*body);
    // Below the first slot lie slots of a kind that no handler takes: an instruction whose
    // operands were pushed before this run began stops instead of reading them.
    std::size_t height = entryBody.bodyNative().maxStack() + 1;
    // The floor slots are marked when the array grows and keep their mark: base starts above them,
    // and the windows of callees lie higher still. Later runs find them in place.
    if (stack_.size() < height + floorSlots) {
        stack_.resize(height + floorSlots);
        for (std::size_t i = 0; i < floorSlots; ++i) stack_[i].kind = floorKind;
    }
    Slot* base = stack_.data() + floorSlots;
    Slot* end = base + height;
    Slot* top = base;
    // The shift from a parameter's index to its position in the argument list, used by LdargParam.
    int32_t receiver = frame->isStatic() ? 0 : 1;
    // Copies of the members in local variables, so that the loop can keep them in registers. They
    // have to be renewed whenever the running method changes, at rebind or rebound.
    const HostObject* locals = locals_;
    const HostObject* args = args_;
    auto localCount = static_cast<int32_t>(localCount_);
    auto argCount = static_cast<int32_t>(argCount_);
    const FastOp* ip = ops + pos;
    const FastOp* const first = ip;
    // A call made here leaves the entry frame elsewhere: the run went on even where ip is back.
    bool called = false;
    const FastStep* steps = body->fastSteps.data();
#if defined(__GNUC__)
    // Same order as in FastForm, list by list: the form's number is the index here. The two
    // expansions must change together.
    static void* const labels[] = {
#define FAST_LABEL(name) &&form_##name,
#define FAST_LABEL_K(name) &&form_##name##K,
#define FAST_LABEL_STORE(name) &&form_##name##Store,
#define FAST_LABEL_VARS(name) &&form_##name##Vars,
#define FAST_LABEL_VAR_K(name) &&form_##name##VarK,
        FAST_PLAIN_FORMS(FAST_LABEL) FAST_BINARY_FORMS(FAST_LABEL_K)
            FAST_BINARY_FORMS(FAST_LABEL_STORE) FAST_BRANCH_FORMS(FAST_LABEL_VARS)
                FAST_BINARY_FORMS(FAST_LABEL_VAR_K) FAST_LIBRARY_FORMS(FAST_LABEL)
                    FAST_STRUCT_FORMS(FAST_LABEL) FAST_STATEMENT_FORMS(FAST_LABEL)
                        FAST_BRANCH_FORMS(FAST_LABEL_VAR_K)
#undef FAST_LABEL
#undef FAST_LABEL_K
#undef FAST_LABEL_STORE
#undef FAST_LABEL_VARS
#undef FAST_LABEL_VAR_K
    };
#endif
    Slot* right;
    Slot* left;
    FAST_NEXT();
#if !defined(__GNUC__)
dispatch:
    switch (ip->form) {
#define FAST_CASE(name) \
    case F::name:       \
        goto form_##name;
#define FAST_CASE_K(name) FAST_CASE(name##K)
#define FAST_CASE_STORE(name) FAST_CASE(name##Store)
#define FAST_CASE_VARS(name) FAST_CASE(name##Vars)
#define FAST_CASE_VAR_K(name) FAST_CASE(name##VarK)
        FAST_PLAIN_FORMS(FAST_CASE)
        FAST_BINARY_FORMS(FAST_CASE_K)
        FAST_BINARY_FORMS(FAST_CASE_STORE)
        FAST_BRANCH_FORMS(FAST_CASE_VARS)
        FAST_BINARY_FORMS(FAST_CASE_VAR_K)
        FAST_LIBRARY_FORMS(FAST_CASE)
        FAST_STRUCT_FORMS(FAST_CASE)
        FAST_STATEMENT_FORMS(FAST_CASE) FAST_BRANCH_FORMS(FAST_CASE_VAR_K)
#undef FAST_CASE
#undef FAST_CASE_K
#undef FAST_CASE_STORE
#undef FAST_CASE_VARS
#undef FAST_CASE_VAR_K
    }
#endif

// The common exit. ip must still stand on the instruction that could not run and top must still
// include its operands; handlers that moved ip on first have completed the instructions before it.
form_None:
    stop(frame, light, static_cast<int32_t>(ip - ops), base, top);
    return called || ip != first;
form_Call : {
    std::size_t taken = 0;
    Light* entered = nullptr;
    StackFrame* callee = nullptr;
    // The short way for a static callee already met at this site. enterDirect may still refuse,
    // for instance when the record at this depth was last used for another body; the full lookup
    // then follows.
    if (const CodeBody::CallSite* site = context_.directSite(*body, ip->index, lightCount_))
        entered = enterDirect(*site, base, top);
    if (entered) {
        taken = entered->argCount;
    } else {
        if (!context_.typedCallee(*body, static_cast<int32_t>(ip - ops), base, top, lightCount_,
                                  callee_, taken))
            goto form_None;
        const Slot* passed = top - callee_.count;
        entered = enterLight(callee_, passed);
    }
    // A light caller has no frame yet, so a frame for the callee would lie on the stack below
    // where its caller belongs. Dropping self first releases a delegate's target.
    if (!entered) {
        // A frame goes only above frames: the loop makes this call.
        if (light) {
            callee_.self = HostObject();
            goto form_None;
        }
        callee = context_.enterTyped(callee_, top - callee_.count);
    }
    called = true;
    if (frame) frame->_codepos = static_cast<int32_t>(ip - ops);
    // The caller's top without the receiver and arguments, as a position in stack_. The result is
    // pushed there on return.
    const auto held = static_cast<std::size_t>(top - stack_.data()) - taken;
    // Grows ahead of use: from 0 to 16, then to 48. The vector may move, so nothing keeps a
    // pointer into it across a call.
    if (levelCount_ == levels_.size()) levels_.resize(levelCount_ * 2 + 16);
    // All that form_Ret needs to resume the caller, with base and held as positions because
    // window() may move the slots. The cached variable pointers are saved for the case where the
    // callee is light and leaves the bound frame alone.
    levels_[levelCount_++] = {
        frame,      light,    body,     height, static_cast<std::size_t>(base - stack_.data()),
        held,       ip,       receiver, locals, args,
        localCount, argCount, int32s};
    body = entered ? entered->body : callee->codebody();
    height = entered ? body->fastHeight : body->bodyNative().maxStack() + 1;
    base = window(held, height);
    top = base;
    ip = body->fastOps.data();
    frame = callee;
    light = entered;
    if (!light) goto rebind;
    // A light callee's variables lie in its record, so bind() is not needed. int32s is set past
    // the arguments' part, at local 0, as bindInt32 returns it.
    locals = light->locals.data();
    args = light->args.data();
    localCount = static_cast<int32_t>(body->localZeros.size());
    argCount = static_cast<int32_t>(light->argCount);
    int32s = light->int32s.data() + body->int32Args;
    receiver = light->isStatic ? 0 : 1;
    goto rebound;
}
form_Ret : {
    // The entry frame returns through the loop; so does anything but one number, or nothing
    // from a light call that gives nothing.
    if (levelCount_ == 0) goto form_None;
    // The number must be the single value in the window. An object result, or extra values below
    // the result, stops the run at the ret.
    const bool number = top == base + 1 && base->kind <= doubleKind;
    // Copied first, since top is about to point into the caller's window and the result will be
    // written over the slots the callee used.
    const Slot result = *base;
    bool returns;
    if (light) {
        // A light method without a result may end with an empty window. One that should return
        // something and has no number goes to the full handler.
        if (!number && (top != base || light->returns)) goto form_None;
        returns = number && light->returns;
        // Releases only what the record owns, a delegate's target. A borrowed receiver carries no
        // count and stays in the record until the next call replaces it.
        if (!light->isStatic && !light->receiverFrom) release(light->args[0]);
        --lightCount_;
    } else {
        if (!number) goto form_None;
        returns = context_.returnedTyped();
    }
    const bool fromLight = light != nullptr;
    const Level& caller = levels_[--levelCount_];
    frame = caller.frame;
    light = caller.light;
    body = caller.body;
    height = caller.height;
    base = stack_.data() + caller.base;
    top = stack_.data() + caller.held;
    if (returns) *top++ = result;
    // Resumes after the call instruction; the frame's own position still names the call and is
    // updated when the run stops.
    ip = caller.call + 1;
    // A frame's callee that was a frame bound variables of its own.
    if (!fromLight) goto rebind;
    // A light callee did not touch the bound members or the int32s_ table, so the values saved at
    // the call still hold and no binding is repeated.
    locals = caller.locals;
    args = caller.args;
    localCount = caller.localCount;
    argCount = caller.argCount;
    int32s = caller.int32s;
    receiver = caller.receiver;
    goto rebound;
}
// The loop goes on in another frame: its locals, arguments and window.
rebind:
    receiver = frame->isStatic() ? 0 : 1;
    bind(*frame);
    int32s = bindInt32(*body);
    locals = locals_;
    args = args_;
    localCount = static_cast<int32_t>(localCount_);
    argCount = static_cast<int32_t>(argCount_);
rebound:
    // ops and steps belong to the body, and branch targets are relative to ops; a branch after a
    // call would land in the wrong method if these were not renewed.
    ops = body->fastOps.data();
    end = base + height;
    steps = body->fastSteps.data();
    FAST_NEXT();
form_Nop:
    ++ip;
    FAST_NEXT();
form_LdelemRef : {
    // An object of an interpreted class, read in place: while a run holds it, nothing stores
    // objects into arrays (those stores are the handlers') and the array's holder stays.
    right = top - 1;
    left = top - 2;
    HostArray* array = arrayOf(*left);
    const HostObject* element =
        array && inBounds(*array, *right) ? array->object(right->i32) : nullptr;
    const auto* instance = element ? element->get<std::shared_ptr<Kestrum_Instance>>() : nullptr;
    // Structures are left out because loading one makes a copy, whereas here the slot just refers
    // to the element. A null element stops as well, since there is no instance to borrow.
    if (!instance || !*instance || (*instance)->isStructure()) goto form_None;
    left->ref = element;
    --top;
    ++ip;
    FAST_NEXT();
}
// top == end guards the window's height; the bounds come from the frame, as the record's index is
// not checked anywhere earlier in this loop.
form_Ldloc:
    if (top == end || ip->index < 0 || ip->index >= localCount) goto form_None;
    push(top, locals[ip->index]);
    ++ip;
    FAST_NEXT();
form_Ldarg:
    if (top == end || ip->index < 0 || ip->index >= argCount) goto form_None;
    push(top, args[ip->index]);
    ++ip;
    FAST_NEXT();
form_LdargParam : {
    const int32_t at = ip->index + receiver;
    if (top == end || at < 0 || at >= argCount) goto form_None;
    push(top, args[at]);
    ++ip;
    FAST_NEXT();
}
form_Stloc : {
    right = top - 1;
    // Only numbers are stored here. Refusing objects is what keeps borrowed slots valid: an object
    // variable is not replaced by stloc during a run.
    if (ip->index < 0 || ip->index >= localCount || right->kind > doubleKind) goto form_None;
    VBox* held = locals[ip->index].box();
    if (!held) goto form_None;
    store(*held, *right);
    --top;
    ++ip;
    FAST_NEXT();
}
form_LdcI4:
    if (top == end) goto form_None;
    *top++ = int32Slot(ip->index);
    ++ip;
    FAST_NEXT();
form_LdcI8:
    if (top == end) goto form_None;
    top->i64 = ip->i64;
    top->kind = int64Kind;
    top->type = static_cast<uint8_t>(NumberType::INT64);
    ++top;
    ++ip;
    FAST_NEXT();
// Both push a double; the declared type alone tells them apart, and later conversions and stores
// go by it.
form_LdcR4:
form_LdcR8:
    if (top == end) goto form_None;
    top->f64 = ip->r64;
    top->kind = doubleKind;
    top->type = static_cast<uint8_t>(ip->form == F::LdcR4 ? NumberType::FLOAT : NumberType::DOUBLE);
    ++top;
    ++ip;
    FAST_NEXT();
form_Dup:
    // Copies the slot as it is, so a duplicated address or object names the same variable or
    // element. On an empty window the slot below is a floor slot, and the instruction stops.
    if (top == end || top[-1].kind == floorKind) goto form_None;
    *top = top[-1];
    ++top;
    ++ip;
    FAST_NEXT();
form_Pop:
    if (top[-1].kind == floorKind) goto form_None;
    --top;
    ++ip;
    FAST_NEXT();

// Four forms of each operation. The plain one uses two slots; K takes the constant that follows;
// Store also writes the result to a local; VarK starts from a variable. A refused K continues as
// its ldc.i4: x % 0 pushes the 0, then Rem refuses and the full handler raises the failure. VarK
// builds its value in the free slot at top and counts it only on success. ip moves by the
// instructions joined: 1, 2, 2 and 3.
#define FAST_BINARY(name, apply)                                                                   \
    form_##name : right = top - 1;                                                                 \
    left = top - 2;                                                                                \
    if (!apply(*left, *right)) goto form_None;                                                     \
    --top;                                                                                         \
    ++ip;                                                                                          \
    FAST_NEXT();                                                                                   \
    form_##name##K : {                                                                             \
        const Slot constant = int32Slot(ip->index);                                                \
        if (top[-1].kind != int32Kind || !apply(top[-1], constant)) goto form_LdcI4;               \
        ip += 2;                                                                                   \
        FAST_NEXT();                                                                               \
    }                                                                                              \
    form_##name##Store : {                                                                         \
        right = top - 1;                                                                           \
        left = top - 2;                                                                            \
        VBox* held = ip->index >= 0 && ip->index < localCount ? locals[ip->index].box() : nullptr; \
        if (!held || !apply(*left, *right)) goto form_##name;                                      \
        store(*held, *left);                                                                       \
        top -= 2;                                                                                  \
        ip += 2;                                                                                   \
        FAST_NEXT();                                                                               \
    }                                                                                              \
    form_##name##VarK : {                                                                          \
        const VBox* held = int32s[ip->index];                                                      \
        if (top == end || !held) goto pushVariable;                                                \
        *top = int32Slot(held->v32, held->type);                                                   \
        if (!apply(*top, int32Slot(static_cast<int32_t>(ip->i64)))) goto pushVariable;             \
        ++top;                                                                                     \
        ip += 3;                                                                                   \
        FAST_NEXT();                                                                               \
    }
    FAST_BINARY(Add, addOf)
    FAST_BINARY(Sub, subOf)
    FAST_BINARY(Mul, mulOf)
    FAST_BINARY(And, andOf)
    FAST_BINARY(Or, orOf)
    FAST_BINARY(Xor, xorOf)
    FAST_BINARY(Shl, shlOf)
    FAST_BINARY(Shr, shrOf)
    FAST_BINARY(ShrUn, shrUnOf)
    FAST_BINARY(Rem, remOf)
#undef FAST_BINARY
#define FAST_SET(name, compare)                         \
    form_##name : right = top - 1;                      \
    left = top - 2;                                     \
    if (!setIf(*left, *right, compare)) goto form_None; \
    --top;                                              \
    ++ip;                                               \
    FAST_NEXT();
    FAST_SET(Ceq, std::equal_to<>())
    FAST_SET(Cgt, std::greater<>())
    FAST_SET(CgtUn, unsignedOf(std::greater<>()))
    FAST_SET(Clt, std::less<>())
    FAST_SET(CltUn, unsignedOf(std::less<>()))
#undef FAST_SET

form_Br:
    // The target is a position in the same body, so it is added to ops and not to ip.
    ip = ops + ip->index;
    FAST_NEXT();
form_BrLdlocRet:
    // Stops at the ldloc or the ret that it cannot run, as they would.
    ip = ops + ip->index;
    // ip already stands on the ldloc at the target, so continuing there runs its own record, which
    // refuses by itself. The operands are unchanged, as a br takes none.
    if (top == end || ip->index < 0 || ip->index >= localCount) FAST_NEXT();
    push(top, locals[ip->index]);
    ++ip;
    goto form_Ret;
form_StlocRet : {
    // Runs as the stloc where it cannot store, as the ret where it cannot return.
    right = top - 1;
    // The returned value is read back from the local after the store, as the ldloc would do. A
    // real stored in a single-precision local therefore returns rounded.
    VBox* held = ip->index >= 0 && ip->index < localCount ? locals[ip->index].box() : nullptr;
    if (!held || right->kind > doubleKind) goto form_Stloc;
    store(*held, *right);
    *right = numberSlot(*held);
    ip = ops + ip->i64;
    goto form_Ret;
}
form_Brtrue:
form_Brfalse:
    right = top - 1;
    // Object references and Int64 values are also legal conditions, but the full handler decides
    // on those.
    if (right->kind != int32Kind) goto form_None;
    --top;
    // The test that the value is not zero must equal the question whether the form is Brtrue. For
    // a 0, Brfalse compares false with false and jumps; Brtrue compares false with true and goes
    // on.
    ip = (right->i32 != 0) == (ip->form == F::Brtrue) ? ops + ip->index : ip + 1;
    FAST_NEXT();

// Vars and VarK read the variables' boxes and leave the slots alone, so they need no room above
// top. For a branch to 12 if local 0 is less than argument 1, index is 0, the low half of i64 is
// -2 and the high half 12. Not taken, they skip the two loads and the branch. A variable of
// another kind runs the first load alone, and the next record continues with its own form.
#define FAST_BRANCH(name, compare)                                                         \
    form_##name : right = top - 1;                                                         \
    left = top - 2;                                                                        \
    if (!bothInt32(*left, *right)) goto form_None;                                         \
    top -= 2;                                                                              \
    ip = compare(left->i32, right->i32) ? ops + ip->index : ip + 1;                        \
    FAST_NEXT();                                                                           \
    form_##name##Vars : {                                                                  \
        const VBox* a = int32s[ip->index];                                                 \
        const VBox* b = int32s[static_cast<int32_t>(ip->i64)];                             \
        if (!a || !b) goto pushVariable;                                                   \
        ip = compare(a->v32, b->v32) ? ops + static_cast<int32_t>(ip->i64 >> 32) : ip + 3; \
        FAST_NEXT();                                                                       \
    }                                                                                      \
    form_##name##VarK : {                                                                  \
        const VBox* a = int32s[ip->index];                                                 \
        if (!a) goto pushVariable;                                                         \
        ip = compare(a->v32, static_cast<int32_t>(ip->i64))                                \
                 ? ops + static_cast<int32_t>(ip->i64 >> 32)                               \
                 : ip + 3;                                                                 \
        FAST_NEXT();                                                                       \
    }
    FAST_BRANCH(Beq, std::equal_to<>())
    FAST_BRANCH(BneUn, std::not_equal_to<>())
    FAST_BRANCH(Bge, std::greater_equal<>())
    FAST_BRANCH(Bgt, std::greater<>())
    FAST_BRANCH(Ble, std::less_equal<>())
    FAST_BRANCH(Blt, std::less<>())
    FAST_BRANCH(BgeUn, unsignedOf(std::greater_equal<>()))
    FAST_BRANCH(BgtUn, unsignedOf(std::greater<>()))
    FAST_BRANCH(BleUn, unsignedOf(std::less_equal<>()))
    FAST_BRANCH(BltUn, unsignedOf(std::less<>()))
#undef FAST_BRANCH
// A fused form whose first instruction loads the variable that index names.
pushVariable : {
    // Executes one instruction of the fused group. This works because the records after the first
    // keep their separate forms, so the group goes on from ip + 1 as if it had not been joined.
    const HostObject* var = variable(ip->index, locals, localCount, args, argCount);
    if (top == end || !var) goto form_None;
    push(top, *var);
    ++ip;
    FAST_NEXT();
}
form_LdlenVar : {
    const HostArray* array = arrayVariable(ip->index, locals, localCount, args, argCount);
    if (top == end || !array) goto pushVariable;
    *top++ = int32Slot(static_cast<int32_t>(array->size()));
    // Skips the load, ldlen and conv.i4; the length is pushed as an Int32 at once.
    ip += 3;
    FAST_NEXT();
}
form_LdelemVars : {
    const HostArray* array = arrayVariable(ip->index, locals, localCount, args, argCount);
    // The element type lies in bits 32 to 39 of i64 and the conv.i8 flag in bit 40. The element is
    // loaded straight into the free slot at top, which counts only once top moves.
    const VBox* index = int32s[static_cast<int32_t>(ip->i64)];
    const auto type = static_cast<NumberType>((ip->i64 >> 32) & 0xff);
    if (top == end || !array || !index || !inBounds(*array, int32Slot(index->v32)) ||
        !loadElement(*array, static_cast<std::size_t>(index->v32), type, *top))
        goto pushVariable;
    // Widens with the sign, as conv.i8 does for an Int32, and skips that fourth instruction. For
    // an element that is no Int32 the flag is ignored and the conv.i8 runs from its own record.
    if ((ip->i64 >> 40 & 1) && top->kind == int32Kind) {
        top->i64 = top->i32;
        top->kind = int64Kind;
        top->type = static_cast<uint8_t>(NumberType::INT64);
        ip += 1;
    }
    ++top;
    ip += 3;
    FAST_NEXT();
}
form_VarPair : {
    const HostObject* a = variable(ip->index, locals, localCount, args, argCount);
    const HostObject* b =
        variable(static_cast<int32_t>(ip->i64), locals, localCount, args, argCount);
    // Asks for room for both values before pushing either. With room for one, pushVariable runs
    // the first load and the second stops by itself.
    if (end - top < 2 || !a || !b) goto pushVariable;
    push(top, *a);
    push(top, *b);
    ip += 2;
    FAST_NEXT();
}
form_BltLength : {
    const VBox* index = int32s[ip->index];
    const HostArray* array =
        arrayVariable(static_cast<int32_t>(ip->i64), locals, localCount, args, argCount);
    if (!index || !array) goto pushVariable;
    // A loop's test in one step: index against length, both as signed Int32. Falling through skips
    // five instructions: two loads, ldlen, conv.i4 and blt.
    ip = index->v32 < static_cast<int32_t>(array->size())
             ? ops + static_cast<int32_t>(ip->i64 >> 32)
             : ip + 5;
    FAST_NEXT();
}
form_IncLocal : {
    // Changes the box in place with wrapping addition and skips four instructions. For a local
    // that is no Int32 it runs as the ldloc; index means the same in both forms.
    VBox* held = int32s[ip->index];
    if (!held) goto form_Ldloc;
    held->v32 =
        static_cast<int32_t>(static_cast<uint32_t>(held->v32) + static_cast<uint32_t>(ip->i64));
    ip += 4;
    FAST_NEXT();
}

form_Conv:
    right = top - 1;
    if (right->kind > doubleKind) goto form_None;
    // The two conversions of an Int32 that need no box. The second changes only the declared type:
    // a BOOL flag becomes an INT32, which plainInt32 then accepts.
    if (right->kind == int32Kind && ip->index == static_cast<int32_t>(NumberType::INT64)) {
        right->i64 = right->i32;
        right->kind = int64Kind;
        right->type = static_cast<uint8_t>(NumberType::INT64);
    } else if (right->kind == int32Kind && ip->index == static_cast<int32_t>(NumberType::INT32)) {
        right->type = static_cast<uint8_t>(NumberType::INT32);
    } else {
        // Everything else is converted by the shared routine, so that rounding and truncation
        // follow the same rules as in the full handler.
        const auto type = static_cast<NumberType>(ip->index);
        *right = numberSlot(ValueOnStack::ConvertValue(boxOf(*right), type));
    }
    ++ip;
    FAST_NEXT();
form_Ldlen : {
    // The array's slot is replaced by the number, so the height stays the same. A null array stops
    // here.
    right = top - 1;
    const HostArray* array = arrayOf(*right);
    if (!array) goto form_None;
    *right = int32Slot(static_cast<int32_t>(array->size()));
    ++ip;
    FAST_NEXT();
}
form_Ldelem : {
    right = top - 1;
    left = top - 2;
    const HostArray* array = arrayOf(*left);
    const auto type = static_cast<NumberType>(ip->index);
    Slot loaded;
    // Kind, bounds and element type are settled before the array's slot is overwritten, so a
    // refusal still finds array and index in place.
    if (!array || !inBounds(*array, *right) ||
        !loadElement(*array, static_cast<std::size_t>(right->i32), type, loaded))
        goto form_None;
    *left = loaded;
    --top;
    ++ip;
    FAST_NEXT();
}
form_Stelem : {
    right = top - 1;
    // The order from below is array, index, value. An empty window refuses through arrayOf or
    // inBounds, as the floor slot is neither an object nor an Int32.
    const Slot& index = top[-2];
    HostArray* array = arrayOf(top[-3]);
    const auto type = static_cast<NumberType>(ip->index);
    if (!array || !inBounds(*array, index) ||
        !storeElement(*array, static_cast<std::size_t>(index.i32), type, *right))
        goto form_None;
    top -= 3;
    ++ip;
    FAST_NEXT();
}

// The library forms change nothing before they know the member would not fail.
form_ListAdd : {
    HostList* list = listOf(top[-2], *ip);
    if (!list || !plainInt32(top[-1])) goto form_None;
    // changed() comes after the checks and before the change, as in ListSetItem; a call that is
    // refused must not mark the list, because the member would then do so a second time.
    list->changed();
    list->items().emplace_back(top[-1].i32);
    top -= 2;
    ++ip;
    FAST_NEXT();
}
form_ListGetItem : {
    HostList* list = listOf(top[-2], *ip);
    right = top - 1;
    // One unsigned comparison covers both ends: -1 becomes 4294967295, which is not below the size
    // of any list an int32 can index.
    if (!list || !plainInt32(*right) || static_cast<uint32_t>(right->i32) >= list->items().size())
        goto form_None;
    // An item held in another alternative than int32_t goes to the member instead of being
    // converted here.
    const int32_t* item = int32Of(&list->items()[static_cast<uint32_t>(right->i32)]);
    if (!item) goto form_None;
    top[-2] = int32Slot(*item);
    --top;
    ++ip;
    FAST_NEXT();
}
form_ListSetItem : {
    HostList* list = listOf(top[-3], *ip);
    const Slot& index = top[-2];
    if (!list || !plainInt32(index) || !plainInt32(top[-1]) ||
        static_cast<uint32_t>(index.i32) >= list->items().size())
        goto form_None;
    list->changed();
    // Replaces the whole item, so the item's previous form does not matter, unlike in ListGetItem.
    list->items()[static_cast<uint32_t>(index.i32)] = HostObject(top[-1].i32);
    top -= 3;
    ++ip;
    FAST_NEXT();
}
form_ListCount : {
    HostList* list = listOf(top[-1], *ip);
    if (!list) goto form_None;
    top[-1] = int32Slot(static_cast<int32_t>(list->items().size()));
    ++ip;
    FAST_NEXT();
}
form_DictionaryGetItem : {
    HostDictionary* map = dictionaryOf(top[-2], *ip);
    if (!map || !plainInt32(top[-1])) goto form_None;
    // A missing key and a value in another form both give null, and the member itself then returns
    // or raises what is due.
    const int32_t* value = int32Of(map->findInt32(top[-1].i32));
    if (!value) goto form_None;
    top[-2] = int32Slot(*value);
    --top;
    ++ip;
    FAST_NEXT();
}
form_DictionarySetItem : {
    HostDictionary* map = dictionaryOf(top[-3], *ip);
    // Key and value must both be plain int32 before put is called, since after it there is no way
    // back to the full handler.
    if (!map || !plainInt32(top[-2]) || !plainInt32(top[-1])) goto form_None;
    map->put(HostObject(top[-2].i32), HostObject(top[-1].i32), true);
    top -= 3;
    ++ip;
    FAST_NEXT();
}
form_DictionaryContainsKey : {
    HostDictionary* map = dictionaryOf(top[-2], *ip);
    if (!map || !plainInt32(top[-1])) goto form_None;
    top[-2] = truthSlot(map->findInt32(top[-1].i32) != nullptr);
    --top;
    ++ip;
    FAST_NEXT();
}
form_DictionaryTryGetValue : {
    HostDictionary* map = dictionaryOf(top[-2], *ip);
    // The form stands at the ldloca before the call, so the slots hold just the dictionary and the
    // key; the address of the out variable is never pushed.
    VBox* out = ip->index < localCount ? locals[ip->index].box() : nullptr;
    if (!map || !plainInt32(top[-1]) || !out || out->type != NumberType::INT32) goto form_None;
    const HostObject* found = map->findInt32(top[-1].i32);
    const int32_t* value = int32Of(found);
    if (found && !value) goto form_None;
    // A missing key writes 0, the default of an int32, and pushes false. A key found with a value
    // of another form was refused on the line before, with the variable untouched.
    out->v32 = value ? *value : 0;
    top[-2] = truthSlot(found != nullptr);
    --top;
    ip += 2;
    FAST_NEXT();
}
form_EnumeratorMoveNext : {
    SequenceEnumerator* enumerator =
        ip->index < localCount ? enumeratorOf(locals[ip->index], *ip) : nullptr;
    bool more = false;
    // tryMoveNext is the last test, because it may advance the enumerator; a missing free slot has
    // to be noticed before that. The ldloca and the call are then both done.
    if (top == end || !enumerator || !enumerator->tryMoveNext(more)) goto form_None;
    *top++ = truthSlot(more);
    ip += 2;
    FAST_NEXT();
}
form_EnumeratorCurrent : {
    SequenceEnumerator* enumerator =
        ip->index < localCount ? enumeratorOf(locals[ip->index], *ip) : nullptr;
    // Null where there is no current item or it is no int32_t; the call then answers in its own
    // way.
    const int32_t* item = enumerator ? int32Of(enumerator->currentItem()) : nullptr;
    if (top == end || !item) goto form_None;
    *top++ = int32Slot(*item);
    ip += 2;
    FAST_NEXT();
}
form_Ldloca:
    if (top == end || ip->index < 0 || ip->index >= localCount) goto form_None;
    // The slot holds the local's number rather than a pointer to it. spill turns it into a
    // reference of the frame, which a light call does not have until it is materialized.
    top->kind = localKind;
    top->at = ip->index;
    ++top;
    ++ip;
    FAST_NEXT();
form_Ldfld : {
    right = top - 1;
    const Kestrum_Instance* instance = instanceAt(*right, locals);
    const auto* field = reinterpret_cast<const Field_Common_Kestrum*>(ip->i64);
    // fieldSlot may write its output before it refuses, so it works on a separate slot; otherwise
    // the object in right would be lost for the full handler.
    Slot loaded;
    if (!instance || !fieldSlot(field->Find(*instance), ip->index, loaded)) goto form_None;
    *right = loaded;
    ++ip;
    FAST_NEXT();
}
form_Stfld : {
    right = top - 1;
    Kestrum_Instance* instance = instanceAt(top[-2], locals);
    if (!instance || right->kind > doubleKind) goto form_None;
    const auto* field = reinterpret_cast<const Field_Common_Kestrum*>(ip->i64);
    // At gives a place to write to even where Find would give nothing. The converted number goes
    // into the object that the slot below names, so a structure in a local or an array is changed
    // in place.
    storeField(field->At(*instance), static_cast<NumberType>(ip->index & 0xff), *right);
    top -= 2;
    ++ip;
    FAST_NEXT();
}
form_Ldsfld : {
    const auto* field = reinterpret_cast<const Field_Common_Kestrum*>(ip->i64);
    // Writes directly into the free slot at top, which counts for nothing if the load is refused.
    if (top == end || !fieldSlot(field->Find(field->statics()), ip->index, *top)) goto form_None;
    ++top;
    ++ip;
    FAST_NEXT();
}
form_Stsfld : {
    right = top - 1;
    if (right->kind > doubleKind) goto form_None;
    const auto* field = reinterpret_cast<const Field_Common_Kestrum*>(ip->i64);
    storeField(field->At(field->statics()), static_cast<NumberType>(ip->index & 0xff), *right);
    --top;
    ++ip;
    FAST_NEXT();
}
form_IncStatic : {
    const auto* field = reinterpret_cast<const Field_Common_Kestrum*>(ip->i64);
    int32_t* held = field->At(field->statics()).edit<int32_t>();
    // Where the field does not hold an int32 yet, the four instructions run separately: Ldsfld
    // reads a missing value as 0 and Stsfld then stores one, so the next time this form succeeds.
    if (!held) goto form_Ldsfld;
    *held = int32Add(*held, ip[1].index);
    ip += 4;
    FAST_NEXT();
}
form_Ldelema : {
    right = top - 1;
    left = top - 2;
    HostArray* array = arrayOf(*left);
    HostObject* element = array && inBounds(*array, *right) ? array->object(right->i32) : nullptr;
    if (!element || !structureIn(*element)) goto form_None;
    // ref stays as it is and still names the array's holder; the kind and at turn the same slot
    // into an address. at is set from the index before the index's slot is dropped.
    left->kind = elementKind;
    left->at = right->i32;
    --top;
    ++ip;
    FAST_NEXT();
}
form_LdobjStloc : {
    right = top - 1;
    // Takes only the address of an element; a structure loaded through the address of a local goes
    // to the full handler.
    if (right->kind != elementKind || ip->index < 0 || ip->index >= localCount) goto form_None;
    auto& local = const_cast<HostObject&>(locals[ip->index]);
    // The handlers would hold a loaded copy of the local as an entry of its own, so that the
    // store could not write into it.
    if (!structureIn(local) || borrowed(base, right, local)) goto form_None;
    copyStructure(local, elementOf(*right));
    --top;
    ip += 2;
    FAST_NEXT();
}
form_Stobj : {
    right = top - 1;
    left = top - 2;
    // The source is read through its slot, so it may be a variable of this frame. Both sides must
    // be structures: the target was checked when its address was made, the source is checked here.
    if (left->kind != elementKind || right->kind != objectKind || !structureIn(*right->ref))
        goto form_None;
    copyStructure(elementOf(*left), *right->ref);
    top -= 2;
    ++ip;
    FAST_NEXT();
}

form_ElemAddr : {
    const HostObject* array = variable(ip->index, locals, localCount, args, argCount);
    // elementAt has verified both variables, so the second lookup below needs no null test. A
    // refusal falls back to pushing the two variables, after which Ldelema runs alone.
    if (top == end || !elementAt(*ip, locals, localCount, args, argCount)) goto form_VarPair;
    const VBox* index =
        variable(static_cast<int32_t>(ip->i64), locals, localCount, args, argCount)->box();
    top->ref = array;
    top->kind = elementKind;
    top->at = index->v32;
    ++top;
    ip += 3;
    FAST_NEXT();
}
form_ElemToLocal : {
    HostObject* element = elementAt(*ip, locals, localCount, args, argCount);
    // The joined instructions are two loads, ldelema, ldobj and stloc; the record at ip + 3 is the
    // LdobjStloc, whose index names the local.
    const int32_t local = ip[3].index;
    if (!element || local < 0 || local >= localCount) goto form_VarPair;
    auto& into = const_cast<HostObject&>(locals[local]);
    // The slots from base to top are searched for a borrowed view of the local. None of this group
    // has been pushed yet, so what is found there belongs to an enclosing expression.
    if (!structureIn(into) || borrowed(base, top, into)) goto form_VarPair;
    copyStructure(into, *element);
    ip += 5;
    FAST_NEXT();
}
form_ElemFromLocal : {
    HostObject* element = elementAt(*ip, locals, localCount, args, argCount);
    // Here the record at ip + 3 is the ldloc of the source. No check for borrowed slots is needed
    // on the local, which is only read.
    const int32_t local = ip[3].index;
    if (!element || local < 0 || local >= localCount || !structureIn(locals[local]))
        goto form_VarPair;
    copyStructure(*element, locals[local]);
    ip += 5;
    FAST_NEXT();
}
form_LdlocaFld : {
    Slot loaded;
    // ip[1] is the Ldfld that follows, with its own field and packed type. The address is not
    // pushed at all; the value takes its place.
    if (top == end || !localField(*ip, ip[1], locals, localCount, loaded)) goto form_Ldloca;
    *top++ = loaded;
    ip += 2;
    FAST_NEXT();
}
form_LdlocaDupFld : {
    Slot loaded;
    // Leaves the address below the value, ready for the Stfld of a statement such as s.x += 1. The
    // dup in between needs nothing from its record, hence ip[2].
    if (end - top < 2 || !localField(*ip, ip[2], locals, localCount, loaded)) goto form_Ldloca;
    top->kind = localKind;
    top->at = ip->index;
    top[1] = loaded;
    top += 2;
    ip += 3;
    FAST_NEXT();
}
// The statement writes nothing before its store, so a variable that holds no Int32 number runs
// the statement's instructions in their own forms from the first.
form_IncLocalBlt : {
    VBox* held = int32s[ip->index];
    if (!held) goto form_Ldloc;
    held->v32 =
        static_cast<int32_t>(static_cast<uint32_t>(held->v32) + static_cast<uint32_t>(ip->i64));
    // The increment is complete at this point, so ip moves on to the BltVars record before
    // anything else can refuse. Falling back from there runs that record's first load and does not
    // add a second time.
    ip += 4;
    const VBox* a = int32s[ip->index];
    const VBox* b = int32s[static_cast<int32_t>(ip->i64)];
    if (!a || !b) goto pushVariable;
    ip = a->v32 < b->v32 ? ops + static_cast<int32_t>(ip->i64 >> 32) : ip + 3;
    FAST_NEXT();
}
form_Int32Statement:
    // The low half of i64 is the first step's place in fastSteps and the high half the number of
    // instructions replaced. For c = a + b those are two loads, add and stloc, so ip moves by 4.
    // index names the first load, which is what pushVariable needs when the statement is refused.
    if (!runStatement(steps + static_cast<uint32_t>(ip->i64), int32s)) goto pushVariable;
    ip += static_cast<uint32_t>(ip->i64 >> 32);
    FAST_NEXT();
}
