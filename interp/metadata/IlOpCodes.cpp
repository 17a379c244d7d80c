/*
 * Describes the CIL instruction set through one constant table and answers questions about it. A
 * decoder goes from bytes to a row: oneByte takes the first byte, and when that byte is 0xFE,
 * twoByte takes the one after it. Both read index arrays that are built from the table the first
 * time either needs them. Code that already holds a CodeEx gets its row by position through info.
 * The row's operand kind then goes to operandSize to learn how far to advance. Rows are handed out
 * as pointers or references into static storage, so they stay valid and nobody frees them.
 */
#include "interp/metadata/IlOpCodes.h"

#include <array>
#include <stdexcept>

namespace {

using Operand = IlOpCodes::Operand;

// Rows must stand in the order of the CodeEx enumerators, because info uses the enumerator's value
// as the row number. Position and encoding are different things: encodings have gaps, so dup is
// row 36 although its encoding is 0x25, since 0x24 is unassigned. A surplus row fails to compile,
// but a missing one does not: the last row would just get default values, and the rows after the
// gap would answer for the wrong code. The two strings can differ by more than case and dots, as
// with Ldelem_Any, whose second string is "ldelem".
constexpr IlOpCodes::Info kTable[kCodeExCount] = {
    {CodeEx::Nop, 0x0000, "Nop", "nop", Operand::None},
    {CodeEx::Break, 0x0001, "Break", "break", Operand::None},
    {CodeEx::Ldarg_0, 0x0002, "Ldarg_0", "ldarg.0", Operand::None},
    {CodeEx::Ldarg_1, 0x0003, "Ldarg_1", "ldarg.1", Operand::None},
    {CodeEx::Ldarg_2, 0x0004, "Ldarg_2", "ldarg.2", Operand::None},
    {CodeEx::Ldarg_3, 0x0005, "Ldarg_3", "ldarg.3", Operand::None},
    {CodeEx::Ldloc_0, 0x0006, "Ldloc_0", "ldloc.0", Operand::None},
    {CodeEx::Ldloc_1, 0x0007, "Ldloc_1", "ldloc.1", Operand::None},
    {CodeEx::Ldloc_2, 0x0008, "Ldloc_2", "ldloc.2", Operand::None},
    {CodeEx::Ldloc_3, 0x0009, "Ldloc_3", "ldloc.3", Operand::None},
    {CodeEx::Stloc_0, 0x000A, "Stloc_0", "stloc.0", Operand::None},
    {CodeEx::Stloc_1, 0x000B, "Stloc_1", "stloc.1", Operand::None},
    {CodeEx::Stloc_2, 0x000C, "Stloc_2", "stloc.2", Operand::None},
    {CodeEx::Stloc_3, 0x000D, "Stloc_3", "stloc.3", Operand::None},
    {CodeEx::Ldarg_S, 0x000E, "Ldarg_S", "ldarg.s", Operand::ShortArg},
    {CodeEx::Ldarga_S, 0x000F, "Ldarga_S", "ldarga.s", Operand::ShortArg},
    {CodeEx::Starg_S, 0x0010, "Starg_S", "starg.s", Operand::ShortArg},
    {CodeEx::Ldloc_S, 0x0011, "Ldloc_S", "ldloc.s", Operand::ShortLocal},
    {CodeEx::Ldloca_S, 0x0012, "Ldloca_S", "ldloca.s", Operand::ShortLocal},
    {CodeEx::Stloc_S, 0x0013, "Stloc_S", "stloc.s", Operand::ShortLocal},
    {CodeEx::Ldnull, 0x0014, "Ldnull", "ldnull", Operand::None},
    {CodeEx::Ldc_I4_M1, 0x0015, "Ldc_I4_M1", "ldc.i4.m1", Operand::None},
    {CodeEx::Ldc_I4_0, 0x0016, "Ldc_I4_0", "ldc.i4.0", Operand::None},
    {CodeEx::Ldc_I4_1, 0x0017, "Ldc_I4_1", "ldc.i4.1", Operand::None},
    {CodeEx::Ldc_I4_2, 0x0018, "Ldc_I4_2", "ldc.i4.2", Operand::None},
    {CodeEx::Ldc_I4_3, 0x0019, "Ldc_I4_3", "ldc.i4.3", Operand::None},
    {CodeEx::Ldc_I4_4, 0x001A, "Ldc_I4_4", "ldc.i4.4", Operand::None},
    {CodeEx::Ldc_I4_5, 0x001B, "Ldc_I4_5", "ldc.i4.5", Operand::None},
    {CodeEx::Ldc_I4_6, 0x001C, "Ldc_I4_6", "ldc.i4.6", Operand::None},
    {CodeEx::Ldc_I4_7, 0x001D, "Ldc_I4_7", "ldc.i4.7", Operand::None},
    {CodeEx::Ldc_I4_8, 0x001E, "Ldc_I4_8", "ldc.i4.8", Operand::None},
    {CodeEx::Ldc_I4_S, 0x001F, "Ldc_I4_S", "ldc.i4.s", Operand::ShortI},
    {CodeEx::Ldc_I4, 0x0020, "Ldc_I4", "ldc.i4", Operand::I},
    {CodeEx::Ldc_I8, 0x0021, "Ldc_I8", "ldc.i8", Operand::I8},
    {CodeEx::Ldc_R4, 0x0022, "Ldc_R4", "ldc.r4", Operand::ShortR},
    {CodeEx::Ldc_R8, 0x0023, "Ldc_R8", "ldc.r8", Operand::R},
    {CodeEx::Dup, 0x0025, "Dup", "dup", Operand::None},
    {CodeEx::Pop, 0x0026, "Pop", "pop", Operand::None},
    {CodeEx::Jmp, 0x0027, "Jmp", "jmp", Operand::Method},
    {CodeEx::Call, 0x0028, "Call", "call", Operand::Method},
    {CodeEx::Calli, 0x0029, "Calli", "calli", Operand::Sig},
    {CodeEx::Ret, 0x002A, "Ret", "ret", Operand::None},
    {CodeEx::Br_S, 0x002B, "Br_S", "br.s", Operand::ShortBranch},
    {CodeEx::Brfalse_S, 0x002C, "Brfalse_S", "brfalse.s", Operand::ShortBranch},
    {CodeEx::Brtrue_S, 0x002D, "Brtrue_S", "brtrue.s", Operand::ShortBranch},
    {CodeEx::Beq_S, 0x002E, "Beq_S", "beq.s", Operand::ShortBranch},
    {CodeEx::Bge_S, 0x002F, "Bge_S", "bge.s", Operand::ShortBranch},
    {CodeEx::Bgt_S, 0x0030, "Bgt_S", "bgt.s", Operand::ShortBranch},
    {CodeEx::Ble_S, 0x0031, "Ble_S", "ble.s", Operand::ShortBranch},
    {CodeEx::Blt_S, 0x0032, "Blt_S", "blt.s", Operand::ShortBranch},
    {CodeEx::Bne_Un_S, 0x0033, "Bne_Un_S", "bne.un.s", Operand::ShortBranch},
    {CodeEx::Bge_Un_S, 0x0034, "Bge_Un_S", "bge.un.s", Operand::ShortBranch},
    {CodeEx::Bgt_Un_S, 0x0035, "Bgt_Un_S", "bgt.un.s", Operand::ShortBranch},
    {CodeEx::Ble_Un_S, 0x0036, "Ble_Un_S", "ble.un.s", Operand::ShortBranch},
    {CodeEx::Blt_Un_S, 0x0037, "Blt_Un_S", "blt.un.s", Operand::ShortBranch},
    {CodeEx::Br, 0x0038, "Br", "br", Operand::Branch},
    {CodeEx::Brfalse, 0x0039, "Brfalse", "brfalse", Operand::Branch},
    {CodeEx::Brtrue, 0x003A, "Brtrue", "brtrue", Operand::Branch},
    {CodeEx::Beq, 0x003B, "Beq", "beq", Operand::Branch},
    {CodeEx::Bge, 0x003C, "Bge", "bge", Operand::Branch},
    {CodeEx::Bgt, 0x003D, "Bgt", "bgt", Operand::Branch},
    {CodeEx::Ble, 0x003E, "Ble", "ble", Operand::Branch},
    {CodeEx::Blt, 0x003F, "Blt", "blt", Operand::Branch},
    {CodeEx::Bne_Un, 0x0040, "Bne_Un", "bne.un", Operand::Branch},
    {CodeEx::Bge_Un, 0x0041, "Bge_Un", "bge.un", Operand::Branch},
    {CodeEx::Bgt_Un, 0x0042, "Bgt_Un", "bgt.un", Operand::Branch},
    {CodeEx::Ble_Un, 0x0043, "Ble_Un", "ble.un", Operand::Branch},
    {CodeEx::Blt_Un, 0x0044, "Blt_Un", "blt.un", Operand::Branch},
    {CodeEx::Switch, 0x0045, "Switch", "switch", Operand::Switch},
    {CodeEx::Ldind_I1, 0x0046, "Ldind_I1", "ldind.i1", Operand::None},
    {CodeEx::Ldind_U1, 0x0047, "Ldind_U1", "ldind.u1", Operand::None},
    {CodeEx::Ldind_I2, 0x0048, "Ldind_I2", "ldind.i2", Operand::None},
    {CodeEx::Ldind_U2, 0x0049, "Ldind_U2", "ldind.u2", Operand::None},
    {CodeEx::Ldind_I4, 0x004A, "Ldind_I4", "ldind.i4", Operand::None},
    {CodeEx::Ldind_U4, 0x004B, "Ldind_U4", "ldind.u4", Operand::None},
    {CodeEx::Ldind_I8, 0x004C, "Ldind_I8", "ldind.i8", Operand::None},
    {CodeEx::Ldind_I, 0x004D, "Ldind_I", "ldind.i", Operand::None},
    {CodeEx::Ldind_R4, 0x004E, "Ldind_R4", "ldind.r4", Operand::None},
    {CodeEx::Ldind_R8, 0x004F, "Ldind_R8", "ldind.r8", Operand::None},
    {CodeEx::Ldind_Ref, 0x0050, "Ldind_Ref", "ldind.ref", Operand::None},
    {CodeEx::Stind_Ref, 0x0051, "Stind_Ref", "stind.ref", Operand::None},
    {CodeEx::Stind_I1, 0x0052, "Stind_I1", "stind.i1", Operand::None},
    {CodeEx::Stind_I2, 0x0053, "Stind_I2", "stind.i2", Operand::None},
    {CodeEx::Stind_I4, 0x0054, "Stind_I4", "stind.i4", Operand::None},
    {CodeEx::Stind_I8, 0x0055, "Stind_I8", "stind.i8", Operand::None},
    {CodeEx::Stind_R4, 0x0056, "Stind_R4", "stind.r4", Operand::None},
    {CodeEx::Stind_R8, 0x0057, "Stind_R8", "stind.r8", Operand::None},
    {CodeEx::Add, 0x0058, "Add", "add", Operand::None},
    {CodeEx::Sub, 0x0059, "Sub", "sub", Operand::None},
    {CodeEx::Mul, 0x005A, "Mul", "mul", Operand::None},
    {CodeEx::Div, 0x005B, "Div", "div", Operand::None},
    {CodeEx::Div_Un, 0x005C, "Div_Un", "div.un", Operand::None},
    {CodeEx::Rem, 0x005D, "Rem", "rem", Operand::None},
    {CodeEx::Rem_Un, 0x005E, "Rem_Un", "rem.un", Operand::None},
    {CodeEx::And, 0x005F, "And", "and", Operand::None},
    {CodeEx::Or, 0x0060, "Or", "or", Operand::None},
    {CodeEx::Xor, 0x0061, "Xor", "xor", Operand::None},
    {CodeEx::Shl, 0x0062, "Shl", "shl", Operand::None},
    {CodeEx::Shr, 0x0063, "Shr", "shr", Operand::None},
    {CodeEx::Shr_Un, 0x0064, "Shr_Un", "shr.un", Operand::None},
    {CodeEx::Neg, 0x0065, "Neg", "neg", Operand::None},
    {CodeEx::Not, 0x0066, "Not", "not", Operand::None},
    {CodeEx::Conv_I1, 0x0067, "Conv_I1", "conv.i1", Operand::None},
    {CodeEx::Conv_I2, 0x0068, "Conv_I2", "conv.i2", Operand::None},
    {CodeEx::Conv_I4, 0x0069, "Conv_I4", "conv.i4", Operand::None},
    {CodeEx::Conv_I8, 0x006A, "Conv_I8", "conv.i8", Operand::None},
    {CodeEx::Conv_R4, 0x006B, "Conv_R4", "conv.r4", Operand::None},
    {CodeEx::Conv_R8, 0x006C, "Conv_R8", "conv.r8", Operand::None},
    {CodeEx::Conv_U4, 0x006D, "Conv_U4", "conv.u4", Operand::None},
    {CodeEx::Conv_U8, 0x006E, "Conv_U8", "conv.u8", Operand::None},
    {CodeEx::Callvirt, 0x006F, "Callvirt", "callvirt", Operand::Method},
    {CodeEx::Cpobj, 0x0070, "Cpobj", "cpobj", Operand::Type},
    {CodeEx::Ldobj, 0x0071, "Ldobj", "ldobj", Operand::Type},
    {CodeEx::Ldstr, 0x0072, "Ldstr", "ldstr", Operand::String},
    {CodeEx::Newobj, 0x0073, "Newobj", "newobj", Operand::Method},
    {CodeEx::Castclass, 0x0074, "Castclass", "castclass", Operand::Type},
    {CodeEx::Isinst, 0x0075, "Isinst", "isinst", Operand::Type},
    {CodeEx::Conv_R_Un, 0x0076, "Conv_R_Un", "conv.r.un", Operand::None},
    {CodeEx::Unbox, 0x0079, "Unbox", "unbox", Operand::Type},
    {CodeEx::Throw, 0x007A, "Throw", "throw", Operand::None},
    {CodeEx::Ldfld, 0x007B, "Ldfld", "ldfld", Operand::Field},
    {CodeEx::Ldflda, 0x007C, "Ldflda", "ldflda", Operand::Field},
    {CodeEx::Stfld, 0x007D, "Stfld", "stfld", Operand::Field},
    {CodeEx::Ldsfld, 0x007E, "Ldsfld", "ldsfld", Operand::Field},
    {CodeEx::Ldsflda, 0x007F, "Ldsflda", "ldsflda", Operand::Field},
    {CodeEx::Stsfld, 0x0080, "Stsfld", "stsfld", Operand::Field},
    {CodeEx::Stobj, 0x0081, "Stobj", "stobj", Operand::Type},
    {CodeEx::Conv_Ovf_I1_Un, 0x0082, "Conv_Ovf_I1_Un", "conv.ovf.i1.un", Operand::None},
    {CodeEx::Conv_Ovf_I2_Un, 0x0083, "Conv_Ovf_I2_Un", "conv.ovf.i2.un", Operand::None},
    {CodeEx::Conv_Ovf_I4_Un, 0x0084, "Conv_Ovf_I4_Un", "conv.ovf.i4.un", Operand::None},
    {CodeEx::Conv_Ovf_I8_Un, 0x0085, "Conv_Ovf_I8_Un", "conv.ovf.i8.un", Operand::None},
    {CodeEx::Conv_Ovf_U1_Un, 0x0086, "Conv_Ovf_U1_Un", "conv.ovf.u1.un", Operand::None},
    {CodeEx::Conv_Ovf_U2_Un, 0x0087, "Conv_Ovf_U2_Un", "conv.ovf.u2.un", Operand::None},
    {CodeEx::Conv_Ovf_U4_Un, 0x0088, "Conv_Ovf_U4_Un", "conv.ovf.u4.un", Operand::None},
    {CodeEx::Conv_Ovf_U8_Un, 0x0089, "Conv_Ovf_U8_Un", "conv.ovf.u8.un", Operand::None},
    {CodeEx::Conv_Ovf_I_Un, 0x008A, "Conv_Ovf_I_Un", "conv.ovf.i.un", Operand::None},
    {CodeEx::Conv_Ovf_U_Un, 0x008B, "Conv_Ovf_U_Un", "conv.ovf.u.un", Operand::None},
    {CodeEx::Box, 0x008C, "Box", "box", Operand::Type},
    {CodeEx::Newarr, 0x008D, "Newarr", "newarr", Operand::Type},
    {CodeEx::Ldlen, 0x008E, "Ldlen", "ldlen", Operand::None},
    {CodeEx::Ldelema, 0x008F, "Ldelema", "ldelema", Operand::Type},
    {CodeEx::Ldelem_I1, 0x0090, "Ldelem_I1", "ldelem.i1", Operand::None},
    {CodeEx::Ldelem_U1, 0x0091, "Ldelem_U1", "ldelem.u1", Operand::None},
    {CodeEx::Ldelem_I2, 0x0092, "Ldelem_I2", "ldelem.i2", Operand::None},
    {CodeEx::Ldelem_U2, 0x0093, "Ldelem_U2", "ldelem.u2", Operand::None},
    {CodeEx::Ldelem_I4, 0x0094, "Ldelem_I4", "ldelem.i4", Operand::None},
    {CodeEx::Ldelem_U4, 0x0095, "Ldelem_U4", "ldelem.u4", Operand::None},
    {CodeEx::Ldelem_I8, 0x0096, "Ldelem_I8", "ldelem.i8", Operand::None},
    {CodeEx::Ldelem_I, 0x0097, "Ldelem_I", "ldelem.i", Operand::None},
    {CodeEx::Ldelem_R4, 0x0098, "Ldelem_R4", "ldelem.r4", Operand::None},
    {CodeEx::Ldelem_R8, 0x0099, "Ldelem_R8", "ldelem.r8", Operand::None},
    {CodeEx::Ldelem_Ref, 0x009A, "Ldelem_Ref", "ldelem.ref", Operand::None},
    {CodeEx::Stelem_I, 0x009B, "Stelem_I", "stelem.i", Operand::None},
    {CodeEx::Stelem_I1, 0x009C, "Stelem_I1", "stelem.i1", Operand::None},
    {CodeEx::Stelem_I2, 0x009D, "Stelem_I2", "stelem.i2", Operand::None},
    {CodeEx::Stelem_I4, 0x009E, "Stelem_I4", "stelem.i4", Operand::None},
    {CodeEx::Stelem_I8, 0x009F, "Stelem_I8", "stelem.i8", Operand::None},
    {CodeEx::Stelem_R4, 0x00A0, "Stelem_R4", "stelem.r4", Operand::None},
    {CodeEx::Stelem_R8, 0x00A1, "Stelem_R8", "stelem.r8", Operand::None},
    {CodeEx::Stelem_Ref, 0x00A2, "Stelem_Ref", "stelem.ref", Operand::None},
    {CodeEx::Ldelem_Any, 0x00A3, "Ldelem_Any", "ldelem", Operand::Type},
    {CodeEx::Stelem_Any, 0x00A4, "Stelem_Any", "stelem", Operand::Type},
    {CodeEx::Unbox_Any, 0x00A5, "Unbox_Any", "unbox.any", Operand::Type},
    {CodeEx::Conv_Ovf_I1, 0x00B3, "Conv_Ovf_I1", "conv.ovf.i1", Operand::None},
    {CodeEx::Conv_Ovf_U1, 0x00B4, "Conv_Ovf_U1", "conv.ovf.u1", Operand::None},
    {CodeEx::Conv_Ovf_I2, 0x00B5, "Conv_Ovf_I2", "conv.ovf.i2", Operand::None},
    {CodeEx::Conv_Ovf_U2, 0x00B6, "Conv_Ovf_U2", "conv.ovf.u2", Operand::None},
    {CodeEx::Conv_Ovf_I4, 0x00B7, "Conv_Ovf_I4", "conv.ovf.i4", Operand::None},
    {CodeEx::Conv_Ovf_U4, 0x00B8, "Conv_Ovf_U4", "conv.ovf.u4", Operand::None},
    {CodeEx::Conv_Ovf_I8, 0x00B9, "Conv_Ovf_I8", "conv.ovf.i8", Operand::None},
    {CodeEx::Conv_Ovf_U8, 0x00BA, "Conv_Ovf_U8", "conv.ovf.u8", Operand::None},
    {CodeEx::Refanyval, 0x00C2, "Refanyval", "refanyval", Operand::Type},
    {CodeEx::Ckfinite, 0x00C3, "Ckfinite", "ckfinite", Operand::None},
    {CodeEx::Mkrefany, 0x00C6, "Mkrefany", "mkrefany", Operand::Type},
    {CodeEx::Ldtoken, 0x00D0, "Ldtoken", "ldtoken", Operand::Token},
    {CodeEx::Conv_U2, 0x00D1, "Conv_U2", "conv.u2", Operand::None},
    {CodeEx::Conv_U1, 0x00D2, "Conv_U1", "conv.u1", Operand::None},
    {CodeEx::Conv_I, 0x00D3, "Conv_I", "conv.i", Operand::None},
    {CodeEx::Conv_Ovf_I, 0x00D4, "Conv_Ovf_I", "conv.ovf.i", Operand::None},
    {CodeEx::Conv_Ovf_U, 0x00D5, "Conv_Ovf_U", "conv.ovf.u", Operand::None},
    {CodeEx::Add_Ovf, 0x00D6, "Add_Ovf", "add.ovf", Operand::None},
    {CodeEx::Add_Ovf_Un, 0x00D7, "Add_Ovf_Un", "add.ovf.un", Operand::None},
    {CodeEx::Mul_Ovf, 0x00D8, "Mul_Ovf", "mul.ovf", Operand::None},
    {CodeEx::Mul_Ovf_Un, 0x00D9, "Mul_Ovf_Un", "mul.ovf.un", Operand::None},
    {CodeEx::Sub_Ovf, 0x00DA, "Sub_Ovf", "sub.ovf", Operand::None},
    {CodeEx::Sub_Ovf_Un, 0x00DB, "Sub_Ovf_Un", "sub.ovf.un", Operand::None},
    {CodeEx::Endfinally, 0x00DC, "Endfinally", "endfinally", Operand::None},
    {CodeEx::Leave, 0x00DD, "Leave", "leave", Operand::Branch},
    {CodeEx::Leave_S, 0x00DE, "Leave_S", "leave.s", Operand::ShortBranch},
    {CodeEx::Stind_I, 0x00DF, "Stind_I", "stind.i", Operand::None},
    {CodeEx::Conv_U, 0x00E0, "Conv_U", "conv.u", Operand::None},
    {CodeEx::Arglist, 0xFE00, "Arglist", "arglist", Operand::None},
    {CodeEx::Ceq, 0xFE01, "Ceq", "ceq", Operand::None},
    {CodeEx::Cgt, 0xFE02, "Cgt", "cgt", Operand::None},
    {CodeEx::Cgt_Un, 0xFE03, "Cgt_Un", "cgt.un", Operand::None},
    {CodeEx::Clt, 0xFE04, "Clt", "clt", Operand::None},
    {CodeEx::Clt_Un, 0xFE05, "Clt_Un", "clt.un", Operand::None},
    {CodeEx::Ldftn, 0xFE06, "Ldftn", "ldftn", Operand::Method},
    {CodeEx::Ldvirtftn, 0xFE07, "Ldvirtftn", "ldvirtftn", Operand::Method},
    {CodeEx::Ldarg, 0xFE09, "Ldarg", "ldarg", Operand::Arg},
    {CodeEx::Ldarga, 0xFE0A, "Ldarga", "ldarga", Operand::Arg},
    {CodeEx::Starg, 0xFE0B, "Starg", "starg", Operand::Arg},
    {CodeEx::Ldloc, 0xFE0C, "Ldloc", "ldloc", Operand::Local},
    {CodeEx::Ldloca, 0xFE0D, "Ldloca", "ldloca", Operand::Local},
    {CodeEx::Stloc, 0xFE0E, "Stloc", "stloc", Operand::Local},
    {CodeEx::Localloc, 0xFE0F, "Localloc", "localloc", Operand::None},
    {CodeEx::Endfilter, 0xFE11, "Endfilter", "endfilter", Operand::None},
    {CodeEx::Unaligned, 0xFE12, "Unaligned", "unaligned.", Operand::ShortU},
    {CodeEx::Volatile, 0xFE13, "Volatile", "volatile.", Operand::None},
    {CodeEx::Tail, 0xFE14, "Tail", "tail.", Operand::None},
    {CodeEx::Initobj, 0xFE15, "Initobj", "initobj", Operand::Type},
    {CodeEx::Constrained, 0xFE16, "Constrained", "constrained.", Operand::Type},
    {CodeEx::Cpblk, 0xFE17, "Cpblk", "cpblk", Operand::None},
    {CodeEx::Initblk, 0xFE18, "Initblk", "initblk", Operand::None},
    {CodeEx::No, 0xFE19, "No", "no.", Operand::ShortU},
    {CodeEx::Rethrow, 0xFE1A, "Rethrow", "rethrow", Operand::None},
    {CodeEx::Sizeof, 0xFE1C, "Sizeof", "sizeof", Operand::Type},
    {CodeEx::Refanytype, 0xFE1D, "Refanytype", "refanytype", Operand::None},
    {CodeEx::Readonly, 0xFE1E, "Readonly", "readonly.", Operand::None},
};

// Reverse index from encoding to table row, one array per encoding length. Two arrays are needed
// because the low bytes overlap: 0x01 alone is break, while 0xFE 0x01 is ceq. Each array has 256
// slots, so a uint8_t index can't run past the end.
struct Lookup {
    // The braces set each slot to null, and a slot that no row claims stays null. That is how an
    // unassigned byte such as 0x24 is reported to callers.
    std::array<const IlOpCodes::Info*, 256> one{};
    std::array<const IlOpCodes::Info*, 256> two{};
    // Files each row under the byte that selects it. If two rows shared an encoding, the later one
    // would win without any error, so encodings must be unique.
    Lookup() {
        // The loop variable has to be a reference. The addresses stored below must point into
        // kTable itself; a copy would be gone after its iteration.
        for (const auto& entry : kTable) {
            // Two-byte encodings are written with the prefix in the high byte, so the comparison
            // separates the two groups. For 0xFE1C the mask leaves 0x1C, and sizeof lands in
            // two[0x1C]. The other branch indexes without a mask, which holds because the highest
            // one-byte encoding in the table is 0xE0; a new row there must stay below 0x100.
            if (entry.encoding >= 0xFE00)
                two[entry.encoding & 0xFF] = &entry;
            else
                one[entry.encoding] = &entry;
        }
    }
};

// Gives access to the single index. Since kTable is a compile-time constant, this also works when
// called from another file's static initialiser.
const Lookup& lookup() {
    // Built on the first call and kept until the program ends. C++ guarantees that a local static
    // is initialised once even if several threads arrive together, and it is only read afterwards,
    // so no lock is needed.
    static const Lookup instance;
    return instance;
}

}  // namespace

