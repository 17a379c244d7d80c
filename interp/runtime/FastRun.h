#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "interp/runtime/CodeBody.h"
#include "interp/runtime/HostObject.h"

class IMethod;
class Kestrum_Instance;
class Method_Common_Kestrum;
class StackFrame;
class ThreadContext;
class VBox;

// The typed path of the dispatch loop: runs a frame's instructions while they have a typed form
// (CodeBody::fastOps) and their operands are numbers, on flat slots of its own instead of the
// evaluation stack's entries. Locals and arguments are read and written in their boxes, so the
// frame stays what the handlers and the dump see. Where an instruction needs what it does not
// hold (an operand pushed before it began, an object, another number kind, a failure to raise)
// it stops before it, hands its slots to the evaluation stack and leaves it to the handler.
// A call of an interpreted method whose arguments are numbers goes on in the callee's body, the
// callee's values above the caller's; its return comes back the same way. A callee whose
// locals are numbers runs as a light call, without a frame or an activation: those are made,
// outermost first, only where the run stops inside it. Where such a callee stops, every
// caller's values go to its own evaluation stack first, so the frames are what the loop would
// have made.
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

  public:
    // The interpreted method that a call made by the run runs (ThreadContext::typedCallee).
    struct Callee {
        Method_Common_Kestrum* runs = nullptr;
        // The method the site names, and the one whose parameters say which are single.
        IMethod* named = nullptr;
        const Method_Common_Kestrum* params = nullptr;
        const CodeBody* code = nullptr;
        // The receiver the callee gets, where it has one: the object of a call of its method,
        // borrowed from the caller's variable or element that holds it, or a delegate's target.
        const HostObject* receiver = nullptr;
        HostObject self;
        // The parameters after the receiver.
        std::size_t count = 0;
        bool returns = false;
    };
    // A call that the run made without a frame: what the loop's frame and activation would
    // hold, made only when the run stops inside it (ThreadContext::materialize). Its number
    // variables are boxes of its own, kept for the next call at the same depth.
    struct Light {
        Method_Common_Kestrum* runs = nullptr;
        IMethod* named = nullptr;
        const CodeBody* body = nullptr;
        bool returns = false;
        bool isStatic = true;
        // Where the caller holds the receiver, which args[0] then refers to without owning it:
        // nothing that runs before the light call returns or becomes a frame replaces it.
        const HostObject* receiverFrom = nullptr;
        // The receiver first where there is one, then the numbers as the frame would hold them:
        // argCount of them, the boxes beside them (null for the receiver).
        std::vector<HostObject> args;
        std::vector<VBox*> argBoxes;
        std::size_t argCount = 0;
        std::vector<HostObject> locals;
        std::vector<VBox*> localBoxes;
        // As bindInt32 finds them, the arguments below the first local.
        std::vector<VBox*> int32s;
        // The body whose locals and their int32 boxes locals and int32s hold.
        const CodeBody* bound = nullptr;
    };

  private:
    // A caller waiting in the run for the callee it entered: its values lie in the flat stack
    // from base up to held, below the call's arguments. The variables it had bound stay valid
    // while a light callee runs, which binds none of the frame's.
    struct Level {
        StackFrame* frame;
        Light* light;
        const CodeBody* body;
        std::size_t height;
        std::size_t base;
        std::size_t held;
        // The call's form in body.
        const FastOp* call;
        // 1 where its variables start with a receiver.
        int32_t receiver;
        const HostObject* locals;
        const HostObject* args;
        int32_t localCount;
        int32_t argCount;
        VBox* const* int32s;
    };
    // The record's locals as the body's, boxes of their own (apart from the loop: rare).
    [[gnu::cold, gnu::noinline]] static void bindLight(Light& light, const CodeBody& code);
    // A box of its own for the record's argument at p.
    [[gnu::cold, gnu::noinline]] static void addBox(Light& light, std::size_t p);
    // The light call at the next depth for the callee the context found, its arguments taken
    // from the slots; null where the callee's locals are not all numbers.
    Light* enterLight(Callee& callee, const Slot* args);
    // The light call of a site whose direct body the record at the next depth was last bound
    // to, the caller's values in [from, top) all numbers and its arguments at the top; null
    // where enterLight decides.
    Light* enterDirect(const CodeBody::CallSite& site, const Slot* from, const Slot* top);
    // A number argument into the light call's box at p, as the frame's own arguments take it.
    static void passNumber(Light& light, std::size_t p, const Slot& arg, bool single,
                           std::size_t int32Args);
    // The light call's locals at their starting numbers, as StackFrame::zeroLocals starts them.
    static void zeroLocals(const Light& light, const std::vector<VBox>& zeros);
    // The receiver the light call holds let go, as a frame's arguments are when it returns.
    static void release(HostObject& receiver);
    // The frames of the light calls waiting now, outermost first, then current's.
    StackFrame* materialize(Light* current);
    void bind(StackFrame& frame);
    // The boxes of the variables that the body's forms read as Int32 numbers, null for those
    // that hold no Int32 number; arguments below the first local, the last first.
    VBox* const* bindInt32(const CodeBody& body);
    void spill(StackFrame& frame, const Slot* from, const Slot* top);
    // Where the run stops at pos of frame's body, or of the light call's: every waiting caller
    // and then the current one get their frames and their values on their evaluation stacks.
    // Apart from the loop, which reaches it from every form.
    [[gnu::cold, gnu::noinline]] void stop(StackFrame* frame, Light* light, int32_t pos,
                                           const Slot* base, const Slot* top);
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
    // lights_[0, lightCount_) are the light calls running now, the last innermost.
    std::vector<std::unique_ptr<Light>> lights_;
    std::size_t lightCount_ = 0;
    static constexpr std::size_t keptLights = 4096;
    Callee callee_;
};
