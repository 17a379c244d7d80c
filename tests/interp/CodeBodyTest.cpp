/*
 * Checks how a method's IL is turned into the interpreter's op codes, and how operands that name
 * types, fields and methods are resolved. The tests compare each decoded body with the metadata
 * instructions it came from, using compiled fixture classes under "Kinds". Bodies made only of
 * branches and constants decode without a context, while member operands need one, so the later
 * tests create a RecordingContext before they resolve anything. That context also records the
 * calls that resolution makes.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "interp/metadata/IlInstruction.h"
#include "interp/metadata/IlMethodBody.h"
#include "interp/metadata/IlMethodDef.h"
#include "interp/runtime/CodeBody.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/IField.h"
#include "interp/runtime/MethodParamList.h"
#include "interp/runtime/Method_Common_Kestrum.h"
#include "tests/interp/KestrumFixture.h"

using namespace kestrum;

namespace {

// Finds fixture methods by name and picks single instructions out of them, either as metadata or
// as decoded op codes. A missing method or instruction throws, so a changed fixture shows up as a
// named error.
class CodeBodyTest : public ::testing::Test {
  protected:
    Method_Common_Kestrum& method(const std::string& type, const std::string& name) {
        // Takes the first overload only. The list of methods is a temporary, so the pointer is
        // stored in the fixture to keep the returned reference valid for the rest of the test.
        for (const auto& m : loaded.type(type).GetMethods(name)) {
            kept.push_back(m);
            return dynamic_cast<Method_Common_Kestrum&>(*m);
        }
        throw std::runtime_error("no method " + name);
    }
    // Searches the metadata instructions, whose operands are still unresolved references; op()
    // below searches the decoded ones.
    const IlInstruction& first(const std::string& type, const std::string& name, CodeEx code) {
        for (const IlInstruction& i : method(type, name).method_Kestrum().body()->instructions())
            if (i.code() == code) return i;
        throw std::runtime_error("no such instruction in " + name);
    }
    static const CodeBody::OpCode& op(const CodeBody& body, CodeEx code) {
        auto it = std::find_if(body.opCodes.begin(), body.opCodes.end(),
                               [&](const CodeBody::OpCode& o) { return o.code == code; });
        if (it == body.opCodes.end()) throw std::runtime_error("no such op code");
        return *it;
    }

    // Declared before the kept methods, so it is destroyed after them.
    Loaded loaded;
    std::vector<std::shared_ptr<IMethod>> kept;
};

}  // namespace

TEST_F(CodeBodyTest, BranchesSwitchesAndConstantsAreDecoded) {
    const CodeBody& loop = *method("Kinds.Bodies", "Loop").body();
    ASSERT_TRUE(loop.bInited);
    const auto& instructions = loop.bodyNative().instructions();
    ASSERT_EQ(loop.opCodes.size(), instructions.size());
    bool backward = false;
    for (std::size_t i = 0; i < instructions.size(); ++i) {
        // An op code's addr is its IL offset, and the body's addr map leads from that offset back
        // to the index. An instruction at index 3 with offset 5 must give addr.at(5) == 3.
        EXPECT_EQ(loop.addr.at(loop.opCodes[i].addr), static_cast<int32_t>(i));
        // Null unless the operand is a single target instruction, so this leaves just the
        // branches.
        const auto* target = instructions[i].operandAs<const IlInstruction*>();
        if (!target) continue;
        // A branch target is stored as an index into opCodes, not as an offset, so it is turned
        // back into an offset for the comparison.
        const CodeBody::OpCode& to = loop.opCodes[loop.opCodes[i].tokenAddr_Index];
        EXPECT_EQ(to.addr, static_cast<int32_t>((*target)->offset()));
        // A target index below the branch's own index means a jump back.
        backward |= loop.opCodes[i].tokenAddr_Index < static_cast<int32_t>(i);
    }
    EXPECT_TRUE(backward) << "the loop's branch back resolves";
    ASSERT_NE(loop.typelistForLoc, nullptr);
    EXPECT_EQ((*loop.typelistForLoc)[0]->FullName(), "System.Int32");

    const CodeBody& select = *method("Kinds.Bodies", "Select").body();
    const CodeBody::OpCode& sw = op(select, CodeEx::Switch);
    const auto& targets =
        *first("Kinds.Bodies", "Select", CodeEx::Switch).operandAs<IlInstruction::Targets>();
    ASSERT_EQ(sw.tokenAddr_Switch.size(), targets.size());
    ASSERT_GE(targets.size(), 3u);
    // Switch targets are indexes too, and must keep the order of the cases.
    for (std::size_t i = 0; i < targets.size(); ++i)
        EXPECT_EQ(select.opCodes[sw.tokenAddr_Switch[i]].addr,
                  static_cast<int32_t>(targets[i]->offset()));
    // Collects the constants that have a one-byte operand. The final -128 shows that the byte is
    // read as signed: 0x80 must not become 128.
    std::vector<int32_t> shorts;
    for (const CodeBody::OpCode& o : select.opCodes)
        if (o.code == CodeEx::Ldc_I4_S) shorts.push_back(o.tokenI32);
    EXPECT_EQ(shorts, (std::vector<int32_t>{10, 20, 30, 40, 50, 60, -128}));
    // This instruction has no operand; its value is part of the op code and is filled in while
    // decoding.
    EXPECT_EQ(op(loop, CodeEx::Ldc_I4_1).tokenI32, 1);

    // Positions count from 0, so the fifth parameter is 4.
    const CodeBody& fifth = *method("Kinds.Bodies", "Fifth").body();
    EXPECT_EQ(op(fifth, CodeEx::Ldarg_S).tokenI32, 4);
    EXPECT_EQ(method("Kinds.Bodies", "Nothing").body()->typelistForLoc, nullptr) << "no locals";
    // In CIL argument 0 of an instance method is the receiver, so argument 4 is the fourth
    // declared parameter and is stored as 3.
    EXPECT_EQ(op(*method("Kinds.Bodies", "Mine").body(), CodeEx::Ldarg_S).tokenI32, 3)
        << "declared parameters count from 0 in an instance method too";
}

TEST_F(CodeBodyTest, SourceLinesAndText) {
    const CodeBody& loop = *method("Kinds.Bodies", "Loop").body();
    ASSERT_EQ(loop.debugDoc.size(), 1u);
    const auto& [document, line] = *loop.debugDoc.begin();
    EXPECT_TRUE(document.ends_with("Kinds.cs")) << document;
    auto withLine = std::find_if(loop.opCodes.begin(), loop.opCodes.end(),
                                 [](const CodeBody::OpCode& o) { return o.debugline != -1; });
    ASSERT_NE(withLine, loop.opCodes.end());
    EXPECT_EQ(line, withLine->debugline) << "the first sequence point of the document";
    EXPECT_TRUE(std::any_of(loop.opCodes.begin(), loop.opCodes.end(),
                            [](const CodeBody::OpCode& o) { return o.debugline == -1; }))
        << "instructions without a sequence point";

    CodeBody::OpCode record;
    EXPECT_EQ(record.debugline, -1);
    record.addr = 26;
    record.code = CodeEx::Ldloc_0;
    // The offset is printed as four hexadecimal digits: 26 is 001A.
    EXPECT_EQ(record.ToString(), "IL_001A Ldloc_0");
}

TEST_F(CodeBodyTest, OperandsResolveThroughTheContextAndFailuresAreRetried) {
    Method_Common_Kestrum& calls = method("Kinds.Bodies", "Calls");
    EXPECT_THROW(calls.body(), HostException) << "member operands need a context";
    // body() takes no context argument, so creating this one is enough to make the next call
    // succeed.
    RecordingContext context(loaded.env);
    std::shared_ptr<const CodeBody> body = calls.body();
    ASSERT_NE(body, nullptr) << "a failed preparation is tried again";
    EXPECT_EQ(calls.body(), body) << "and kept once it worked";

    const CodeBody::OpCode& store = op(*body, CodeEx::Stsfld);
    ASSERT_TRUE(store.tokenField);
    EXPECT_EQ(store.tokenField->DeclaringType(), &loaded.type("Kinds.Animal"));
    ASSERT_FALSE(context.calls.empty());
    EXPECT_EQ(context.calls[0].method, ".cctor") << "resolution ran the class constructor";
    EXPECT_EQ(op(*body, CodeEx::Box).tokenType, &loaded.type("Kinds.Mode"));
    // The op code does not own the method it names; lock() gives a pointer that lasts just for
    // this expression.
    EXPECT_EQ(op(*body, CodeEx::Newobj).tokenMethod.lock()->DeclaringType(),
              &loaded.type("Kinds.Dog"));
    EXPECT_EQ(op(*body, CodeEx::Callvirt).tokenMethod.lock()->Name(), "Speak");

    Method_Common_Kestrum& broke = method("Kinds.Bodies", "Broke");
    // The second round shows that a failed preparation leaves nothing half-built behind: it must
    // fail with the same message and cause.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            broke.body();
            FAIL() << "a refused type cannot be constructed";
        } catch (const HostException& e) {
            EXPECT_STREQ(e.what(),
                         "Error GetMethod==<这意味着这个函数无法被Kestrum找到>System.Void "
                         "Kinds.Broken::.ctor()");
            // The outer failure names the constructor that was looked for, the inner one the type
            // that could not be found.
            ASSERT_TRUE(e.inner());
            EXPECT_STREQ(e.inner()->what(), "type can't find:Kinds.Broken");
        }
    }
}

TEST_F(CodeBodyTest, TokenCachesAndTokens) {
    RecordingContext context(loaded.env);
    const IlInstruction& call = first("Kinds.Bodies", "Calls", CodeEx::Callvirt);
    const IlMethodRef* ref = *call.operandAs<const IlMethodRef*>();
    auto resolved = context.GetMethod(ref);
    EXPECT_EQ(context.GetMethod(ref), resolved) << "one token resolves once";
    const IlFieldRef* fieldRef =
        *first("Kinds.Bodies", "Calls", CodeEx::Stsfld).operandAs<const IlFieldRef*>();
    EXPECT_EQ(context.GetField(fieldRef), context.GetField(fieldRef));

    // For a field with initial data the token gives its raw bytes. Twenty bytes fit five 32-bit
    // values, so byte 16, which is 4 * 4, is the low byte of the fifth.
    auto data = std::get<std::span<const uint8_t>>(
        context.GetToken(first("Kinds.Tables", "Make", CodeEx::Ldtoken).operand()));
    ASSERT_EQ(data.size(), 20u);
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(data[16], 5);
    EXPECT_EQ(std::get<ICLRType*>(
                  context.GetToken(first("Kinds.Tables", "Kind", CodeEx::Ldtoken).operand())),
              &loaded.type("Kinds.Animal"));
    // Field and type tokens are handled above; a method token is refused with a failure of its own
    // kind.
    try {
        context.GetToken(call.operand());
        FAIL();
    } catch (const HostException& e) {
        EXPECT_EQ(e.kind(), HostErrorKind::NotImplemented);
        EXPECT_STREQ(e.what(), "不可处理的tokenMethodDefinition");
    }

    // A parameter operand gives its position, while plain numbers come back unchanged whatever
    // their width or sign. An empty operand throws.
    const IlParameter* parameter =
        *first("Kinds.Bodies", "Fifth", CodeEx::Ldarg_S).operandAs<const IlParameter*>();
    EXPECT_EQ(context.GetParamPos(parameter), 4);
    EXPECT_EQ(context.GetParamPos(uint8_t(200)), 200);
    EXPECT_EQ(context.GetParamPos(int8_t(-3)), -3);
    EXPECT_EQ(context.GetParamPos(int32_t(70000)), 70000);
    EXPECT_THROW(context.GetParamPos(IlInstruction::Operand()), HostException);
    EXPECT_THROW(context.GetType(static_cast<const IlTypeRef*>(nullptr)), HostException);
}
