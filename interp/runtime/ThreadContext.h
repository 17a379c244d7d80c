#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "interp/metadata/IlInstruction.h"
#include "interp/runtime/CodeBody.h"
#include "interp/runtime/FastRun.h"
#include "interp/runtime/HostObject.h"
#include "interp/runtime/NativeStack.h"

class Method_Common_Kestrum;
class RefObj;
class StackFrame;

class HostException;
class ICLRType;
class NativeType;
class IField;
class IKestrum_Environment;
class IMethod;
class IMethod_Sharp;
class IlFieldRef;
class IlMethodRef;
class IlTypeRef;

// The interpreter's state on one thread and the resolution of instruction operands into the
// interpreter's types, methods and fields. A context is the active one of the thread that made
// it until it is destroyed. One dispatch loop runs the thread's interpreted calls: a call from
// one interpreted method to another pushes a frame and goes on in the same loop, so the native
// stack does not grow per interpreted call.
class ThreadContext {
  public:
    // What ldtoken pushes: a field's initial data, a field, or a type.
    using TokenValue = std::variant<std::span<const uint8_t>, std::shared_ptr<IField>, ICLRType*>;

    // A second context on one thread is logged and becomes the active one.
    explicit ThreadContext(IKestrum_Environment& environment, int32_t debugLevel = 0);
    virtual ~ThreadContext();
    ThreadContext(const ThreadContext&) = delete;
    ThreadContext& operator=(const ThreadContext&) = delete;

    // Null when the current thread has none.
    static ThreadContext* activeContext();
    // The given context, else the active one; fails when the thread has none.
    static ThreadContext& current(ThreadContext* given);
    IKestrum_Environment& environment() const { return *environment_; }

    // Runs the method's body in a new frame and gives the value left on the evaluation stack.
    // A failure leaves this call's frame and those above it on the stack for the dump.
    virtual HostObject ExecuteFunc(IMethod_Sharp& method, const HostObject& _this,
                                   std::span<const HostObject> _params);
    // The frames with their source lines, parameters and locals, innermost first.
    virtual std::string Dump() const;

    // Above 8 every call and instruction is traced through the logger.
    int32_t DebugLevel = 0;
    // Bodies with exception clauses run without exception dispatch.
    bool SetNoTry = false;
    // Nested interpreted calls beyond this fail with "stack overflow".
    std::size_t MaxDepth = 60000;
    // Instructions left to run before a failure that no catch clause takes; negative: no bound.
    int64_t InstructionBudget = -1;
    const std::vector<std::unique_ptr<StackFrame>>& GetStackFrames() const { return stacks; }
    // A native entry drops what a failure left above its entry depth once the dump is logged.
    void TruncateStacks(std::size_t depth);

    // Runs a frame that the caller holds to its return; the second with exception dispatch.
    void RunCode(StackFrame& frame, const CodeBody& body);
    void RunCodeWithTry(const CodeBody& body, StackFrame& frame);
    // True when the frame goes on: in a catch clause, or in the finally and fault blocks that
    // the failure leaves before it is raised again.
    bool JumpToErr(const CodeBody& body, StackFrame& frame,
                   const std::shared_ptr<const HostException>& err);
    // Inheritance steps from now up to base; -1 when now does not derive from base.
    static int32_t GetBaseCount(const NativeType* now, const NativeType* base);

    // An interpreted type's class constructor runs at its first resolution here.
    ICLRType* GetType(const std::string& fullname);
    ICLRType* GetType(const IlTypeRef* token);
    // Cached per token object, null results included.
    std::shared_ptr<IMethod> GetMethod(const IlMethodRef* token);
    std::shared_ptr<IField> GetField(const IlFieldRef* token);
    TokenValue GetToken(const IlInstruction::Operand& token);
    int32_t GetParamPos(const IlInstruction::Operand& token);

  private:
    // An interpreted call that the loop runs: its frame, and what its caller waits for.
    struct Activation {
        StackFrame* frame = nullptr;
        // Null until the body is prepared, and for a method without one.
        const CodeBody* body = nullptr;
        // The frame's index in stacks; npos for a frame that the caller of RunCode holds.
        std::size_t depth = 0;
        std::size_t callerRunning = 0;
        bool tries = false;
        bool isCtor = false;
        HostObject receiver;
        // The call instruction waiting for the result; null for an entry from native code.
        Method_Common_Kestrum* method = nullptr;
        IMethod* site = nullptr;
        std::shared_ptr<RefObj> reference;
        bool newObj = false;
        bool ctorName = false;
        // Whether site leaves a result: -1 until read from its type.
        int8_t returns = -1;
    };

