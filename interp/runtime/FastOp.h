#pragma once

#include <cstdint>

// The typed forms that FastRun executes without the evaluation stack's entries or boxes.
enum class FastForm : uint8_t {
    None,
    Nop,
    Ldloc,
    Stloc,
    // An argument by its position in the frame's argument list.
    Ldarg,
    // An argument by its parameter index: an instance method's receiver comes first.
    LdargParam,
    LdcI4,
    LdcI8,
    LdcR4,
    LdcR8,
    Dup,
    Pop,
    Add,
    Sub,
    Mul,
    And,
    Or,
    Xor,
    Shl,
    Shr,
    ShrUn,
    Ceq,
    Cgt,
    CgtUn,
    Clt,
    CltUn,
    Br,
    Brtrue,
    Brfalse,
    Beq,
    BneUn,
    Bge,
    Bgt,
    Ble,
    Blt,
    BgeUn,
    BgtUn,
    BleUn,
    BltUn,
    // index holds the target's NumberType.
    Conv,
    Ldlen,
    Ldelem,
    Stelem,
};

// One instruction in the dense form the typed path reads: 16 bytes beside the full record.
struct FastOp {
    FastForm form = FastForm::None;
    // The evaluation stack entries the instruction takes.
    uint8_t pops = 0;
    // A slot, an argument, a branch target, a 32-bit constant or a NumberType.
    int32_t index = 0;
    union {
        int64_t i64 = 0;
        double r64;
    };
};
static_assert(sizeof(FastOp) == 16);
