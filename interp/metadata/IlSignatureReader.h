#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "interp/metadata/IlByteReader.h"

class IlMethodRef;
class IlModuleLoader;
class IlTypeRef;

// Decodes signature blobs (methods, fields, locals, type specs, method instantiations) into
// reader types. Nesting is bounded, so a hostile blob cannot exhaust the stack.
class IlSignatureReader {
  public:
    // what names the blob in refusals ("TypeSpec row 3 signature").
    IlSignatureReader(IlModuleLoader& loader, std::span<const uint8_t> blob,
                      const std::string& what);

    // Calling convention, parameter count, return type and parameter types into method.
    void method(IlMethodRef& method);
    const IlTypeRef* field();
    std::vector<const IlTypeRef*> locals();
    std::vector<const IlTypeRef*> instantiation();
    const IlTypeRef* typeSpec();
    bool isFieldSignature() const;

  private:
    const IlTypeRef* type(int depth);
    const IlTypeRef* element(int depth);
    void checkNameLength(size_t length) const;
    void methodAt(IlMethodRef& method, int depth);
    const IlTypeRef* typeToken(const char* what);
    [[noreturn]] void fail(const std::string& defect) const { reader_.fail(defect); }

    IlModuleLoader& loader_;
    std::span<const uint8_t> blob_;
    std::string what_;
    IlByteReader reader_;
};
