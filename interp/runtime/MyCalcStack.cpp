/*
 * Keeps the counts of number boxes as values move on and off the stack. Push raises a count, Pop
 * lowers it, and drainUnused hands idle boxes to ValueOnStack. An entry's own number becomes a box
 * only in Peek or Pop.
 */
#include "interp/runtime/MyCalcStack.h"

#include <cstdio>

#include "interp/runtime/HostException.h"
#include "interp/runtime/VBox.h"
#include "interp/runtime/ValueOnStack.h"

namespace {

[[noreturn]] void stackEmpty() {
    throw HostException(HostErrorKind::InvalidOperation, "Stack empty.");
}

}  // namespace

void MyCalcStack::drainUnused(bool reportHeld) {
    while (!unused.empty()) {
        std::shared_ptr<VBox> box = unused.pop();
        // A queued box may have been pushed again meanwhile; its count is then above 0 and it
        // merely leaves the queue.
        if (box->refcount == 0)
            ValueOnStack::UnUse(std::move(box));
        else if (reportHeld)
            std::puts("not zero.");
    }
}

std::shared_ptr<VBox> MyCalcStack::boxOf(const VBox& number) {
    std::shared_ptr<VBox> box = ValueOnStack::MakeVBox(number.type);
    box->typeStack = number.typeStack;
    box->v32 = number.v32;
    box->v64 = number.v64;
    box->vDF = number.vDF;
    return box;
}

void MyCalcStack::Push(std::shared_ptr<VBox> box) {
    if (box) {
        // Counted before the drain, or a box popped and pushed straight back would be recycled
        // while on the stack.
        ++box->refcount;
        drainUnused(false);
    }
    Entry& entry = grown();
    entry.object = std::move(box);
    entry.own = false;
}

void MyCalcStack::PushObject(HostObject value) {
    Entry& entry = grown();
    entry.object = std::move(value);
    entry.own = false;
}

const HostObject& MyCalcStack::Peek() {
    if (size_ == 0) stackEmpty();
    Entry& top = entries_[size_ - 1];
    if (top.own) {
        std::shared_ptr<VBox> box = boxOf(top.number);
        // The entry is the box's one holder, so a later Pop brings the count to 0.
        box->refcount = 1;
        top.object = std::move(box);
        top.own = false;
    }
    return top.object;
}

HostObject MyCalcStack::Pop() {
    if (size_ == 0) stackEmpty();
    Entry& entry = entries_[--size_];
    if (entry.own) {
        std::shared_ptr<VBox> box = boxOf(entry.number);
        unused.push(box);
        return box;
    }
    HostObject top = std::move(entry.object);
    entry.object = HostObject();
    if (const std::shared_ptr<VBox>* box = top.boxPointer(); box && *box)
        if (--(*box)->refcount == 0) unused.push(*box);
    return top;
}

void MyCalcStack::ClearVBox() {
    if (!unused.empty()) drainUnused(true);
    for (std::size_t i = 0; i < size_; ++i) entries_[i].object = HostObject();
    size_ = 0;
}
