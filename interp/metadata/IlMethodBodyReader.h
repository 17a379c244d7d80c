#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "interp/metadata/IlByteReader.h"
#include "interp/metadata/IlInstruction.h"
#include "interp/metadata/IlOpCodes.h"

class IlMethodBody;
class IlMethodDef;
class IlModuleLoader;

// Decodes a tiny or fat method body: header, instructions with their operands resolved to
// reader objects, and exception clauses. Every target and clause offset must be an
// instruction start (or, for range ends, the end of the code).
class IlMethodBodyReader {
  public:
    // bytes: from the body's RVA to the end of its section.
    static std::unique_ptr<IlMethodBody> read(IlModuleLoader& loader, const IlMethodDef& method,
                                              std::span<const uint8_t> bytes, std::string what);

  private:
    IlMethodBodyReader(IlModuleLoader& loader, const IlMethodDef& method,
                       std::span<const uint8_t> bytes, std::string what);
    void header();
    void instructions();
    IlInstruction::Operand operand(const IlOpCodes::Info& info, uint32_t at, IlByteReader& in);
    const IlInstruction* target(uint32_t offset, uint32_t from) const;
    void resolveTargets();
    void sections();
    void clauses(bool fat, uint32_t count);
    void checkBoundary(uint32_t offset, const char* what, bool endAllowed) const;
    [[noreturn]] void fail(const std::string& defect) const;

    IlModuleLoader& loader_;
    const IlMethodDef& method_;
    IlByteReader reader_;
    std::string what_;
    std::unique_ptr<IlMethodBody> body_;
    bool moreSections_ = false;
    size_t codeStart_ = 0;
    std::span<const uint8_t> code_;
    // Branch and switch targets as offsets until every instruction exists.
    // Branches and switches by instruction index, their target offsets in one list: a
    // branch's one, a switch's as many as it has.
    struct PendingTargets {
        size_t instruction;
        size_t first, count;
    };
    std::vector<PendingTargets> pendingTargets_;
    std::vector<uint32_t> targetOffsets_;
};
