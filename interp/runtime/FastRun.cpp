#include "interp/runtime/FastRun.h"

#include <functional>

#include "interp/metadata/IlMethodBody.h"
#include "interp/runtime/CodeBody.h"
#include "interp/runtime/HostArray.h"
#include "interp/runtime/NativeType.h"
#include "interp/runtime/StackFrame.h"
#include "interp/runtime/ThreadContext.h"
#include "interp/runtime/VBox.h"
#include "interp/runtime/ValueOnStack.h"

namespace {

using Slot = FastRun::Slot;

// The handlers' helpers belong in the loop's body: called, they would cost more than their work.
#define FAST_INLINE [[gnu::always_inline]] inline

constexpr uint8_t int32Kind = static_cast<uint8_t>(NumberOnStack::Int32);
constexpr uint8_t int64Kind = static_cast<uint8_t>(NumberOnStack::Int64);
constexpr uint8_t doubleKind = static_cast<uint8_t>(NumberOnStack::Double);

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

FAST_INLINE VBox boxOf(const Slot& slot) {
    VBox box(static_cast<NumberOnStack>(slot.kind), static_cast<NumberType>(slot.type));
    if (slot.kind == int32Kind)
        box.v32 = slot.i32;
    else if (slot.kind == int64Kind)
        box.v64 = slot.i64;
    else
        box.vDF = slot.f64;
    return box;
}

FAST_INLINE Slot int32Slot(int32_t v, NumberType type = NumberType::INT32) {
    Slot slot;
    slot.i32 = v;
    slot.kind = int32Kind;
    slot.type = static_cast<uint8_t>(type);
    return slot;
}

// The store of a number into a number local's box, as the handler's typed store does.
FAST_INLINE void store(VBox& held, const Slot& value) {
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
    held.Set(boxOf(value));
    // A single-precision variable holds single-precision values.
    if (held.type == NumberType::FLOAT) held.vDF = static_cast<float>(held.vDF);
}

// Two numbers of one kind; the left takes the result. False for anything else, or for reals
// where the operation has no real form.
template <typename Op>
FAST_INLINE bool binary(Slot& left, const Slot& right, Op op, bool real = true) {
    if (left.kind != right.kind) return false;
    if (left.kind == int32Kind) {
        left.i32 = static_cast<int32_t>(
            op(static_cast<uint32_t>(left.i32), static_cast<uint32_t>(right.i32)));
        return true;
    }
    if (left.kind == int64Kind) {
        left.i64 = static_cast<int64_t>(
            op(static_cast<uint64_t>(left.i64), static_cast<uint64_t>(right.i64)));
        return true;
    }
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
    if (left.kind != int32Kind || right.kind != int32Kind) return false;
    left.i32 = op(left.i32, right.i32 & 31);
    return true;
}

FAST_INLINE bool bothInt32(const Slot& left, const Slot& right) {
    return left.kind == int32Kind && right.kind == int32Kind;
}

auto addOf = [](Slot& left, const Slot& right) { return binary(left, right, std::plus<>()); };
auto subOf = [](Slot& left, const Slot& right) { return binary(left, right, std::minus<>()); };
auto mulOf = [](Slot& left, const Slot& right) { return binary(left, right, std::multiplies<>()); };
auto andOf = [](Slot& left, const Slot& right) {
    return binary(left, right, std::bit_and<>(), false);
};
auto orOf = [](Slot& left, const Slot& right) {
    return binary(left, right, std::bit_or<>(), false);
};
auto xorOf = [](Slot& left, const Slot& right) {
    return binary(left, right, std::bit_xor<>(), false);
};
auto shlOf = [](Slot& left, const Slot& right) {
    return shift(left, right, [](int32_t a, int32_t n) {
        return static_cast<int32_t>(static_cast<uint32_t>(a) << n);
    });
};
auto shrOf = [](Slot& left, const Slot& right) {
    return shift(left, right, [](int32_t a, int32_t n) { return a >> n; });
};
auto shrUnOf = [](Slot& left, const Slot& right) {
    return shift(left, right, [](int32_t a, int32_t n) {
        return static_cast<int32_t>(static_cast<uint32_t>(a) >> n);
    });
};

// A local (index >= 0) or an argument (-1 - position); null past their ends.
FAST_INLINE const HostObject* variable(int32_t v, const HostObject* locals, int32_t localCount,
                                       const HostObject* args, int32_t argCount) {
    const bool local = v >= 0;
    const int32_t at = local ? v : -1 - v;
    if (at >= (local ? localCount : argCount)) return nullptr;
    return (local ? locals : args) + at;
}

// The box of such a variable holding an Int32 number.
FAST_INLINE const VBox* int32Variable(int32_t v, const HostObject* locals, int32_t localCount,
                                      const HostObject* args, int32_t argCount) {
    const HostObject* var = variable(v, locals, localCount, args, argCount);
    const VBox* box = var ? var->box() : nullptr;
    return box && box->typeStack == NumberOnStack::Int32 ? box : nullptr;
}

// The array that such a variable holds.
FAST_INLINE const HostArray* arrayVariable(int32_t v, const HostObject* locals, int32_t localCount,
                                           const HostObject* args, int32_t argCount) {
    const HostObject* var = variable(v, locals, localCount, args, argCount);
    const auto* held = var && !var->box() ? var->get<std::shared_ptr<HostArray>>() : nullptr;
    return held ? held->get() : nullptr;
}

// The comparison of two Int32 numbers as the flag the left one becomes.
template <typename Compare>
FAST_INLINE bool setIf(Slot& left, const Slot& right, Compare compare) {
    if (!bothInt32(left, right)) return false;
    left = int32Slot(compare(left.i32, right.i32) ? 1 : 0, NumberType::BOOL);
    return true;
}

FAST_INLINE void push(Slot*& top, const HostObject& var) {
    if (const VBox* box = var.box()) {
        *top = numberSlot(*box);
    } else {
        top->ref = &var;
        top->kind = FastRun::objectKind;
    }
    ++top;
}

auto unsignedOf = [](auto compare) {
    return [compare](int32_t a, int32_t b) {
        return compare(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
    };
};

FAST_INLINE HostArray* arrayOf(const Slot& slot) {
    if (slot.kind != FastRun::objectKind) return nullptr;
    const auto* array = slot.ref->get<std::shared_ptr<HostArray>>();
    return array ? array->get() : nullptr;
}

// The element kinds read and written here: the array's own, with its variant alternative.
FAST_INLINE bool plainElements(const HostArray& array, NumberType type) {
    return !array.elementType().isEnum() && array.elementType().numberType() == type;
}

FAST_INLINE bool inBounds(const HostArray& array, const Slot& index) {
    return index.kind == int32Kind && index.i32 >= 0 &&
           static_cast<std::size_t>(index.i32) < array.size();
}

// An integer element held as its own alternative, into the slot's field of that kind.
template <typename T>
FAST_INLINE bool loadAs(const HostObject& item, uint8_t kind, T Slot::*field, Slot& out) {
    const T* v = item.get<T>();
    if (!v) return false;
    out.kind = kind;
    out.*field = *v;
    return true;
}

FAST_INLINE bool loadElement(const HostObject& item, NumberType type, Slot& out) {
    out.type = static_cast<uint8_t>(type);
    switch (type) {
        case NumberType::INT32:
            return loadAs(item, int32Kind, &Slot::i32, out);
        case NumberType::INT64:
            return loadAs(item, int64Kind, &Slot::i64, out);
        case NumberType::FLOAT:
        case NumberType::DOUBLE: {
            const float* f = item.get<float>();
            const double* d = item.get<double>();
            if (!f && !d) return false;
            out.kind = doubleKind;
            out.f64 = f ? *f : *d;
            return true;
        }
        default:
            return false;
    }
}

// An element of a number array holds its type's alternative from the start: it changes in
// place.
template <typename T>
FAST_INLINE bool storeAs(HostObject& item, T value) {
    T* held = item.edit<T>();
    if (!held) return false;
    *held = value;
    return true;
}

FAST_INLINE bool storeElement(HostObject& item, NumberType type, const Slot& value) {
    switch (type) {
        case NumberType::INT32:
            return value.kind == int32Kind && storeAs(item, value.i32);
        case NumberType::INT64:
            return value.kind == int64Kind && storeAs(item, value.i64);
        case NumberType::DOUBLE:
            return value.kind == doubleKind && storeAs(item, value.f64);
        default:
            return false;
    }
}

}  // namespace

void FastRun::bind(StackFrame& frame) {
    MySlotVar& slots = *frame.slotVar;
    localCount_ = slots.Count();
    locals_ = slots.data();
    argCount_ = frame._params ? frame._params->size() : 0;
    args_ = frame._params ? frame._params->data() : nullptr;
}

VBox FastRun::numberOf(const Slot& slot) {
    return boxOf(slot);
}

FAST_INLINE void FastRun::spill(StackFrame& frame, const Slot* from, const Slot* top) {
    for (const Slot* slot = from; slot != top; ++slot) {
        if (slot->kind == objectKind)
            frame.stackCalc.PushObject(*slot->ref);
        else
            frame.stackCalc.PushNumber(boxOf(*slot));
    }
}

FastRun::Slot* FastRun::window(std::size_t floor, std::size_t height) {
    if (stack_.size() < floor + 1 + height) stack_.resize((floor + 1 + height) * 2);
    // The callee's instructions stop at its floor instead of reading its caller's values.
    stack_[floor].kind = floorKind;
    return stack_.data() + floor + 1;
}

// Handlers are labels: under GCC and clang each ends in its own indirect jump, elsewhere in
// a switch over the forms. Nothing in them raises a failure: what would fail stops the run,
// and the instruction's handler raises it with the frame on that instruction.
#if defined(__GNUC__)
#define FAST_NEXT() goto* labels[static_cast<uint8_t>(ip->form)]
#else
#define FAST_NEXT() goto dispatch
#endif

bool FastRun::run(StackFrame& entry, const CodeBody& entryBody) {
    using F = FastForm;
    const FastOp* ops = entryBody.fastOps.data();
    const auto count = static_cast<int32_t>(entryBody.opCodes.size());
    const int32_t pos = entry._codepos;
    // The flat stack starts empty: an instruction that takes operands waits for the handler.
    if (pos < 0 || pos >= count || ops[pos].form == F::None || ops[pos].pops > 0 || ops[pos].brief)
        return false;
    // Callers that a failure thrown while entering a call left behind.
    levelCount_ = 0;
    StackFrame* frame = &entry;
    const CodeBody* body = &entryBody;
    bind(*frame);
    // Below the first slot lie slots of a kind that no handler takes: an instruction whose
    // operands were pushed before this run began stops instead of reading them.
    std::size_t height = entryBody.bodyNative().maxStack() + 1;
    if (stack_.size() < height + floorSlots) {
        stack_.resize(height + floorSlots);
        for (std::size_t i = 0; i < floorSlots; ++i) stack_[i].kind = floorKind;
    }
    Slot* base = stack_.data() + floorSlots;
    Slot* end = base + height;
    Slot* top = base;
    int32_t receiver = frame->isStatic() ? 0 : 1;
    const HostObject* locals = locals_;
    const HostObject* args = args_;
    auto localCount = static_cast<int32_t>(localCount_);
    auto argCount = static_cast<int32_t>(argCount_);
    const FastOp* ip = ops + pos;
    const FastOp* const first = ip;
    // A call made here leaves the entry frame elsewhere: the run went on even where ip is back.
    bool called = false;
#if defined(__GNUC__)
    static void* const labels[] = {
#define FAST_LABEL(name) &&form_##name,
#define FAST_LABEL_K(name) &&form_##name##K,
#define FAST_LABEL_STORE(name) &&form_##name##Store,
#define FAST_LABEL_VARS(name) &&form_##name##Vars,
#define FAST_LABEL_VAR_K(name) &&form_##name##VarK,
        FAST_PLAIN_FORMS(FAST_LABEL) FAST_BINARY_FORMS(FAST_LABEL_K)
            FAST_BINARY_FORMS(FAST_LABEL_STORE) FAST_BRANCH_FORMS(FAST_LABEL_VARS)
                FAST_BINARY_FORMS(FAST_LABEL_VAR_K)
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
        FAST_BRANCH_FORMS(FAST_CASE_VARS) FAST_BINARY_FORMS(FAST_CASE_VAR_K)
#undef FAST_CASE
#undef FAST_CASE_K
#undef FAST_CASE_STORE
#undef FAST_CASE_VARS
#undef FAST_CASE_VAR_K
    }
#endif

form_None:
    frame->_codepos = static_cast<int32_t>(ip - ops);
    if (levelCount_ > 0) {
        for (const Level* level = levels_.data(); level != levels_.data() + levelCount_; ++level)
            spill(*level->frame, stack_.data() + level->base, stack_.data() + level->held);
        levelCount_ = 0;
    }
    spill(*frame, base, top);
    return called || ip != first;
form_Call : {
    const auto at = static_cast<int32_t>(ip - ops);
    std::size_t taken = 0;
    StackFrame* callee = context_.enterTyped(*body, at, base, top, taken);
    if (!callee) goto form_None;
    called = true;
    frame->_codepos = at;
    const auto held = static_cast<std::size_t>(top - stack_.data()) - taken;
    if (levelCount_ == levels_.size()) levels_.resize(levelCount_ * 2 + 16);
    levels_[levelCount_++] = {frame, body, height, static_cast<std::size_t>(base - stack_.data()),
                              held,  at};
    frame = callee;
    body = callee->codebody();
    height = body->bodyNative().maxStack() + 1;
    base = window(held, height);
    top = base;
    ip = body->fastOps.data();
    goto rebind;
}
form_Ret : {
    // The entry frame returns through the loop; so does anything but one number.
    if (levelCount_ == 0 || top != base + 1 || base->kind > doubleKind) goto form_None;
    const Slot result = *base;
    const bool returns = context_.returnedTyped();
    const Level& caller = levels_[--levelCount_];
    frame = caller.frame;
    body = caller.body;
    height = caller.height;
    base = stack_.data() + caller.base;
    top = stack_.data() + caller.held;
    if (returns) *top++ = result;
    ip = body->fastOps.data() + caller.call + 1;
    goto rebind;
}
// The loop goes on in another frame: its locals, arguments and window.
rebind:
    ops = body->fastOps.data();
    end = base + height;
    receiver = frame->isStatic() ? 0 : 1;
    bind(*frame);
    locals = locals_;
    args = args_;
    localCount = static_cast<int32_t>(localCount_);
    argCount = static_cast<int32_t>(argCount_);
    FAST_NEXT();
form_Nop:
    ++ip;
    FAST_NEXT();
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
        const VBox* held = int32Variable(ip->index, locals, localCount, args, argCount);           \
        if (top == end || !held) goto pushVariable;                                                \
        *top = numberSlot(*held);                                                                  \
        apply(*top, int32Slot(static_cast<int32_t>(ip->i64)));                                     \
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
    ip = ops + ip->index;
    FAST_NEXT();
form_Brtrue:
form_Brfalse:
    right = top - 1;
    if (right->kind != int32Kind) goto form_None;
    --top;
    ip = (right->i32 != 0) == (ip->form == F::Brtrue) ? ops + ip->index : ip + 1;
    FAST_NEXT();

#define FAST_BRANCH(name, compare)                                                            \
    form_##name : right = top - 1;                                                            \
    left = top - 2;                                                                           \
    if (!bothInt32(*left, *right)) goto form_None;                                            \
    top -= 2;                                                                                 \
    ip = compare(left->i32, right->i32) ? ops + ip->index : ip + 1;                           \
    FAST_NEXT();                                                                              \
    form_##name##Vars : {                                                                     \
        const VBox* a = int32Variable(ip->index, locals, localCount, args, argCount);         \
        const VBox* b =                                                                       \
            int32Variable(static_cast<int32_t>(ip->i64), locals, localCount, args, argCount); \
        if (!a || !b) goto pushVariable;                                                      \
        ip = compare(a->v32, b->v32) ? ops + static_cast<int32_t>(ip->i64 >> 32) : ip + 3;    \
        FAST_NEXT();                                                                          \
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
    ip += 3;
    FAST_NEXT();
}
form_LdelemVars : {
    const HostArray* array = arrayVariable(ip->index, locals, localCount, args, argCount);
    const VBox* index =
        int32Variable(static_cast<int32_t>(ip->i64), locals, localCount, args, argCount);
    const auto type = static_cast<NumberType>((ip->i64 >> 32) & 0xff);
    if (top == end || !array || !index || !inBounds(*array, int32Slot(index->v32)) ||
        !plainElements(*array, type) || !loadElement(array->items()[index->v32], type, *top))
        goto pushVariable;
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
    if (end - top < 2 || !a || !b) goto pushVariable;
    push(top, *a);
    push(top, *b);
    ip += 2;
    FAST_NEXT();
}
form_BltLength : {
    const VBox* index = int32Variable(ip->index, locals, localCount, args, argCount);
    const HostArray* array =
        arrayVariable(static_cast<int32_t>(ip->i64), locals, localCount, args, argCount);
    if (!index || !array) goto pushVariable;
    ip = index->v32 < static_cast<int32_t>(array->size())
             ? ops + static_cast<int32_t>(ip->i64 >> 32)
             : ip + 5;
    FAST_NEXT();
}
form_IncLocal : {
    VBox* held = ip->index >= 0 && ip->index < localCount ? locals[ip->index].box() : nullptr;
    if (!held || held->typeStack != NumberOnStack::Int32) goto form_Ldloc;
    held->v32 =
        static_cast<int32_t>(static_cast<uint32_t>(held->v32) + static_cast<uint32_t>(ip->i64));
    ip += 4;
    FAST_NEXT();
}

form_Conv:
    right = top - 1;
    if (right->kind > doubleKind) goto form_None;
    if (right->kind == int32Kind && ip->index == static_cast<int32_t>(NumberType::INT64)) {
        right->i64 = right->i32;
        right->kind = int64Kind;
        right->type = static_cast<uint8_t>(NumberType::INT64);
    } else if (right->kind == int32Kind && ip->index == static_cast<int32_t>(NumberType::INT32)) {
        right->type = static_cast<uint8_t>(NumberType::INT32);
    } else {
        const auto type = static_cast<NumberType>(ip->index);
        *right = numberSlot(ValueOnStack::ConvertValue(boxOf(*right), type));
    }
    ++ip;
    FAST_NEXT();
form_Ldlen : {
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
    if (!array || !inBounds(*array, *right) || !plainElements(*array, type)) goto form_None;
    Slot loaded;
    if (!loadElement(array->items()[right->i32], type, loaded)) goto form_None;
    *left = loaded;
    --top;
    ++ip;
    FAST_NEXT();
}
form_Stelem : {
    right = top - 1;
    const Slot& index = top[-2];
    HostArray* array = arrayOf(top[-3]);
    const auto type = static_cast<NumberType>(ip->index);
    if (!array || !inBounds(*array, index) || !plainElements(*array, type)) goto form_None;
    if (!storeElement(array->items()[index.i32], type, *right)) goto form_None;
    top -= 3;
    ++ip;
    FAST_NEXT();
}
}