// Null can mean two things: the byte is unassigned, or it is the 0xFE prefix. A decoder that must
// tell them apart has to test for 0xFE itself and then pass the following byte to twoByte.
const IlOpCodes::Info* IlOpCodes::oneByte(uint8_t value) {
    // 0xFE is the prefix of the two-byte encodings, not an instruction.
    return value == 0xFE ? nullptr : lookup().one[value];
}

// Takes only the byte after the 0xFE prefix; the caller has already consumed the prefix. For
// example, 0x09 gives ldarg here, whereas oneByte(0x09) gives stloc.3's neighbour ldloc.3. Null
// means that no instruction has this second byte, as with 0x08, 0x10, 0x1B and everything above
// 0x1E.
const IlOpCodes::Info* IlOpCodes::twoByte(uint8_t second) {
    return lookup().two[second];
}

// Finds the row by position, not by encoding, so it doesn't touch the index arrays. Unlike the two
// byte lookups it never reports failure with null: a value outside the enumeration throws
// std::out_of_range.
const IlOpCodes::Info& IlOpCodes::info(CodeEx code) {
    // The signed type lets a negative value, cast from some integer, be caught by the check below
    // instead of turning into a huge index.
    auto index = static_cast<int32_t>(code);
    if (index < 0 || index >= kCodeExCount)
        throw std::out_of_range("no such instruction code " + std::to_string(index));
    return kTable[index];
}

