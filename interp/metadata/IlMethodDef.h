/*
 * Holds one method definition: its flags, its location in the image and, once loaded, its decoded
 * body and generic parameter names. The constructor takes only what the method's table row gives
 * directly; IlModuleLoader fills in the rest as a friend in later passes.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "interp/metadata/IlMethodBody.h"
#include "interp/metadata/IlMethodRef.h"

// A method defined in the module, with its decoded body when it has one.
class IlMethodDef : public IlMethodRef {
  public:
    IlMethodDef(uint32_t token, uint16_t attributes, uint16_t implAttributes, std::string name,
                const IlTypeRef* declaring)
        : IlMethodRef(Kind::Definition, std::move(name), declaring),
          token_(token),
          attributes_(attributes),
          implAttributes_(implAttributes) {}

    uint32_t token() const { return token_; }
    uint16_t attributes() const { return attributes_; }
    uint16_t implAttributes() const { return implAttributes_; }
    bool isStatic() const { return attributes_ & 0x10; }
    bool isVirtual() const { return attributes_ & 0x40; }
    bool isAbstract() const { return attributes_ & 0x400; }
    bool isConstructor() const { return name() == ".ctor" || name() == ".cctor"; }
    bool hasBody() const { return body_ != nullptr; }
    const IlMethodBody* body() const { return body_.get(); }
    // The receiver of an instance method (index -1); absent for static methods.
    const IlParameter* thisParameter() const { return thisParameter_ ? &*thisParameter_ : nullptr; }
    const std::vector<std::string>& genericParameters() const { return genericParameters_; }

  private:
    friend class IlModuleLoader;
    friend class IlModule;
    uint32_t token_;
    uint16_t attributes_;
    uint16_t implAttributes_;
    // While this is zero the loader decodes no body, so body() stays null.
    uint32_t rva_ = 0;
    // Filled when the signature has its hasThis() bit set. isStatic() reads the attributes
    // instead, so the two answers come from different sources.
    std::optional<IlParameter> thisParameter_;
    std::unique_ptr<IlMethodBody> body_;
    std::vector<std::string> genericParameters_;
};