    // Pushes the frame and the activation of a call and prepares the body. params holds the
    // receiver first for an instance method or a constructor.
    void enter(IMethod_Sharp& method, const std::string& name, bool isCtor,
               std::span<const HostObject> params, bool hasParams, Activation how);
    // The halves of enter around the arguments; without how the activation starts empty.
    StackFrame& open(IMethod_Sharp& method, const std::string& name, bool isCtor, Activation* how);
    void prepare(IMethod_Sharp& method, StackFrame& frame);
    void prepare(const std::shared_ptr<const CodeBody>& body, StackFrame& frame);
    StackFrame& pushFrame(const std::string& name, bool isStatic);
    // Runs until the activation at index entry returns, and gives its result.
    HostObject runCalls(std::size_t entry);
    // A call instruction to an interpreted method, run in the loop; false for other calls.
    bool enterCall(StackFrame& frame, const CodeBody& body, const CodeBody::OpCode& op);
    // Runs op, a local's address, and the native call after it as one; false where it cannot.
    bool callOnLocal(StackFrame& frame, const CodeBody& body, const CodeBody::OpCode& op);
    // The site's result shape as this run takes it.
    StackFrame::ResultShape resultOf(const CodeBody::CallSite& site) const;
    // The call site at pos filled for this context.
    CodeBody::CallSite& callSite(const CodeBody& body, const CodeBody::OpCode& op, int32_t pos);
    // The method an instruction names, held by this context's cache.
    std::shared_ptr<IMethod> ownMethod(const CodeBody::OpCode& op);
    // A call of an interpreted method that is no constructor, on an interpreted object or
    // none: the arguments go from the caller's stack to the callee's frame without a list in
    // between. False, with nothing done, for any other call.
    bool enterDirect(StackFrame& frame, CodeBody::CallSite& site, Method_Common_Kestrum& named,
                     bool isVirtual);
    // The callee's frame and activation for a call through named at site.
    StackFrame& openCall(Method_Common_Kestrum& runs, IMethod& named,
                         const CodeBody::CallSite& site);
    // The Invoke of a delegate over one interpreted method whose parameters and result are
    // numbers, run as a call of that method; false leaves it to the native call.
    bool enterDelegate(StackFrame& frame, CodeBody::CallSite& site);
    // The method that the delegate in receiver runs as such a call, with its target in self;
    // null for any other delegate, and without resolves for one whose target needs its
    // override found.
    Method_Common_Kestrum* delegateTarget(CodeBody::CallSite& site, const HostObject* receiver,
                                          bool resolves, HostObject& self);
    StackFrame& openCall(Method_Common_Kestrum& runs, IMethod& named, bool returns);
    // The callee of a call that the typed path makes without leaving its loop, as enterDirect
    // or enterDelegate find it, the caller's values in the slots from up to top (waiting
    // light calls above the frames), and taken set to the arguments' number. False, with
    // nothing done, for a call that the loop makes: arguments or waiting values that are no
    // numbers, a site or an override not found before, a body with exception clauses, or the
    // depth limit.
    bool typedCallee(const CodeBody& body, int32_t pos, const FastRun::Slot* from,
                     const FastRun::Slot* top, std::size_t waiting, FastRun::Callee& out,
                     std::size_t& taken);
    // The site of body's that a Call form's index names, where it has a direct body, this
    // context filled it and the depth limit leaves room for one more light call above waiting
    // ones; else null.
    const CodeBody::CallSite* directSite(const CodeBody& body, int32_t index,
                                         std::size_t waiting) const;
    // Whether the typed path runs the body of a callee (it has instructions, no exception
    // clauses); finds whether it runs it as a light call.
    static bool typedBody(const CodeBody& code);
    // The callee's frame and activation as enterDirect or enterDelegate make them, the
    // arguments from the slots at args.
    StackFrame* enterTyped(FastRun::Callee& callee, const FastRun::Slot* args);
    // The frame and activation that a light call of the typed path stands for.
    StackFrame& materialize(const FastRun::Light& light);
    // Ends the innermost activation, which enterTyped entered and whose result the typed path
    // holds; true when the call leaves that result.
    bool returnedTyped();
    friend class FastRun;
    // Ends the innermost activation; true when it was the entry, with its result in out.
    bool returned(std::size_t entry, HostObject& out);
    // A failure finds its catch or cleanup clause, innermost activation first; false when it
    // leaves the entry activation, with replaced set where a failure raised on the way
    // (finding a clause) took its place.
    bool recover(std::size_t entry, const std::exception& error, std::exception_ptr& replaced);
    bool recover(std::size_t entry, const std::exception* error,
                 std::shared_ptr<const HostException> err, std::exception_ptr& replaced);
    // An interpreted throw goes to its clause without a native throw; what leaves the entry
    // activation is returned, to be raised beyond it.
    std::exception_ptr throwInside(std::size_t entry, StackFrame& frame);
    void runOwned(StackFrame& frame, const CodeBody& body, bool tries);
    std::shared_ptr<IMethod> resolveMethod(const IlMethodRef& token);
    void dispatch(StackFrame& frame, const CodeBody::OpCode& op);
    void log(const std::string& line) const;
    // Frames that a caught failure left above the running frame are dead; nothing will dump them.
    void dropCaughtFrames();

    IKestrum_Environment* environment_;
    ThreadContext* previous_;
    // Tells this context's call sites from those another context filled.
    uint64_t serial_;
    std::vector<std::unique_ptr<StackFrame>> stacks;
    // Index in stacks of the frame whose body is running; npos outside interpreted code.
    std::size_t running_ = static_cast<std::size_t>(-1);
    std::unordered_map<const IlMethodRef*, std::shared_ptr<IMethod>> methodCache_;
    std::unordered_map<const IlFieldRef*, std::shared_ptr<IField>> fieldCache_;
    NativeStack nativeStack_;
    std::vector<Activation> calls_;
    FastRun fastRun_{*this};
    // Frame records of finished calls, taken again by the next ones.
    std::vector<std::unique_ptr<StackFrame>> spareFrames_;
    // The arguments of the call being entered.
    std::vector<HostObject> entering_;
};
