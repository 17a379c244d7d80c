#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "interp/runtime/IKestrum_Environment.h"
#include "interp/runtime/LiteralTable.h"
#include "interp/runtime/NativeTypes.h"

class IlModule;
class IlTypeDef;

// The interpreter's environment: the loaded modules, the registry of type wrappers by name,
// the search assemblies, the names of referenced assemblies and the cross-bindings. A name once
// resolved stays registered, so later lookups of it are one registry lookup.
class Kestrum_Environment : public IKestrum_Environment {
  public:
    explicit Kestrum_Environment(IKestrum_Logger* logger, const engine::TypeRegistry& registry =
                                                              engine::TypeRegistry::global());
    ~Kestrum_Environment() override;

    std::string version() const override { return "0.48.1Beta"; }
    void LoadModule(std::span<const uint8_t> dllStream) override;
    // A type that cannot be made (one deriving from a native class) is left out with an error
    // line; the other types of the module still load.
    void LoadModule(std::span<const uint8_t> dllStream, std::span<const uint8_t> pdbStream,
                    const SymbolReaderProvider* debugInfoLoader) override;
    // Records the module's name and the names it references; registers no types.
    void LoadModule_OnlyName(std::span<const uint8_t> dllStream);
    void AddSerachAssembly(const std::string& assembly) override;
    std::vector<std::string> GetAllTypes() const override { return order_; }
    // Failures are reported as "Error in getType:" and the requested name, with the cause.
    ICLRType* GetType(const std::string& name) override;
    std::vector<std::string> GetModuleRefNames() const override { return moduleref_; }
    ICLRType* GetType(const NativeType& systemType) override;
    void RegType(std::shared_ptr<ICLRType> type) override;
    IKestrum_Logger* logger() const override { return logger_; }
    void setLogger(IKestrum_Logger* logger) { logger_ = logger; }
    void RegCrossBind(std::shared_ptr<ICrossBind> bind) override;
    ICrossBind* GetCrossBind(const NativeType& type) const override;
    const NativeTypes& nativeTypes() const override { return types_; }
    LiteralTable& literals() override { return literals_; }

  private:
    ICLRType* lookUp(const std::string& name);
    // Absent when the first segment is not an interpreted type.
    std::optional<ICLRType*> nestedType(const std::vector<std::string>& segments);
    std::string nativeName(const std::string& name, std::vector<ICLRType*>& argTypes);
    // "T[]" and "T&" of an interpreted T; null for any other name.
    ICLRType* composedOfInterpreted(const std::string& name);
    std::string argumentName(const std::string& argument, std::vector<ICLRType*>& argTypes);
    const NativeType* findNative(const std::string& name) const;
    ICLRType* registerAs(const std::string& key, std::shared_ptr<ICLRType> type);
    ICLRType* makePending(const std::string& name);
    void addReference(const std::string& name);

    IKestrum_Logger* logger_;
    NativeTypes types_;
    std::unordered_map<std::string, std::shared_ptr<ICLRType>> mapType_;
    std::vector<std::string> order_;
    // Wrappers replaced in the registry stay alive for whoever still holds them.
    std::vector<std::shared_ptr<ICLRType>> replaced_;
    std::optional<std::vector<std::string>> assemblylist_;
    std::vector<std::string> moduleref_;
    std::unordered_map<const NativeType*, std::shared_ptr<ICrossBind>> crossBind_;
    std::vector<std::unique_ptr<IlModule>> modules_;
    // Definitions of the module being loaded that are not made yet: a base type defined after
    // its derived type is made when the derived type asks for it.
    std::unordered_map<std::string, const IlTypeDef*> pending_;
    LiteralTable literals_;
};
