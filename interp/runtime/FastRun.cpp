#include "interp/runtime/FastRun.h"

#include <functional>

#include "interp/metadata/IlMethodBody.h"
#include "interp/runtime/CodeBody.h"
#include "interp/runtime/HostArray.h"
#include "interp/runtime/NativeType.h"
#include "interp/runtime/StackFrame.h"
#include "interp/runtime/VBox.h"
#include "interp/runtime/ValueOnStack.h"

namespace {

using Slot = FastRun::Slot;

constexpr uint8_t int32Kind = static_cast<uint8_t>(NumberOnStack::Int32);
constexpr uint8_t int64Kind = static_cast<uint8_t>(NumberOnStack::Int64);
constexpr uint8_t doubleKind = static_cast<uint8_t>(NumberOnStack::Double);

Slot numberSlot(const VBox& box) {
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

VBox boxOf(const Slot& slot) {
    VBox box(static_cast<NumberOnStack>(slot.kind), static_cast<NumberType>(slot.type));
    if (slot.kind == int32Kind)
        box.v32 = slot.i32;
    else if (slot.kind == int64Kind)
        box.v64 = slot.i64;
    else
        box.vDF = slot.f64;
    return box;
}

Slot int32Slot(int32_t v, NumberType type = NumberType::INT32) {
    Slot slot;
    slot.i32 = v;
    slot.kind = int32Kind;
    slot.type = static_cast<uint8_t>(type);
    return slot;
}

// The store of a number into a number local's box, as the handler's typed store does.
void store(VBox& held, const Slot& value) {
    if (value.kind == int32Kind && held.typeStack == NumberOnStack::Int32) {
        held.v32 = value.i32;
        return;
    }
    held.Set(boxOf(value));
    // A single-precision variable holds single-precision values.
    if (held.type == NumberType::FLOAT) held.vDF = static_cast<float>(held.vDF);
}

// Two numbers of one kind; the left takes the result. False for anything else, or for reals
// where the operation has no real form.
template <typename Op>
bool binary(Slot& left, const Slot& right, Op op, bool real = true) {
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
bool shift(Slot& left, const Slot& right, Op op) {
    if (left.kind != int32Kind || right.kind != int32Kind) return false;
    left.i32 = op(left.i32, right.i32 & 31);
    return true;
}

bool bothInt32(const Slot& left, const Slot& right) {
    return left.kind == int32Kind && right.kind == int32Kind;
}

auto unsignedOf = [](auto compare) {
    return [compare](int32_t a, int32_t b) {
        return compare(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
    };
};

HostArray* arrayOf(const Slot& slot) {
    if (slot.kind != FastRun::objectKind) return nullptr;
    const auto* array = slot.ref->get<std::shared_ptr<HostArray>>();
    return array ? array->get() : nullptr;
}

// The element kinds read and written here: the array's own, with its variant alternative.
bool plainElements(const HostArray& array, NumberType type) {
    return !array.elementType().isEnum() && array.elementType().numberType() == type;
}

bool loadElement(const HostObject& item, NumberType type, Slot& out) {
    out.type = static_cast<uint8_t>(type);
    switch (type) {
        case NumberType::INT32:
            if (const int32_t* v = item.get<int32_t>()) {
                out.kind = int32Kind;
                out.i32 = *v;
                return true;
            }
            return false;
        case NumberType::INT64:
            if (const int64_t* v = item.get<int64_t>()) {
                out.kind = int64Kind;
                out.i64 = *v;
                return true;
            }
            return false;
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

bool storeElement(HostObject& item, NumberType type, const Slot& value) {
    switch (type) {
        case NumberType::INT32:
            if (value.kind != int32Kind) return false;
            item = value.i32;
            return true;
        case NumberType::INT64:
            if (value.kind != int64Kind) return false;
            item = value.i64;
            return true;
        case NumberType::DOUBLE:
            if (value.kind != doubleKind) return false;
            item = value.f64;
            return true;
        default:
            return false;
    }
}

}  // namespace

void FastRun::bind(StackFrame& frame) {
    MySlotVar& slots = *frame.slotVar;
    locals_.resize(slots.Count());
    for (std::size_t i = 0; i < locals_.size(); ++i) locals_[i] = {slots[i].box(), &slots[i]};
    const std::size_t count = frame._params ? frame._params->size() : 0;
    args_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const HostObject& arg = (*frame._params)[i];
        args_[i] = {arg.box(), &arg};
    }
}

void FastRun::spill(StackFrame& frame, const Slot* top) {
    for (const Slot* slot = stack_.data(); slot != top; ++slot) {
        if (slot->kind == objectKind)
            frame.stackCalc.PushObject(*slot->ref);
        else
            frame.stackCalc.PushNumber(boxOf(*slot));
    }
}

bool FastRun::run(StackFrame& frame, const CodeBody& body) {
    using F = FastForm;
    const FastOp* const ops = body.fastOps.data();
    const int32_t count = static_cast<int32_t>(body.fastOps.size());
    int32_t pos = frame._codepos;
    // The flat stack starts empty: an instruction that takes operands waits for the handler.
    if (pos < 0 || pos >= count || ops[pos].form == F::None || ops[pos].pops > 0) return false;
    bind(frame);
    const std::size_t height = body.bodyNative().maxStack() + 1;
    if (stack_.size() < height) stack_.resize(height);
    Slot* const base = stack_.data();
    Slot* const end = base + height;
    Slot* top = base;
    const int32_t receiver = frame.isStatic() ? 0 : 1;
    bool ran = false;
    const Var* const locals = locals_.data();
    const auto localCount = static_cast<int32_t>(locals_.size());
    const auto argCount = static_cast<int32_t>(args_.size());

    for (; pos < count;) {
        const FastOp& op = ops[pos];
        if (top - base < op.pops) break;
        Slot* const right = top - 1;
        Slot* const left = top - 2;
        switch (op.form) {
            case F::None:
                goto stop;
            case F::Nop:
                break;
            case F::Ldloc:
            case F::Ldarg:
            case F::LdargParam: {
                if (top == end) goto stop;
                const bool local = op.form == F::Ldloc;
                const int32_t at = op.form == F::LdargParam ? op.index + receiver : op.index;
                if (at < 0 || at >= (local ? localCount : argCount)) goto stop;
                const Var& var = local ? locals[at] : args_[at];
                if (var.box) {
                    *top = numberSlot(*var.box);
                } else {
                    top->ref = var.object;
                    top->kind = objectKind;
                }
                ++top;
                break;
            }
            case F::Stloc: {
                if (op.index < 0 || op.index >= localCount) goto stop;
                VBox* held = locals[op.index].box;
                if (!held || right->kind == objectKind) goto stop;
                store(*held, *right);
                --top;
                break;
            }
            case F::LdcI4:
                if (top == end) goto stop;
                *top++ = int32Slot(op.index);
                break;
            case F::LdcI8:
                if (top == end) goto stop;
                top->i64 = op.i64;
                top->kind = int64Kind;
                top->type = static_cast<uint8_t>(NumberType::INT64);
                ++top;
                break;
            case F::LdcR4:
            case F::LdcR8:
                if (top == end) goto stop;
                top->f64 = op.r64;
                top->kind = doubleKind;
                top->type = static_cast<uint8_t>(op.form == F::LdcR4 ? NumberType::FLOAT
                                                                     : NumberType::DOUBLE);
                ++top;
                break;
            case F::Dup:
                if (top == end) goto stop;
                *top = *right;
                ++top;
                break;
            case F::Pop:
                --top;
                break;
            case F::Add:
                if (!binary(*left, *right, std::plus<>())) goto stop;
                --top;
                break;
            case F::Sub:
                if (!binary(*left, *right, std::minus<>())) goto stop;
                --top;
                break;
            case F::Mul:
                if (!binary(*left, *right, std::multiplies<>())) goto stop;
                --top;
                break;
            case F::And:
                if (!binary(*left, *right, std::bit_and<>(), false)) goto stop;
                --top;
                break;
            case F::Or:
                if (!binary(*left, *right, std::bit_or<>(), false)) goto stop;
                --top;
                break;
            case F::Xor:
                if (!binary(*left, *right, std::bit_xor<>(), false)) goto stop;
                --top;
                break;
            case F::Shl:
                if (!shift(*left, *right, [](int32_t a, int32_t n) {
                        return static_cast<int32_t>(static_cast<uint32_t>(a) << n);
                    }))
                    goto stop;
                --top;
                break;
            case F::Shr:
                if (!shift(*left, *right, [](int32_t a, int32_t n) { return a >> n; })) goto stop;
                --top;
                break;
            case F::ShrUn:
                if (!shift(*left, *right, [](int32_t a, int32_t n) {
                        return static_cast<int32_t>(static_cast<uint32_t>(a) >> n);
                    }))
                    goto stop;
                --top;
                break;
            case F::Ceq:
            case F::Cgt:
            case F::CgtUn:
            case F::Clt:
            case F::CltUn: {
                if (!bothInt32(*left, *right)) goto stop;
                const int32_t a = left->i32, b = right->i32;
                bool result = op.form == F::Ceq     ? a == b
                              : op.form == F::Cgt   ? a > b
                              : op.form == F::Clt   ? a < b
                              : op.form == F::CgtUn ? unsignedOf(std::greater<>())(a, b)
                                                    : unsignedOf(std::less<>())(a, b);
                *left = int32Slot(result ? 1 : 0, NumberType::BOOL);
                --top;
                break;
            }
            case F::Br:
                pos = op.index;
                ran = true;
                continue;
            case F::Brtrue:
            case F::Brfalse:
                if (right->kind != int32Kind) goto stop;
                --top;
                if ((right->i32 != 0) == (op.form == F::Brtrue)) {
                    pos = op.index;
                    ran = true;
                    continue;
                }
                break;
            case F::Beq:
            case F::BneUn:
            case F::Bge:
            case F::Bgt:
            case F::Ble:
            case F::Blt:
            case F::BgeUn:
            case F::BgtUn:
            case F::BleUn:
            case F::BltUn: {
                if (!bothInt32(*left, *right)) goto stop;
                const int32_t a = left->i32, b = right->i32;
                const auto ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
                bool taken = false;
                switch (op.form) {
                    case F::Beq:
                        taken = a == b;
                        break;
                    case F::BneUn:
                        taken = a != b;
                        break;
                    case F::Bge:
                        taken = a >= b;
                        break;
                    case F::Bgt:
                        taken = a > b;
                        break;
                    case F::Ble:
                        taken = a <= b;
                        break;
                    case F::Blt:
                        taken = a < b;
                        break;
                    case F::BgeUn:
                        taken = ua >= ub;
                        break;
                    case F::BgtUn:
                        taken = ua > ub;
                        break;
                    case F::BleUn:
                        taken = ua <= ub;
                        break;
                    default:
                        taken = ua < ub;
                        break;
                }
                top -= 2;
                if (taken) {
                    pos = op.index;
                    ran = true;
                    continue;
                }
                break;
            }
            case F::Conv: {
                if (right->kind == objectKind) goto stop;
                const auto type = static_cast<NumberType>(op.index);
                *right = numberSlot(ValueOnStack::ConvertValue(boxOf(*right), type));
                break;
            }
            case F::Ldlen: {
                const HostArray* array = arrayOf(*right);
                if (!array) goto stop;
                *right = int32Slot(static_cast<int32_t>(array->size()));
                break;
            }
            case F::Ldelem: {
                const HostArray* array = arrayOf(*left);
                const auto type = static_cast<NumberType>(op.index);
                if (!array || right->kind != int32Kind || !plainElements(*array, type)) goto stop;
                if (right->i32 < 0 || static_cast<std::size_t>(right->i32) >= array->size())
                    goto stop;
                Slot loaded;
                if (!loadElement(array->items()[right->i32], type, loaded)) goto stop;
                *left = loaded;
                --top;
                break;
            }
            case F::Stelem: {
                Slot* const index = top - 2;
                HostArray* array = arrayOf(*(top - 3));
                const auto type = static_cast<NumberType>(op.index);
                if (!array || index->kind != int32Kind || !plainElements(*array, type)) goto stop;
                if (index->i32 < 0 || static_cast<std::size_t>(index->i32) >= array->size())
                    goto stop;
                if (!storeElement(array->items()[index->i32], type, *right)) goto stop;
                top -= 3;
                break;
            }
        }
        ++pos;
        ran = true;
    }
stop:
    frame._codepos = pos;
    spill(frame, top);
    return ran;
}
