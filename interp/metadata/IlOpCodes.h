#pragma once

#include <cstdint>
#include <string_view>

#include "interp/metadata/CodeEx.h"

// Static description of every CIL instruction: encoding, text names and operand shape.
class IlOpCodes {
  public:
    enum class Operand : uint8_t {
        None,
        ShortI,       // signed 8-bit constant
        ShortU,       // unsigned 8-bit value (prefix arguments)
        I,            // 32-bit constant
        I8,           // 64-bit constant
        ShortR,       // single float
        R,            // double
        ShortArg,     // 8-bit argument number
        Arg,          // 16-bit argument number
        ShortLocal,   // 8-bit local number
        Local,        // 16-bit local number
        ShortBranch,  // signed 8-bit displacement
        Branch,       // signed 32-bit displacement
        Switch,       // count and 32-bit displacements
        Method,       // method token
        Field,        // field token
        Type,         // type token
        Token,        // type, field or method token
        String,       // user-string token
        Sig,          // stand-alone signature token
    };

    struct Info {
        CodeEx code;
        uint16_t encoding;     // the byte, or 0xFE00 | second byte
        const char* name;      // CodeEx name, e.g. "Ldloc_0"
        const char* mnemonic;  // assembler text, e.g. "ldloc.0"
        Operand operand;
    };

    // Null when the encoding is unassigned.
    static const Info* oneByte(uint8_t value);
    static const Info* twoByte(uint8_t second);
    static const Info& info(CodeEx code);
    static std::string_view name(CodeEx code) { return info(code).name; }
    static const Info* table();  // kCodeExCount entries in CodeEx order
    // The instructions the interpreter does not run: the load-time stack check ends a road at
    // them and the dispatch fails on them.
    static bool unsupported(CodeEx code);
    // Bytes of an operand after the opcode; a switch's count only, its targets follow.
    static int operandSize(Operand operand);
};
