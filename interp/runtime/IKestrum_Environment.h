#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class ICLRType;
class ICrossBind;
class IKestrum_Logger;
class LiteralTable;
class NativeType;
class NativeTypes;
class SymbolReaderProvider;

// The interpreter's environment: modules, the registry of type wrappers, cross-bindings.
class IKestrum_Environment {
  public:
    virtual ~IKestrum_Environment() = default;
    virtual std::string version() const = 0;
    virtual void LoadModule(std::span<const uint8_t> dllStream) = 0;
    virtual void LoadModule(std::span<const uint8_t> dllStream, std::span<const uint8_t> pdbStream,
                            const SymbolReaderProvider* debugInfoLoader) = 0;
    // Search assemblies are named by the reflection service's assembly names.
    virtual void AddSerachAssembly(const std::string& assembly) = 0;
    virtual std::vector<std::string> GetAllTypes() const = 0;
    // Null when nothing is found.
    virtual ICLRType* GetType(const std::string& name) = 0;
    virtual std::vector<std::string> GetModuleRefNames() const = 0;
    virtual ICLRType* GetType(const NativeType& systemType) = 0;
    virtual void RegType(std::shared_ptr<ICLRType> type) = 0;
    virtual IKestrum_Logger* logger() const = 0;
    virtual void RegCrossBind(std::shared_ptr<ICrossBind> bind) = 0;
    virtual ICrossBind* GetCrossBind(const NativeType& type) const = 0;
    // The reflection service that native types come from.
    virtual const NativeTypes& nativeTypes() const = 0;
    // The string literals of every loaded module, one object per text.
    virtual LiteralTable& literals() = 0;
};