// Returns the first of kCodeExCount rows. There is no end marker, so whoever walks the table must
// stop at that count.
const IlOpCodes::Info* IlOpCodes::table() {
    return kTable;
}

// Number of bytes that follow the opcode, not counting the opcode itself. So ldarg.s takes 1 + 1 =
// 2 bytes in the stream, and ldarg takes 2 + 2 = 4 because its opcode has two bytes.
int IlOpCodes::operandSize(Operand operand) {
    switch (operand) {
        case Operand::None:
            return 0;
        // The one-byte forms. ShortR is deliberately absent from this group: despite its name it
        // is a 32-bit float, so it takes the four-byte default.
        case Operand::ShortI:
        case Operand::ShortU:
        case Operand::ShortArg:
        case Operand::ShortLocal:
        case Operand::ShortBranch:
            return 1;
        // The long argument and local forms hold a 16-bit index, not a 32-bit one, so they can't
        // fall through to the default.
        case Operand::Arg:
        case Operand::Local:
            return 2;
        case Operand::I8:
        case Operand::R:
            return 8;
        // Covers 32-bit constants, floats, branch offsets and metadata tokens. For Switch the four
        // bytes are only the target count, and that many 4-byte offsets follow: with three targets
        // the operand takes 4 + 3 * 4 = 16 bytes, and the caller has to add the last 12. A new
        // operand kind of another size needs its own case, or it will be counted as four.
        default:
            return 4;
    }
}

