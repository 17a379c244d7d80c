#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class ICLRType;
class IKestrum_Environment;
class IlGenericInstanceMethod;
class IlLocal;
class IlMethodRef;
class IlParameter;
class NativeMethod;
class NativeType;

// A method signature: the interpreter types of the parameters in order. An element is null for a
// local whose type was not found. Lists do not change once built; equality is identity.
class MethodParamList {
  public:
    MethodParamList() = default;
    explicit MethodParamList(std::vector<ICLRType*> types) : types_(std::move(types)) {}
    MethodParamList(const MethodParamList&) = delete;
    MethodParamList& operator=(const MethodParamList&) = delete;
    MethodParamList(MethodParamList&&) = default;
    MethodParamList& operator=(MethodParamList&&) = default;

    static MethodParamList fromNativeMethod(IKestrum_Environment& env, const NativeMethod& method);
    // Generic parameters of the method ("!!n") and of its declaring type ("!n") are replaced by
    // the instance's arguments, the method's first.
    static MethodParamList fromMethodRef(IKestrum_Environment& env, const IlMethodRef& method);
    static MethodParamList fromLocals(IKestrum_Environment& env,
                                      const std::vector<IlLocal>& variables);
    // The type arguments of a generic method instance.
    static MethodParamList fromGenericInstance(IKestrum_Environment& env,
                                               const IlGenericInstanceMethod& method);
    static MethodParamList Make(std::vector<ICLRType*> types) {
        return MethodParamList(std::move(types));
    }

    static const MethodParamList& constEmpty();
    // Shared by every caller of one environment.
    static const MethodParamList& const_OneParam_Int(IKestrum_Environment& env);
    static ICLRType* GetTType(IKestrum_Environment& env, const IlParameter& param,
                              const MethodParamList& methodTypeArguments);

    std::size_t Count() const { return types_.size(); }
    // An index outside the list is an index failure.
    ICLRType* at(std::size_t i) const;
    ICLRType* operator[](std::size_t i) const { return at(i); }
    auto begin() const { return types_.begin(); }
    auto end() const { return types_.end(); }

    // Built on the first call and kept.
    const std::vector<const NativeType*>& ToArraySystem() const;
    const std::string& ToString() const;
    std::size_t GetHashCode() const;

  private:
    std::vector<ICLRType*> types_;
    mutable std::optional<std::string> name_;
    mutable std::optional<std::vector<const NativeType*>> systemType_;
};
