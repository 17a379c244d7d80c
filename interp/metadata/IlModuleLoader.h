#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "interp/metadata/MetadataHeaps.h"
#include "interp/metadata/MetadataTables.h"
#include "interp/metadata/PeImage.h"

class IlFieldRef;
class IlMethodDef;
class IlMethodRef;
class IlModule;
class IlTypeDef;
class IlTypeRef;

// Builds an IlModule's objects from its image, table by table; every index, offset and
// length is checked before use.
class IlModuleLoader {
  public:
    explicit IlModuleLoader(IlModule& module);
    void load();

    // Used by the signature and body readers.
    const MetadataHeaps& heaps() const { return heaps_; }
    const IlTypeRef* primitive(uint8_t elementType);
    const IlTypeRef* typeDefOrRefOrSpec(MetadataTables::Reference ref, const char* what);
    const IlTypeRef* own(std::unique_ptr<IlTypeRef> type);
    // One object per instance of a generic type with the same arguments, however many
    // signatures name it.
    const IlTypeRef* genericInstance(const IlTypeRef* generic,
                                     std::vector<const IlTypeRef*> arguments);
    IlMethodRef* ownSignature(std::unique_ptr<IlMethodRef> method);
    const IlTypeRef* typeToken(uint32_t token, const char* what);
    const IlFieldRef* fieldToken(uint32_t token, const char* what);
    bool isFieldReference(uint32_t token) const;
    const IlMethodRef* methodToken(uint32_t token, const char* what);
    const std::string* userString(uint32_t token, const char* what);
    const IlMethodRef* callSite(uint32_t token, const char* what);
    std::vector<const IlTypeRef*> localSignature(uint32_t token, const char* what);
    static std::string hex(uint32_t value);
    // A refusal message: the one prefix, then the label naming where the defect is.
    static std::string refusal(const std::string& label);

  private:
    using Table = MetadataTables::Table;

    [[noreturn]] static void refuse(const std::string& defect);
    uint32_t cell(Table table, uint32_t row, int column) const {
        return tables_.cell(table, row, column);
    }
    std::string string(Table table, uint32_t row, int column, const char* what) const;
    // [first, end) rows of a list column; checks ordering and range.
    std::pair<uint32_t, uint32_t> listRange(Table owner, uint32_t row, int column,
                                            Table target) const;

    void readModule();
    void readAssemblyRefs();
    void createTypes();
    void nameType(uint32_t row, int depth);
    const IlTypeRef* typeRef(uint32_t row, int depth);
    const IlTypeRef* typeSpec(uint32_t row);
    void createMembers();
    void readSignatures();
    void readParameters(IlMethodDef& method, uint32_t row);
    void readMemberRefs();
    void readMethodSpecs();
    void readGenericParams();
    // Calls by name and signature could not tell two such methods apart.
    void refuseTwinMethods() const;
    void readLayoutAndData();
    void readBodies();
    uint32_t dataSize(const IlTypeRef* type) const;

    IlModule& module_;
    PeImage pe_;
    MetadataHeaps heaps_;
    MetadataTables tables_;
    std::vector<uint32_t> enclosing_;  // by TypeDef row: enclosing row or 0
    std::vector<uint8_t> typeState_;   // naming progress by TypeDef row
    std::vector<uint8_t> refState_;    // by TypeRef row
    std::vector<uint8_t> specState_;   // by TypeSpec row
    std::array<const IlTypeRef*, 0x20> primitives_{};
    // By the generic type followed by the arguments.
    std::map<std::vector<const IlTypeRef*>, const IlTypeRef*> instances_;
    int specDepth_ = 0;
};
