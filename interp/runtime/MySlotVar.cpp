#include "interp/runtime/MySlotVar.h"

#include <cstdio>

#include "interp/runtime/HostException.h"
#include "interp/runtime/VBox.h"
#include "interp/runtime/ValueOnStack.h"

void MySlotVar::outOfRange() {
    throw HostException(HostErrorKind::Argument,
                        "Index was out of range. Must be non-negative and less than the size of "
                        "the collection.");
}

void MySlotVar::Add(std::shared_ptr<VBox> box) {
    if (box) ++box->refcount;
    slots_.emplace_back(std::move(box));
}

void MySlotVar::AddObject(HostObject value) {
    slots_.push_back(std::move(value));
}

void MySlotVar::Extend(std::size_t pos) {
    if (slots_.size() <= pos) slots_.resize(pos + 1);
}

void MySlotVar::Store(std::size_t pos, const HostObject& value) {
    Extend(pos);
    HostObject& slot = slots_[pos];
    if (!value.isNull() && value.isValueType()) {
        slot = value.memberwiseCopy();
        return;
    }
    if (VBox* held = slot.box()) {
        if (VBox* box = value.box())
            held->Set(*box);
        else
            held->SetDirect(value);
        return;
    }
    // The popped box may sit in the stack's unused queue and be recycled at the next push;
    // the slot keeps a counted copy instead, so the local cannot change behind its back.
    if (VBox* box = value.box()) {
        std::shared_ptr<VBox> copy = box->Clone();
        ++copy->refcount;
        slot = std::move(copy);
        return;
    }
    slot = value;
}

void MySlotVar::ClearVBox() {
    for (HostObject& slot : slots_) {
        const std::shared_ptr<VBox>* box = slot.boxPointer();
        if (!box || !*box) continue;
        if (--(*box)->refcount == 0)
            ValueOnStack::UnUse(*box);
        else
            std::puts("not zero.");
    }
    slots_.clear();
}
