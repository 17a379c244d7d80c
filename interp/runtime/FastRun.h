#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CodeBody;
class HostObject;
class StackFrame;
class ThreadContext;
class VBox;

// The typed path of the dispatch loop: runs a frame's instructions while they have a typed form
// (CodeBody::fastOps) and their operands are numbers, on flat slots of its own instead of the
// evaluation stack's entries. Locals and arguments are read and written in their boxes, so the
// frame stays what the handlers and the dump see. Where an instruction needs what it does not
// hold (an operand pushed before it began, an object, another number kind, a failure to raise)
// it stops before it, hands its slots to the evaluation stack and leaves it to the handler.
// A call of an interpreted method whose arguments are numbers enters the callee's frame and
// goes on in its body, the callee's values above the caller's; its return comes back the same
// way. Where such a callee stops, every caller's values go to its own evaluation stack first,
// so the frames are what the loop would have made.
class FastRun {
  public:
    explicit FastRun(ThreadContext& context) : context_(context) {}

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
        // NumberOnStack, objectKind, localKind or elementKind.
        uint8_t kind;
        // NumberType of a number.
        uint8_t type;
        // The local whose address a localKind slot is, the element's index in the array that
        // an elementKind slot's ref holds.
        int32_t at;
    };
    static constexpr uint8_t objectKind = 3;
    // The address of a local (ldloca), or of a structure element (ldelema) of an array that a
    // local or an argument holds.
    static constexpr uint8_t localKind = 5;
    static constexpr uint8_t elementKind = 6;
    // The number a slot below objectKind holds, as a box holds it.
    static VBox numberOf(const Slot& slot);

  private:
    // The kind of the slots below the first, which no handler takes.
    static constexpr uint8_t floorKind = 4;
    static constexpr std::size_t floorSlots = 3;
    // A caller waiting in the run for the callee it entered: its values lie in the flat stack
    // from base up to held, below the call's arguments.
    struct Level {
        StackFrame* frame;
        const CodeBody* body;
        std::size_t height;
        std::size_t base;
        std::size_t held;
        int32_t call;
    };
    void bind(StackFrame& frame);
    // The boxes of the variables that the body's forms read as Int32 numbers, null for those
    // that hold no Int32 number; arguments below the first local, the last first.
    VBox* const* bindInt32(const CodeBody& body);
    void spill(StackFrame& frame, const Slot* from, const Slot* top);
    // Room for a window of height slots above a floor slot at index floor.
    Slot* window(std::size_t floor, std::size_t height);

    ThreadContext& context_;
    // Grown, never shrunk: levels_[0, levelCount_) are the callers waiting now.
    std::vector<Level> levels_;
    std::size_t levelCount_ = 0;

    // The frame's locals and arguments, read in place: a number's box, else the object.
    const HostObject* locals_ = nullptr;
    const HostObject* args_ = nullptr;
    std::size_t localCount_ = 0;
    std::size_t argCount_ = 0;
    std::vector<Slot> stack_;
    std::vector<VBox*> int32s_;
};
