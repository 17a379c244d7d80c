/*
 * Adds to a type reference what only a definition has: its token, attributes, base, members and
 * layout size. An object starts with just its token; IlModuleLoader, as a friend, can fill in the
 * private fields, and other code reads them through const accessors.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "interp/metadata/IlTypeRef.h"

class IlFieldDef;
class IlMethodDef;

// A type defined in the loaded module, with its members in definition order.
class IlTypeDef : public IlTypeRef {
  public:
    // The inherited default constructor sets the kind to Definition and leaves the names empty
    // until setNames() runs.
    explicit IlTypeDef(uint32_t token) : token_(token) {}

    uint32_t token() const { return token_; }
    uint32_t attributes() const { return attributes_; }
    // This and the next two test single bits of the attributes: 0x180 is both abstract and sealed.
    bool isInterface() const { return attributes_ & 0x20; }
    bool isAbstract() const { return attributes_ & 0x80; }
    bool isSealed() const { return attributes_ & 0x100; }
    bool isEnum() const;
    bool isValueType() const;
    // Absent for interfaces and the root object type.
    const IlTypeRef* baseType() const { return base_; }
    const std::vector<const IlTypeRef*>& interfaces() const { return interfaces_; }
    bool hasInterfaces() const { return !interfaces_.empty(); }
    const std::vector<const IlFieldDef*>& fields() const { return fields_; }
    const std::vector<const IlMethodDef*>& methods() const { return methods_; }
    bool hasMethods() const { return !methods_.empty(); }
    const std::vector<const IlTypeDef*>& nestedTypes() const { return nested_; }
    const std::vector<std::string>& genericParameters() const { return genericParameters_; }
    // ClassLayout: explicit size in bytes, if the module gives one.
    std::optional<uint32_t> classSize() const { return classSize_; }

  private:
    friend class IlModuleLoader;

    uint32_t token_;
    uint32_t attributes_ = 0;
    // While this is null, isEnum() and isValueType() return false.
    const IlTypeRef* base_ = nullptr;
    std::vector<const IlTypeRef*> interfaces_;
    // Raw pointers that this class does not delete; the members must outlive it.
    std::vector<const IlFieldDef*> fields_;
    std::vector<const IlMethodDef*> methods_;
    std::vector<const IlTypeDef*> nested_;
    std::vector<std::string> genericParameters_;
    std::optional<uint32_t> classSize_;
};
