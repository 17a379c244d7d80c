/*
 * Checks the decoded method bodies of the hot-fix fixture: operands, branch targets, exception
 * clauses, arguments and locals. Helpers fetch a body by type and method name and pick
 * instructions by opcode. The tests then look at the operand through operandAs, which gives a
 * pointer to the held alternative or null. Many checks compare addresses, not text, because an
 * operand that names something in the same module must be the very object the module owns.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "IlFixture.h"
#include "interp/metadata/IlFieldDef.h"
#include "interp/metadata/IlGenericInstanceMethod.h"

using ilfixture::hotFix;
using ilfixture::method;

namespace {

const IlMethodBody& body(const char* typeName, const char* name) {
    const IlMethodBody* b = method(hotFix(), typeName, name).body();
    // Throwing turns a method without a body into a clear test failure and keeps the callers free
    // of null checks.
    if (!b) throw std::runtime_error(std::string("no body: ") + name);
    return *b;
}

// The pointers lead into the body's own instruction list and follow its order, so they last as
// long as the body.
std::vector<const IlInstruction*> all(const IlMethodBody& b, CodeEx code) {
    std::vector<const IlInstruction*> found;
    for (const auto& instruction : b.instructions())
        if (instruction.code() == code) found.push_back(&instruction);
    return found;
}

// Takes the earliest match, so a test depends on the order of instructions in the fixture method.
const IlInstruction& first(const IlMethodBody& b, CodeEx code) {
    auto found = all(b, code);
    if (found.empty()) throw std::runtime_error("instruction not found");
    return *found.front();
}

}  // namespace

TEST(IlMethodBody, ConstantOperandsKeepTheirWidthAndSign) {
    const IlMethodBody& b = body("Samples.Code", "Constants");
    // The short form holds one signed byte, so its operand must come out as int8_t and -128, not
    // as 128 or a widened int.
    EXPECT_EQ(*first(b, CodeEx::Ldc_I4_S).operandAs<int8_t>(), -128);
    EXPECT_EQ(*first(b, CodeEx::Ldc_I4).operandAs<int32_t>(), 100000);
    EXPECT_EQ(*first(b, CodeEx::Ldc_I8).operandAs<int64_t>(), 1234567890123LL);
    EXPECT_EQ(*first(b, CodeEx::Ldc_R4).operandAs<float>(), 1.5f);
    EXPECT_EQ(*first(b, CodeEx::Ldc_R8).operandAs<double>(), 2.25);
    EXPECT_EQ(first(b, CodeEx::Ldc_I4_S).toString(), "IL_0001: ldc.i4.s -128");
    // Offsets run on without gaps.
    uint32_t next = 0;
    for (const auto& instruction : b.instructions()) {
        // Each offset must equal the sum of the sizes before it, and the last sum must equal the
        // code size. A wrongly sized operand would shift everything behind it.
        EXPECT_EQ(instruction.offset(), next);
        next += instruction.size();
    }
    EXPECT_EQ(next, b.codeSize());
}

TEST(IlMethodBody, BranchAndSwitchTargetsAreInstructionsOfTheBody) {
    const IlMethodBody& sw = body("Samples.Code", "Switch");
    const auto* targets = first(sw, CodeEx::Switch).operandAs<IlInstruction::Targets>();
    ASSERT_NE(targets, nullptr);
    ASSERT_EQ(targets->size(), 3u);
    std::vector<int32_t> cases;
    for (const IlInstruction* target : *targets) {
        EXPECT_EQ(sw.instructionAt(target->offset()), target);
        // Each target begins by loading a small constant, which identifies the case it belongs to:
        // 10, 11 and 12 in the order of the table.
        cases.push_back(*target->operandAs<int8_t>());
    }
    EXPECT_EQ(cases, (std::vector<int32_t>{10, 11, 12}));

    // The loop's condition jumps back to the top of its body.
    const IlMethodBody& loop = body("Samples.Code", "Loop");
    const IlInstruction& back = first(loop, CodeEx::Blt);
    const IlInstruction* top = *back.operandAs<const IlInstruction*>();
    // A lower offset than that of the branch itself means a jump backwards, as a loop needs.
    EXPECT_LT(top->offset(), back.offset());
    EXPECT_EQ(loop.instructionAt(top->offset()), top);

    // A jump over more than 127 bytes takes the long form.
    const IlMethodBody& far = body("Samples.Code", "LongBranch");
    bool longJump = false;
    for (const auto& instruction : far.instructions()) {
        if (auto target = instruction.operandAs<const IlInstruction*>())
            longJump |= (*target)->offset() - instruction.offset() > 127;
    }
    EXPECT_TRUE(longJump);
}

TEST(IlMethodBody, ExceptionClauses) {
    const IlMethodBody& b = body("Samples.Code", "Catch");
    ASSERT_TRUE(b.hasExceptionClauses());
    std::vector<std::string> seen;
    for (const auto& clause : b.exceptionClauses()) {
        EXPECT_NE(b.instructionAt(clause.tryStart()), nullptr);
        EXPECT_NE(b.instructionAt(clause.handlerStart()), nullptr);
        EXPECT_LT(clause.tryStart(), clause.tryEnd());
        // The catch type is asked for only on this kind of clause; a finally has none.
        if (clause.kind() == IlExceptionClause::Kind::Catch)
            seen.push_back(clause.catchType()->fullName());
        else if (clause.kind() == IlExceptionClause::Kind::Finally)
            seen.push_back("finally");
    }
    // The order is part of the check: the specific catch comes before the general one, and the
    // finally around them comes last.
    EXPECT_EQ(seen, (std::vector<std::string>{"System.DivideByZeroException", "System.Exception",
                                              "finally"}));

    const IlMethodBody& filtered = body("Samples.Code", "Filter");
    ASSERT_EQ(filtered.exceptionClauses().size(), 1u);
    const auto& clause = filtered.exceptionClauses()[0];
    EXPECT_EQ(clause.kind(), IlExceptionClause::Kind::Filter);
    // A filter clause has a block of its own that decides whether the handler runs; here that
    // block begins with a type test.
    EXPECT_EQ(filtered.instructionAt(clause.filterStart())->code(), CodeEx::Isinst);
    EXPECT_FALSE(body("Samples.Code", "Loop").hasExceptionClauses());
}

TEST(IlMethodBody, MemberOperandsAreReaderObjects) {
    // The text arrives as UTF-8. Its last character lies outside the basic plane, so a surrogate
    // pair of the metadata has to become the single four-byte sequence F0 9D 84 9E.
    const IlInstruction& ldstr = first(body("Samples.Code", "Text"), CodeEx::Ldstr);
    EXPECT_EQ(**ldstr.operandAs<const std::string*>(),
              "h\xC3\xA9llo \"world\"\n\xE2\x82\xAC\xF0\x9D\x84\x9E");

    const IlInstruction& token = first(body("Samples.Code", "Token"), CodeEx::Ldtoken);
    const IlTypeRef* square = *token.operandAs<const IlTypeRef*>();
    EXPECT_TRUE(square->isDefinition());
    // The type is defined in this module, so the operand is the definition itself and not a second
    // object with the same name.
    EXPECT_EQ(square, &ilfixture::type(hotFix(), "Samples.Square"));

    const IlInstruction& call = first(body("Samples.Code", "CallGeneric"), CodeEx::Call);
    const IlMethodRef* generic = *call.operandAs<const IlMethodRef*>();
    ASSERT_EQ(generic->kind(), IlMethodRef::Kind::GenericInstance);
    // The cast is unchecked and relies on the kind asserted just above.
    auto instance = static_cast<const IlGenericInstanceMethod*>(generic);
    EXPECT_EQ(instance->elementMethod(), &method(hotFix(), "Samples.Code", "Generic"));
    EXPECT_EQ(instance->genericArguments()[0]->fullName(), "System.Int32");
    // !!0 stands for the first parameter of the method. The signature keeps it even though the
    // call fills it in with System.Int32.
    EXPECT_EQ(generic->fullText(), "!!0 Samples.Code::Generic<System.Int32>(!!0)");

    // A call into the generic list names its declaring instance and the type's parameter.
    const IlInstruction& add =
        first(body("HotFix.MyClass", "getReplaceNetActionList"), CodeEx::Callvirt);
    const IlMethodRef* listAdd = *add.operandAs<const IlMethodRef*>();
    EXPECT_EQ(listAdd->kind(), IlMethodRef::Kind::Reference);
    EXPECT_EQ(listAdd->declaringType()->kind(), IlTypeRef::Kind::GenericInstance);
    EXPECT_EQ(listAdd->declaringType()->elementType()->fullName(),
              "System.Collections.Generic.List`1");
    // A single ! marks a parameter of the declaring type, here the element type of the list.
    EXPECT_EQ(listAdd->parameters()[0].type()->fullName(), "!0");

    const IlInstruction& ftn = first(body("Samples.Code", "Delegate"), CodeEx::Ldftn);
    EXPECT_EQ(*ftn.operandAs<const IlMethodRef*>(), &method(hotFix(), "Samples.Code", "Twice"));

    const IlInstruction& field = first(body("HotFix.HackSdkClass", "HackLogin"), CodeEx::Ldsfld);
    const IlFieldRef* tempArgs = *field.operandAs<const IlFieldRef*>();
    // SDKInterface lies outside the module, so the field stays a reference known by its names and
    // type.
    EXPECT_FALSE(tempArgs->isDefinition());
    EXPECT_EQ(tempArgs->fullText(), "System.Object[] SDKInterface::tempArgs");
    EXPECT_EQ(field.toString(), "IL_0001: ldsfld System.Object[] SDKInterface::tempArgs");

    // Two-rank arrays are constructed through methods of the array type itself.
    const IlInstruction& grid = first(body("Samples.Code", "Grid"), CodeEx::Newobj);
    EXPECT_EQ((*grid.operandAs<const IlMethodRef*>())->declaringType()->fullName(),
              "System.Int32[0...,0...]");
    EXPECT_EQ((*grid.operandAs<const IlMethodRef*>())->declaringType()->rank(), 2);
}

TEST(IlMethodBody, InitialDataFieldOfAnArrayInitialiser) {
    const IlMethodBody& cctor = body("Samples.Code", ".cctor");
    // The token names the hidden field that holds the raw bytes of the array, not the array field
    // of the class.
    const IlFieldRef* field = *first(cctor, CodeEx::Ldtoken).operandAs<const IlFieldRef*>();
    ASSERT_TRUE(field->isDefinition());
    auto data = static_cast<const IlFieldDef*>(field)->initialData();
    // Twelve int32 values of four bytes each make 48. The copy below needs this size to match and
    // takes the bytes in the machine's own order, which must be little-endian as in the metadata.
    ASSERT_EQ(data.size(), 48u);
    std::vector<int32_t> values(12);
    std::memcpy(values.data(), data.data(), data.size());
    EXPECT_EQ(values, (std::vector<int32_t>{2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37}));
}

TEST(IlMethodBody, ArgumentAndLocalOperands) {
    const IlMethodDef& arguments = method(hotFix(), "Samples.Code", "Arguments");
    const IlInstruction& starg = first(*arguments.body(), CodeEx::Starg_S);
    EXPECT_EQ(*starg.operandAs<const IlParameter*>(), &arguments.parameters()[4]);
    // Skips the label "IL_xxxx: ", which is nine characters long.
    EXPECT_EQ(starg.toString().substr(9), "starg.s e");

    const IlMethodBody& many = body("Samples.Code", "ManyLocals");
    ASSERT_GE(many.variables().size(), 6u);
    for (const IlInstruction* stloc : all(many, CodeEx::Stloc_S)) {
        const IlLocal* local = *stloc->operandAs<const IlLocal*>();
        // Locals 0 to 3 have store opcodes of their own without an operand, so the short form with
        // an operand starts at index 4.
        EXPECT_GE(local->index(), 4);
        // The index of a local is also its place in variables(), and the operand points at that
        // very entry.
        EXPECT_EQ(local, &many.variables()[local->index()]);
        EXPECT_EQ(local->type()->fullName(), "System.Int32");
    }
    EXPECT_FALSE(body("Samples.Outer/Inner/Deepest", ".ctor").hasVariables());
}
