#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CodeBody;
class HostObject;
class StackFrame;
class VBox;

// The typed path of the dispatch loop: runs a frame's instructions while they have a typed form
// (CodeBody::fastOps) and their operands are numbers, on flat slots of its own instead of the
// evaluation stack's entries. Locals and arguments are read and written in their boxes, so the
// frame stays what the handlers and the dump see. Where an instruction needs what it does not
// hold (an operand pushed before it began, an object, another number kind, a failure to raise)
// it stops before it, hands its slots to the evaluation stack and leaves it to the handler.
class FastRun {
  public:
    // False when not one instruction ran. The caller checks budget and trace, which this
    // path does not keep.
    bool run(StackFrame& frame, const CodeBody& body);

    // A value on the flat stack: a number in its stack kind, or an object that a local or an
    // argument holds (borrowed: nothing here overwrites those while it runs).
    struct Slot {
        union {
            int32_t i32;
            int64_t i64;
            double f64;
            const HostObject* ref;
        };
        // NumberOnStack, or objectKind.
        uint8_t kind;
        // NumberType of a number.
        uint8_t type;
    };
    static constexpr uint8_t objectKind = 3;

  private:
    // The kind of the slots below the first, which no handler takes.
    static constexpr uint8_t floorKind = 4;
    static constexpr std::size_t floorSlots = 3;
    void bind(StackFrame& frame);
    // The boxes of the variables that the body's forms read as Int32 numbers, null for those
    // that hold no Int32 number; arguments below the first local, the last first.
    VBox* const* bindInt32(const CodeBody& body);
    void spill(StackFrame& frame, const Slot* top);

    // The frame's locals and arguments, read in place: a number's box, else the object.
    const HostObject* locals_ = nullptr;
    const HostObject* args_ = nullptr;
    std::size_t localCount_ = 0;
    std::size_t argCount_ = 0;
    std::vector<Slot> stack_;
    std::vector<VBox*> int32s_;
};
