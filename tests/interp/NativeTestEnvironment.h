/*
 * Serves the native wrappers in tests with a small environment that is its own logger. A name goes
 * through NativeTypes to a native type, and that type's full name is the key under which one
 * wrapper is made and kept. Module loading, search assemblies and cross bindings do nothing here.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/ClassBuilder.h"
#include "interp/runtime/ICrossBind.h"
#include "interp/runtime/IKestrum_Environment.h"
#include "interp/runtime/IKestrum_Logger.h"
#include "interp/runtime/LiteralTable.h"
#include "interp/runtime/NativeTypes.h"
#include "interp/runtime/Type_Common_System.h"

// An environment that knows native types only: one wrapper per native type, as the
// interpreter's environment keeps them, and a logger that records its lines.
class NativeTestEnvironment : public IKestrum_Environment, public IKestrum_Logger {
  public:
    explicit NativeTestEnvironment(const engine::TypeRegistry& registry) : types_(registry) {}

    std::vector<std::string> errors;

    void Log(const std::string&) override {}
    void Log_Warning(const std::string&) override {}
    void Log_Error(const std::string& line) override { errors.push_back(line); }

    std::string version() const override { return "test"; }
    void LoadModule(std::span<const uint8_t>) override {}
    void LoadModule(std::span<const uint8_t>, std::span<const uint8_t>,
                    const SymbolReaderProvider*) override {}
    void AddSerachAssembly(const std::string&) override {}
    std::vector<std::string> GetAllTypes() const override {
        // Lists the types asked for or registered so far, in name order, not those the registry
        // could supply.
        std::vector<std::string> names;
        for (auto& [name, type] : registry_) names.push_back(name);
        return names;
    }
    ICLRType* GetType(const std::string& name) override {
        const NativeType* type = types_.find(name);
        return type ? GetType(*type) : nullptr;
    }
    std::vector<std::string> GetModuleRefNames() const override { return {}; }
    ICLRType* GetType(const NativeType& systemType) override {
        // The first request inserts an empty slot and fills it; later ones find the wrapper there,
        // so tests may compare types by pointer.
        auto& slot = registry_[systemType.fullName()];
        if (!slot) slot = std::make_shared<Type_Common_System>(*this, systemType);
        return slot.get();
    }
    void RegType(std::shared_ptr<ICLRType> type) override {
        // Replaces an entry of the same full name, and with it the environment's share in the old
        // wrapper.
        registry_[type->FullName()] = std::move(type);
    }
    // The method is const but has to return a mutable pointer to this same object, hence the cast.
    IKestrum_Logger* logger() const override { return const_cast<NativeTestEnvironment*>(this); }
    void RegCrossBind(std::shared_ptr<ICrossBind>) override {}
    ICrossBind* GetCrossBind(const NativeType&) const override { return nullptr; }
    const NativeTypes& nativeTypes() const override { return types_; }
    LiteralTable& literals() override { return literals_; }

  private:
    NativeTypes types_;
    LiteralTable literals_;
    std::map<std::string, std::shared_ptr<ICLRType>> registry_;
};
