/*
 * Hands out number boxes from a per-thread pool, takes them back and converts values between
 * number types. MakeVBox pops a free box or allocates one, and UnUse pushes it back; a box that is
 * not given back is freed by its shared pointer. Convert and ConvertValue share one conversion
 * routine and differ in where the result lives.
 */
#include "interp/runtime/ValueOnStack.h"

#include "interp/runtime/HostObject.h"

#include "interp/runtime/FifoRing.h"
#include "interp/runtime/ICLRType.h"
#include "interp/runtime/NativeType.h"
#include "interp/runtime/NumberConversions.h"

namespace {

struct Pool {
    FifoRing<std::shared_ptr<VBox>> free;
    ValueOnStack::PoolCounters counters;
};

// Being thread-local, the pool needs no lock; a box released on another thread joins that thread's
// pool.
Pool& pool() {
    thread_local Pool perThread;
    return perThread;
}

// The conv table: the source value read in the target's stack kind, then cut to its width.
void convertInto(VBox& target, const VBox& source) {
    using NC = NumberConversions;
    const bool fromDouble = source.typeStack == NumberOnStack::Double;
    switch (target.type) {
        case NumberType::UINT32:
            target.v32 = static_cast<int32_t>(fromDouble ? NC::truncate<uint32_t>(source.vDF)
                                                         : source.ToUInt());
            return;
        // An Int32 source is zero-extended: -1 becomes 4294967295, not the 2^64 - 1 that ToUInt64
        // would give.
        case NumberType::UINT64:
            target.v64 = static_cast<int64_t>(fromDouble ? NC::truncate<uint64_t>(source.vDF)
                                              : source.typeStack == NumberOnStack::Int32
                                                  ? static_cast<uint32_t>(source.v32)
                                                  : static_cast<uint64_t>(source.v64));
            return;
        case NumberType::INT64:
            target.v64 = source.ToInt64();
            return;
        case NumberType::FLOAT:
        case NumberType::DOUBLE:
            target.vDF = source.ToDouble();
            return;
        // The narrow types are cut, then widened back into v32 by their own sign: 200 becomes -56
        // as SBYTE and stays 200 as BYTE.
        case NumberType::SBYTE:
            target.v32 = source.ToSByte();
            return;
        case NumberType::INT16:
            target.v32 = source.ToInt16();
            return;
        case NumberType::BYTE:
            target.v32 = source.ToByte();
            return;
        case NumberType::UINT16:
        case NumberType::CHAR:
            target.v32 = source.ToUInt16();
            return;
        default:
            target.v32 = source.ToInt();
            return;
    }
}

}  // namespace

NumberType ValueOnStack::GetTypeCode(const NativeType& type) {
    // Tested first so that an enum gets ENUM whatever numberType reports for it.
    if (type.isEnum()) return NumberType::ENUM;
    return type.numberType();
}

bool ValueOnStack::HasBox(NumberType code) {
    int value = static_cast<int>(code);
    return value >= 1 && value <= 16 && code != NumberType::INTPTR && code != NumberType::UINTPTR &&
           code != NumberType::DECIMAL;
}

std::shared_ptr<VBox> ValueOnStack::MakeVBox(NumberType code) {
    if (!HasBox(code)) return nullptr;
    Pool& p = pool();
    std::shared_ptr<VBox> box;
    if (p.free.empty()) {
        box = std::make_shared<VBox>(VBox::stackKindOf(code), code);
        ++p.counters.created;
    } else {
        // A reused box keeps the numbers of its last use, since only kind, type and refcount are
        // reset below; the caller must store a value before reading one.
        box = p.free.pop();
        ++p.counters.reused;
    }
    box->typeStack = VBox::stackKindOf(code);
    box->type = code;
    box->refcount = 0;
    return box;
}

std::shared_ptr<VBox> ValueOnStack::MakeVBox(const NativeType& type) {
    return MakeVBox(GetTypeCode(type));
}

std::shared_ptr<VBox> ValueOnStack::MakeVBox(const ICLRType* type) {
    if (!type || !type->TypeForSystem()) return nullptr;
    return MakeVBox(*type->TypeForSystem());
}

std::shared_ptr<VBox> ValueOnStack::MakeVBoxBool(bool b) {
    std::shared_ptr<VBox> box = MakeVBox(NumberType::BOOL);
    box->v32 = b ? 1 : 0;
    return box;
}

std::shared_ptr<VBox> ValueOnStack::Convert(const VBox& box, NumberType type) {
    std::shared_ptr<VBox> result = MakeVBox(type);
    if (result) convertInto(*result, box);
    return result;
}

VBox ValueOnStack::ConvertValue(const VBox& box, NumberType type) {
    VBox result(VBox::stackKindOf(type), type);
    convertInto(result, box);
    return result;
}

// The caller gives up the box: a pointer kept and used later would see the value of whoever gets
// it next. Releasing a box twice would queue it twice and hand it to two users.
void ValueOnStack::UnUse(std::shared_ptr<VBox> box) {
    if (!box) return;
    box->refcount = 0;
    pool().free.push(std::move(box));
}

void ValueOnStack::UnUseResult(HostObject& result) {
    const std::shared_ptr<VBox>* held = result.boxPointer();
    if (!held) return;
    // The pointer is copied before result is emptied, because held points into result. After that,
    // a use count of 1 means nobody else holds the box.
    std::shared_ptr<VBox> box = *held;
    result = HostObject();
    if (box.use_count() == 1) UnUse(std::move(box));
}

ValueOnStack::PoolCounters ValueOnStack::poolCounters() {
    PoolCounters counters = pool().counters;
    // Filled in on reading, as the pool does not keep this counter up to date.
    counters.free = pool().free.size();
    return counters;
}
