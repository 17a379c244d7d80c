#include "interp/runtime/MyCalcStack.h"

#include <cstdio>

#include "interp/runtime/HostException.h"
#include "interp/runtime/VBox.h"
#include "interp/runtime/ValueOnStack.h"

void MyCalcStack::drainUnused(bool reportHeld) {
    while (!unused.empty()) {
        std::shared_ptr<VBox> box = unused.pop();
        if (box->refcount == 0)
            ValueOnStack::UnUse(std::move(box));
        else if (reportHeld)
            std::puts("not zero.");
    }
}

void MyCalcStack::Push(std::shared_ptr<VBox> box) {
    if (box) {
        ++box->refcount;
        drainUnused(false);
    }
    entries_.emplace_back(std::move(box));
}

void MyCalcStack::PushObject(HostObject value) {
    entries_.push_back(std::move(value));
}

const HostObject& MyCalcStack::Peek() const {
    if (entries_.empty()) throw HostException(HostErrorKind::InvalidOperation, "Stack empty.");
    return entries_.back();
}

HostObject MyCalcStack::Pop() {
    if (entries_.empty()) throw HostException(HostErrorKind::InvalidOperation, "Stack empty.");
    HostObject top = std::move(entries_.back());
    entries_.pop_back();
    if (const std::shared_ptr<VBox>* box = top.boxPointer(); box && *box)
        if (--(*box)->refcount == 0) unused.push(*box);
    return top;
}

void MyCalcStack::ClearVBox() {
    drainUnused(true);
    entries_.clear();
}