// Only gives a verdict; acting on it is up to the caller. The code isn't range-checked, so false
// does not prove that the value names an instruction; info does that check.
bool IlOpCodes::unsupported(CodeEx code) {
    using C = CodeEx;
    switch (code) {
        // The labels follow no order, and related instructions can differ. Of the prefixes,
        // unaligned., no., tail. and readonly. are listed, while volatile. and constrained. are
        // not. Likewise endfilter is listed but endfinally isn't, and stind.i is the only stind
        // form here.
        case C::Jmp:
        case C::Calli:
        case C::Cpobj:
        case C::Refanyval:
        case C::Mkrefany:
        case C::Sizeof:
        case C::Unaligned:
        case C::No:
        case C::Break:
        case C::Add_Ovf:
        case C::Add_Ovf_Un:
        case C::Mul_Ovf:
        case C::Mul_Ovf_Un:
        case C::Sub_Ovf:
        case C::Sub_Ovf_Un:
        case C::Endfilter:
        case C::Stind_I:
        case C::Arglist:
        case C::Localloc:
        case C::Cpblk:
        case C::Initblk:
        case C::Tail:
        case C::Refanytype:
        case C::Readonly:
            return true;
        default:
            // Catches the ten overflow-checked conversions from unsigned input, conv.ovf.i1.un to
            // conv.ovf.u.un, as one range. This depends on those enumerators staying adjacent: one
            // inserted between them would be reported as unsupported too. The forms without .un,
            // such as conv.ovf.i1, lie outside the range and give false, as does box, which comes
            // right after it.
            return code >= C::Conv_Ovf_I1_Un && code <= C::Conv_Ovf_U_Un;
    }
}
