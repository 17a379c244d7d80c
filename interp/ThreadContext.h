#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <variant>

#include "interp/HostObject.h"
#include "interp/IlInstruction.h"

class ICLRType;
class IField;
class IKestrum_Environment;
class IMethod;
class IMethod_Sharp;
class IlFieldRef;
class IlMethodRef;
class IlTypeRef;

// The interpreter's state on one thread and the resolution of instruction operands into the
// interpreter's types, methods and fields. A context is the active one of the thread that made
// it until it is destroyed. Running a body is left to the dispatch loop that derives from it.
class ThreadContext {
  public:
    // What ldtoken pushes: a field's initial data, a field, or a type.
    using TokenValue = std::variant<std::span<const uint8_t>, std::shared_ptr<IField>, ICLRType*>;

    explicit ThreadContext(IKestrum_Environment& environment);
    virtual ~ThreadContext();
    ThreadContext(const ThreadContext&) = delete;
    ThreadContext& operator=(const ThreadContext&) = delete;

    // Null when the current thread has none.
    static ThreadContext* activeContext();
    // The given context, else the active one; fails when the thread has none.
    static ThreadContext& current(ThreadContext* given);
    IKestrum_Environment& environment() const { return *environment_; }

    // Runs the method's body in a new frame and gives the value left on the evaluation stack.
    virtual HostObject ExecuteFunc(IMethod_Sharp& method, const HostObject& _this,
                                   std::span<const HostObject> _params) = 0;
    // The frames with their source lines, parameters and locals.
    virtual std::string Dump() const = 0;

    // An interpreted type's class constructor runs at its first resolution here.
    ICLRType* GetType(const std::string& fullname);
    ICLRType* GetType(const IlTypeRef* token);
    // Cached per token object, null results included.
    std::shared_ptr<IMethod> GetMethod(const IlMethodRef* token);
    std::shared_ptr<IField> GetField(const IlFieldRef* token);
    TokenValue GetToken(const IlInstruction::Operand& token);
    int32_t GetParamPos(const IlInstruction::Operand& token);

  private:
    std::shared_ptr<IMethod> resolveMethod(const IlMethodRef& token);

    IKestrum_Environment* environment_;
    ThreadContext* previous_;
    std::unordered_map<const IlMethodRef*, std::shared_ptr<IMethod>> methodCache_;
    std::unordered_map<const IlFieldRef*, std::shared_ptr<IField>> fieldCache_;
};
