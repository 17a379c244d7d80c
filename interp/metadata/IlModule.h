#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "interp/metadata/IlAssemblyRef.h"
#include "interp/metadata/SymbolReader.h"

class IlFieldDef;
class IlFieldRef;
class IlGenericInstanceMethod;
class IlMethodDef;
class IlMethodRef;
class IlTypeDef;
class IlTypeRef;

// One loaded assembly module: every type, member and method body, decoded and checked at load.
// The module owns all reader objects; they stay valid as long as it lives.
class IlModule {
  public:
    using Guid = std::array<uint8_t, 16>;

    // Reads and checks a whole assembly; throws IlFormatError naming the first defect found.
    static std::unique_ptr<IlModule> read(std::vector<uint8_t> image);
    // The longest type name a signature may build, in characters: 65,536 unless set. Longer
    // names are refused, which bounds what TypeSpec rows referring to each other cost;
    // the longest names of the class library are a few hundred characters.
    static void setMaxNameLength(size_t length) { maxNameLength_ = length; }
    static size_t maxNameLength() { return maxNameLength_; }
    static constexpr size_t kDefaultMaxNameLength = 65536;
    ~IlModule();
    IlModule(const IlModule&) = delete;
    IlModule& operator=(const IlModule&) = delete;

    // The module's own name (the file name it was built as), and its assembly's simple name.
    const std::string& name() const { return name_; }
    const std::string& assemblyName() const { return assemblyName_; }
    const Guid& mvid() const { return mvid_; }
    const std::vector<IlAssemblyRef>& assemblyReferences() const { return assemblyRefs_; }
    bool hasAssemblyReferences() const { return !assemblyRefs_.empty(); }
    // Top-level type definitions in definition order (nested ones hang off their enclosing type).
    const std::vector<const IlTypeDef*>& types() const { return types_; }
    bool hasTypes() const { return !types_.empty(); }
    // Every type definition, nested ones included, in table order.
    const std::vector<const IlTypeDef*>& allTypes() const { return allTypes_; }

    // Attaches the sequence points of every body; throws IlFormatError when the symbols do
    // not fit the module.
    void readSymbols(std::unique_ptr<SymbolReader> reader);
    bool hasSymbols() const { return symbols_ != nullptr; }
    const SymbolReader* symbolReader() const { return symbols_.get(); }

  private:
    friend class IlModuleLoader;
    IlModule() = default;

    static inline size_t maxNameLength_ = kDefaultMaxNameLength;

    std::vector<uint8_t> image_;
    std::string name_, assemblyName_;
    Guid mvid_{};
    std::vector<IlAssemblyRef> assemblyRefs_;
    std::vector<const IlTypeDef*> types_, allTypes_;

    std::vector<std::unique_ptr<IlTypeDef>> typeDefs_;
    std::vector<std::unique_ptr<IlTypeRef>> typeRefs_;
    std::vector<std::unique_ptr<IlTypeRef>> builtTypes_;  // signature types, primitives
    std::vector<const IlTypeRef*> typeSpecs_;
    std::vector<std::unique_ptr<IlFieldDef>> fields_;
    std::vector<std::unique_ptr<IlMethodDef>> methods_;
    std::vector<std::unique_ptr<IlFieldRef>> fieldRefs_;
    std::vector<std::unique_ptr<IlMethodRef>> methodRefs_;  // member refs and signatures
    std::vector<const IlFieldRef*> memberRefFields_;        // by MemberRef row, or null
    std::vector<const IlMethodRef*> memberRefMethods_;      // by MemberRef row, or null
    std::vector<std::unique_ptr<IlGenericInstanceMethod>> methodSpecs_;
    std::vector<const IlMethodRef*> callSites_;  // by StandAloneSig row, made on first use
    std::unordered_map<uint32_t, std::string> userStrings_;
    std::unique_ptr<SymbolReader> symbols_;
};
