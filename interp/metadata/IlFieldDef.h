#pragma once

#include <cstdint>
#include <span>

#include "interp/metadata/IlFieldRef.h"

// A field defined in the module. Initial data (FieldRVA) is what array initialisers copy; the
// compiler names such fields with a leading "$".
class IlFieldDef : public IlFieldRef {
  public:
    IlFieldDef(uint32_t token, uint16_t attributes, std::string name, const IlTypeRef* declaring)
        : IlFieldRef(std::move(name), declaring, nullptr), token_(token), attributes_(attributes) {}

    bool isDefinition() const override { return true; }
    uint32_t token() const { return token_; }
    uint16_t attributes() const { return attributes_; }
    bool isStatic() const { return attributes_ & 0x10; }
    bool isLiteral() const { return attributes_ & 0x40; }
    bool hasInitialData() const { return hasData_; }
    std::span<const uint8_t> initialData() const { return data_; }

  private:
    friend class IlModuleLoader;
    uint32_t token_;
    uint16_t attributes_;
    bool hasData_ = false;
    std::span<const uint8_t> data_;
};
