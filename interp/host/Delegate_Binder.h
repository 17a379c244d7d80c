#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "interp/runtime/HostObject.h"

class IDelegate_BindTool;
class IMethod;
class NativeType;
class ThreadContext;

// Native delegates over interpreted methods: native code calls them as any callback of their
// delegate type, and gets the method's result in that type's declared result type. One bind
// tool per delegate type, chosen by the type's shape on first use and kept for the process.
class Delegate_Binder {
  public:
    // instance is null for a static method. The delegate type must be a registered callback
    // type of at most four parameters.
    static HostObject MakeDelegate(const NativeType& deleType,
                                   std::shared_ptr<Kestrum_Instance> instance,
                                   std::shared_ptr<IMethod> method);
    // The tool for the delegate type, chosen and entered on first use.
    static std::shared_ptr<IDelegate_BindTool> GetBindTool(const NativeType& deleType);
    // Replaces the tool of a delegate type.
    static void RegBind(const NativeType& deleType, std::shared_ptr<IDelegate_BindTool> tool);

    // What the tools share: the shape check and the delegate over the closure.
    static void CheckShape(const NativeType& deleType, int paramCount, bool hasResult);
    static HostObject Bind(const NativeType& deleType, ThreadContext* context,
                           std::shared_ptr<Kestrum_Instance> _this,
                           std::shared_ptr<IMethod> method);
    // An interpreted result as a value of the declared type: number boxes and native numbers
    // become that number type (true stays a bool, a character a char); null stays null.
    static HostObject ResultAs(const NativeType& declared, const HostObject& result);

  private:
    // By the delegate type's full name: tools outlive the environments whose types named them.
    static inline std::unordered_map<std::string, std::shared_ptr<IDelegate_BindTool>> mapBind;
};
