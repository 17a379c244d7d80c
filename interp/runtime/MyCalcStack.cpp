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
        ++box->refcount;
        drainUnused(false);
    }
    entries_.emplace_back().object = std::move(box);
}

void MyCalcStack::PushObject(HostObject value) {
    entries_.emplace_back().object = std::move(value);
}

void MyCalcStack::PushNumber(const VBox& value) {
    // Boxes popped by generic handlers go back to the pool here too, or a loop that only pushes
    // numbers of its own would keep them all.
    if (!unused.empty()) drainUnused(false);
    Entry& entry = entries_.emplace_back();
    entry.number = value;
    entry.number.refcount = 0;
    entry.own = true;
}

const HostObject& MyCalcStack::Peek() {
    if (entries_.empty()) stackEmpty();
    Entry& top = entries_.back();
    if (top.own) {
        std::shared_ptr<VBox> box = boxOf(top.number);
        box->refcount = 1;
        top.object = std::move(box);
        top.own = false;
    }
    return top.object;
}

HostObject MyCalcStack::Pop() {
    if (entries_.empty()) stackEmpty();
    Entry& entry = entries_.back();
    if (entry.own) {
        std::shared_ptr<VBox> box = boxOf(entry.number);
        entries_.pop_back();
        unused.push(box);
        return box;
    }
    HostObject top = std::move(entry.object);
    entries_.pop_back();
    if (const std::shared_ptr<VBox>* box = top.boxPointer(); box && *box)
        if (--(*box)->refcount == 0) unused.push(*box);
    return top;
}

void MyCalcStack::ClearVBox() {
    drainUnused(true);
    entries_.clear();
}
