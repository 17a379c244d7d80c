/*
 * Runs methods of the compiled Exec assembly through the interpreter and compares their results,
 * as text, with known answers. Running loads the assembly into a fresh environment, run() invokes
 * a method by name, and text() unboxes and prints what comes back; the table suites feed their
 * Case rows through these. Other tests edit instructions in a loaded body, or call handlers on a
 * bare StackFrame, pushing operands and popping results by hand. Frames survive an uncaught
 * failure of run() until they are truncated, so failing tests read the dump from them and usually
 * start a new Running. The box pool outlives a test, so its counters are compared as differences.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "interp/metadata/IlFieldDef.h"
#include "interp/runtime/CodeBody.h"
#include "interp/runtime/Field_Common_Kestrum.h"
#include "interp/runtime/HostArray.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/IMethod_Sharp.h"
#include "interp/runtime/MethodParamList.h"
#include "interp/runtime/NativeTypes.h"
#include "interp/runtime/StackFrame.h"
#include "interp/runtime/ThreadContext.h"
#include "interp/runtime/VBox.h"
#include "interp/runtime/ValueOnStack.h"
#include "tests/interp/KestrumFixture.h"

namespace kestrum {
namespace {

const std::vector<uint8_t>& execBytes() {
    // Read once per process, since nearly all tests in here load the same bytes again into an
    // environment of their own.
    static const std::vector<uint8_t> bytes = ilfixture::readFile(RPG_IL_EXEC);
    return bytes;
}

const std::vector<uint8_t>& execSymbolBytes() {
    static const std::vector<uint8_t> bytes = ilfixture::readFile(RPG_IL_EXEC_SYMBOLS);
    return bytes;
}

// "Exec.cs(n)" for the fixture's line that holds the text, as the dump names it.
std::string sourceLine(const std::string& text) {
    // The first line that contains the text wins, so a text passed in must not also occur earlier
    // in the source. Reading the source at run time keeps the tests free of fixed line numbers.
    std::ifstream source(RPG_IL_EXEC_SOURCE);
    std::string line;
    for (int n = 1; std::getline(source, line); ++n)
        if (line.find(text) != std::string::npos) return "Exec.cs(" + std::to_string(n) + ")";
    throw std::runtime_error("no line with " + text);
}

const std::string& throwLine() {
    static const std::string line = sourceLine("throw new InvalidOperationException(\"bad \"");
    return line;
}

// The execution fixture loaded into a fresh environment with a running context; the
// optimised build is the assembly as a hot-fix ships.
class Running : public Loaded {
  public:
    // Both builds are loaded together with their symbols, so a dump can name source lines in
    // either case.
    explicit Running(bool optimised = false) : Loaded(false), context(env) {
        if (!optimised) {
            env.LoadModule(execBytes(), execSymbolBytes(), &symbols);
            return;
        }
        std::string path = std::string(RPG_IL_FIXTURES) + "/Optimised/Exec.dll";
        env.LoadModule(ilfixture::readFile(path), ilfixture::readFile(path + ".mdb"), &symbols);
    }

    HostObject run(const std::string& type, const std::string& method,
                   std::vector<HostObject> args = {}) {
        std::vector<std::shared_ptr<IMethod>> found = this->type("Exec." + type).GetMethods(method);
        // This is not a HostException, so a misspelled method name cannot satisfy a test that
        // expects the interpreter to fail.
        if (found.empty()) throw std::runtime_error("no method " + method);
        // The receiver is null, so the method has to be static, and with overloads the first one
        // found is called.
        return found.front()->Invoke(&context, nullptr, args);
    }

    std::string text(const std::string& type, const std::string& method,
                     std::vector<HostObject> args = {}) {
        HostObject result = run(type, method, std::move(args));
        // A boxed number is first turned into a host value of its own type, so a bool prints as
        // True and not as 1. Results that are not boxes print themselves.
        if (VBox* box = result.box()) return box->BoxDefine().toText();
        return result.toText();
    }

    ThreadContext context;
};

struct Case {
    const char* type;
    const char* method;
    std::vector<HostObject> args;
    const char* expected;
};

// Names the case in test listings (and keeps addresses out of them).
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.type << "." << c.method << " -> " << c.expected;
}

class Results : public ::testing::TestWithParam<Case> {};

// Runs one table row against the plain and the optimised build, each in a fresh environment, since
// the two builds can hold different instructions for the same source.
TEST_P(Results, MatchTheCompiledMeaning) {
    for (bool optimised : {false, true}) {
        Running running(optimised);
        const Case& c = GetParam();
        EXPECT_EQ(running.text(c.type, c.method, c.args), c.expected)
            << c.type << "." << c.method << (optimised ? " optimised" : "");
        // A normal return must take its frames away, including those of failures that were caught
        // on the way.
        EXPECT_TRUE(running.context.GetStackFrames().empty());
    }
}

// The answers reach the edge of the types: 20! is the largest factorial that fits in a signed
// 64-bit integer. SumTo follows from 1000 * 1001 / 2 = 500500.
INSTANTIATE_TEST_SUITE_P(
    Calls, Results,
    ::testing::Values(Case{"Calls", "Fib", {int32_t(20)}, "6765"},
                      Case{"Calls", "SumTo", {int32_t(1000)}, "500500"},
                      Case{"Calls", "Factorial", {int32_t(20)}, "2432902008176640000"},
                      Case{"Calls", "PassByte", {}, "14"},
                      Case{"Calls", "Counter", {int32_t(12)}, "12"}));

// Signed and unsigned forms are paired where they differ. Less(-1, 1) is true, but the same bits
// read unsigned are 4294967295, so LessUn is false. Likewise -8 shifted right by one gives -4 with
// the sign kept and 2147483644 without it.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, Results,
    ::testing::Values(Case{"Arith", "ShrUn", {}, "2147483644"}, Case{"Arith", "Shr", {}, "-4"},
                      Case{"Arith", "Shl40", {}, "1099511627776"},
                      Case{"Arith", "DivUn", {}, "2147483647"}, Case{"Arith", "RemUn", {}, "15"},
                      Case{"Arith", "Mixed", {int32_t(9), int32_t(12)}, "13"},
                      Case{"Arith", "DivByZero", {int32_t(7), int32_t(0)}, "7"},
                      Case{"Arith", "Doubles", {2.0, 4.0}, "7"},
                      Case{"Arith", "Less", {int32_t(-1), int32_t(1)}, "True"},
                      Case{"Arith", "LessUn", {uint32_t(0xFFFFFFFF), uint32_t(1)}, "False"},
                      Case{"Arith", "Negate", {int32_t(5)}, "-5"},
                      Case{"Arith", "Complement", {int32_t(0)}, "-1"}));

INSTANTIATE_TEST_SUITE_P(
    Casts, Results,
    ::testing::Values(
        Case{"Casts", "ToSByte", {int32_t(200)}, "-56"},
        Case{"Casts", "ToByte", {int32_t(300)}, "44"},
        Case{"Casts", "ToShort", {int32_t(40000)}, "-25536"},
        Case{"Casts", "ToLong", {int32_t(-3)}, "-3"},
        Case{"Casts", "UIntToLong", {uint32_t(0xFFFFFFFF)}, "4294967295"},
        Case{"Casts", "Truncate", {-2.75}, "-2"},
        Case{"Casts", "UncheckedAdd", {int32_t(2147483647), int32_t(1)}, "-2147483648"}));

// Pick answers -1 both for 3, which lies between the handled values 2 and 5, and for a negative
// selector, which must not be used as an index.
INSTANTIATE_TEST_SUITE_P(
    Branches, Results,
    ::testing::Values(
        Case{"Flow", "Pick", {int32_t(2)}, "12"}, Case{"Flow", "Pick", {int32_t(5)}, "15"},
        Case{"Flow", "Pick", {int32_t(3)}, "-1"}, Case{"Flow", "Pick", {int32_t(-1)}, "-1"},
        Case{"Flow", "SameText", {HostObject::text("ab"), HostObject::text("ab")}, "1"},
        Case{"Flow", "IsNull", {HostObject()}, "1"},
        Case{"Flow", "IsNull", {HostObject::text("x")}, "0"},
        Case{"Flow", "SameObject", {HostObject(), HostObject()}, "1"}));

// Several methods run once with an argument that raises and once with one that does not, so
// handlers are checked both when entered and when skipped. CatchMany repeats catching 20000 times,
// which would show frames or operands piling up.
INSTANTIATE_TEST_SUITE_P(Exceptions, Results,
                         ::testing::Values(Case{"Errors", "CatchInner", {int32_t(1)}, "-1"},
                                           Case{"Errors", "CatchInner", {int32_t(0)}, "0"},
                                           Case{"Errors", "Nested", {int32_t(1)}, "3"},
                                           Case{"Errors", "Nested", {int32_t(0)}, "1"},
                                           Case{"Errors", "ExactFirst", {}, "1"},
                                           Case{"Errors", "CatchMany", {int32_t(20000)}, "20000"},
                                           Case{"Errors", "FinallyOnLeave", {}, "6"},
                                           Case{"Errors", "FinallyOnFailure", {}, "11"},
                                           Case{"Errors", "Message", {}, "bad 3"},
                                           Case{"Errors", "Rethrows", {}, "4"},
                                           Case{"Errors", "SameFailure", {}, "True"}));

// ArraySum(10) is the sum of the squares from 0 to 9, 285. The structure rows print many fields in
// one text, so a copy that shares storage with its source shows up as a changed part.
INSTANTIATE_TEST_SUITE_P(
    Objects, Results,
    ::testing::Values(Case{"Data", "ArraySum", {int32_t(10)}, "285"},
                      Case{"Data", "Initialised", {}, "98"}, Case{"Data", "Doubles", {}, "3.75"},
                      Case{"Data", "Bytes", {}, "254"}, Case{"Data", "Texts", {}, "3"},
                      Case{"Data", "StructFields", {}, "730"},
                      Case{"Data", "StructCopies", {}, "901502"},
                      Case{"Data", "StructAssignments", {}, "103,1,9,56,6,8,7,6,0,3,4"},
                      Case{"Data", "RefOut", {}, "2145"},
                      Case{"Data", "Concat", {int32_t(3)}, "0,1,2,end"}));

// Number arrays through the typed path, the handlers and the class library alike.
INSTANTIATE_TEST_SUITE_P(
    NumberArrays, Results,
    ::testing::Values(
        Case{"NumberArrays",
             "Kinds",
             {int32_t(200)},
             "85 85 14064 51472 r 1675032704 4294965903 218802813927424 18446744073709551417 "
             "66.33334 66.3333333333333 False 1756648764029 13266.6666692396 67"},
        Case{"NumberArrays",
             "Defaults",
             {},
             "0 False 2.98023223876953E-08 0 False 18446744073709551615"},
        Case{"NumberArrays",
             "Stores",
             {int32_t(40)},
             "ABCDE TrueFalse 1099511627815 1099511627737 39.33333 False 39.3333333333333 -26536"},
        Case{"NumberArrays",
             "Bounds",
             {int32_t(4)},
             "Index was outside the bounds of the array.|read 10|negative|null store|null "
             "load|null length|4"},
        Case{"NumberArrays",
             "Library",
             {},
             "9,5,3,1 2 9,0,0,1,7,0 100,5,3,1,7,0 12 olleh 16909065 4 0.5"}));

// These reach overrides of the basic object methods through virtual calls from interpreted code.
INSTANTIATE_TEST_SUITE_P(Virtuals, Results,
                         ::testing::Values(Case{"Virtuals", "Text", {}, "named a"},
                                           Case{"Virtuals", "Same", {}, "True"},
                                           Case{"Virtuals", "Hash", {}, "4"}));

// Native texts and collections reach the interpreted overrides.
INSTANTIATE_TEST_SUITE_P(Natives, Results,
                         ::testing::Values(Case{"Natives", "Concat", {}, "<named a|named b>"},
                                           Case{"Natives", "Key", {}, "61"},
                                           Case{"Natives", "InList", {}, "True"},
                                           Case{"Natives", "Format", {}, "[named f]   7|7  | {}"},
                                           Case{"Natives", "FormatMany", {}, "1.5bcnamed d"},
                                           Case{"Natives", "BadFormats", {}, "!!!!"},
                                           Case{"Natives", "StructKey", {}, "71"},
                                           Case{"Natives", "Plain", {}, "False"},
                                           Case{"Natives",
                                                "OnLocals",
                                                {},
                                                "3|Collection was modified; enumeration "
                                                "operation may not execute.|70|False4"}));

INSTANTIATE_TEST_SUITE_P(
    Tokens, Results,
    ::testing::Values(Case{"Tokens", "Interpreted", {}, "Exec.Named Named"},
                      Case{"Tokens", "Native", {}, "System.String System.Int32[]"},
                      Case{"Tokens", "Same", {}, "True"}));

TEST(Tokens, LdtokenPushesTheEnvironmentsTypeOrField) {
    Running running;
    HostObject type = running.run("Tokens", "Of");
    // The result is a bare pointer to the type object, not a wrapper around it, and the next check
    // compares addresses because the environment keeps one object for the type.
    ASSERT_TRUE(type.is<ICLRType*>()) << type.toText();
    EXPECT_EQ(*type.get<ICLRType*>(), &running.type("Exec.Point"));

    // The compiler only emits ldtoken of a field for initial data: make one of a plain field.
    auto field = std::dynamic_pointer_cast<IMethod_Sharp>(
        running.type("Exec.Tokens").GetMethods("Field").front());
    // The body is reached as const, so the cast is needed to swap one instruction in place before
    // the method first runs.
    auto& body = const_cast<CodeBody&>(*field->body());
    // The first load of a static field is the instruction to turn into ldtoken.
    auto load = std::find_if(body.opCodes.begin(), body.opCodes.end(),
                             [](const CodeBody::OpCode& op) { return op.code == CodeEx::Ldsfld; });
    ASSERT_NE(load, body.opCodes.end());
    load->code = CodeEx::Ldtoken;
    // The operand comes from the undecoded instruction at the same index, since the two lists run
    // in parallel. A changed opcode alone would leave ldtoken without the field reference that it
    // resolves.
    load->tokenUnknown = body.bodyNative().instructions()[load - body.opCodes.begin()].operand();
    HostObject token = field->Invoke(&running.context, nullptr, {});
    const auto* found = token.get<std::shared_ptr<IField>>();
    ASSERT_TRUE(found && *found) << token.toText();
    // Resolving the same reference through the context must give the same shared field object.
    EXPECT_EQ(*found, running.context.GetField(std::get<const IlFieldRef*>(load->tokenUnknown)));
}

TEST(Tokens, AnInterpretedFieldFillsAnArrayWithItsInitialData) {
    Running running;
    ICLRType& details = running.type("<PrivateImplementationDetails>");
    std::shared_ptr<IField> data;
    // The compiler invents the names of these fields, so the right one is found by its size: eight
    // 32-bit integers make 32 bytes. The cast skips fields of other kinds.
    for (const std::string& name : details.GetFieldNames())
        if (auto field = std::dynamic_pointer_cast<Field_Common_Kestrum>(details.GetField(name));
            field && field->field().initialData().size() == 8 * sizeof(int32_t))
            data = field;
    ASSERT_TRUE(data) << "the initial data of { 3, 1, 4, 1, 5, 9, 2, 6 }";
    HostArray items(*running.env.nativeTypes().number(NumberType::INT32), 8);
    // The raw bytes are copied over the array's elements. Joining the eight numbers afterwards
    // checks their order and their byte layout in one comparison.
    StackFrame::FillArray(items, data);
    std::string text;
    for (const HostObject& item : items.values()) text += item.toText();
    EXPECT_EQ(text, "31415926");
}

TEST(Calls, AFieldNeverWrittenReadsZeroWhateverThePoolHeld) {
    Running running;
    EXPECT_EQ(running.text("Calls", "Fib", {int32_t(15)}), "610") << "fills the pool";
    // A box taken from the pool may still hold a number from the Fib run. Were it not reset,
    // Counter would start from that number and the result would not be 3.
    EXPECT_EQ(running.text("Calls", "Counter", {int32_t(3)}), "3");
}

// Once warm, a call from native code costs the pool at most the result box it hands out: frames
// give back their locals, their own argument boxes and what a caught failure left behind.
TEST(Calls, RepeatedCallsFromNativeCodeTakeNoNewBoxes) {
    for (const Case& c : {Case{"Errors", "CatchMany", {int32_t(200)}, "200"},
                          Case{"Calls", "Fib", {int32_t(12)}, "144"},
                          Case{"Calls", "Factorial", {int32_t(15)}, "1307674368000"}}) {
        // Each row starts with an environment of its own, and its first run fills the pool and any
        // lazily built state before counting begins.
        Running running;
        EXPECT_EQ(running.text(c.type, c.method, c.args), c.expected) << c.method;
        ValueOnStack::PoolCounters warm = ValueOnStack::poolCounters();
        for (int i = 0; i < 3; ++i) running.text(c.type, c.method, c.args);
        ValueOnStack::PoolCounters after = ValueOnStack::poolCounters();
        // Three runs with one result box each allow three new boxes. The arguments ask for
        // hundreds of inner calls or steps, so a leak of one box per call would far exceed that.
        EXPECT_LE(after.created - warm.created, 3u) << c.method;
    }
}

// Call sites remember the overrides of the receiver types they met, and the arguments and
// locals go into boxes each frame record keeps; every call, again and in both builds, still
// gives the same.
TEST(Calls, DispatchAndArgumentsHoldOverRepeatedRuns) {
    for (bool optimised : {false, true}) {
        Running running(optimised);
        // The first round fills the call sites and the second one goes through the remembered
        // targets, so a wrongly remembered override would show only in the second.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(running.text("Dispatch", "Sides"), "261048") << optimised;
            EXPECT_EQ(running.text("Dispatch", "Weights"), "180") << optimised;
            EXPECT_EQ(running.text("Dispatch", "Arguments"), "554528") << optimised;
            EXPECT_EQ(running.text("Dispatch", "Alternating"), "21") << optimised;
        }
    }
}

// A body's call sites were filled by a context that is gone: the next context finds its own
// methods instead of the first one's.
TEST(Calls, ABodyOutlivesTheContextThatFilledItsCallSites) {
    Running running;
    // The method handle is taken once and used by both contexts, so both run the same body with
    // the same call sites.
    std::shared_ptr<IMethod> sides = running.type("Exec.Dispatch").GetMethods("Sides").front();
    auto text = [](const HostObject& result) {
        return result.box() ? result.box()->BoxDefine().toText() : result.toText();
    };
    {
        // The inner scope destroys this context before the second Invoke, so anything the body
        // still remembered from it would point to a dead object.
        ThreadContext first(running.env);
        EXPECT_EQ(text(sides->Invoke(&first, nullptr, {})), "261048");
    }
    // The surviving context has to give the same answer through call sites that another context
    // filled.
    EXPECT_EQ(text(sides->Invoke(&running.context, nullptr, {})), "261048");
}

TEST(Calls, ANullReceiverIsANullReferenceFailure) {
    Running running;
    try {
        // The failure has to come from the call instruction itself, with its kind, and not from
        // touching the null pointer.
        running.run("Virtuals", "CallOnNull");
        FAIL();
    } catch (const HostException& e) {
        EXPECT_EQ(e.kind(), HostErrorKind::NullReference);
    }
}

TEST(Calls, RunningPastTheLastInstructionIsAnIndexFailure) {
    Running running;
    auto fib = std::dynamic_pointer_cast<IMethod_Sharp>(
        running.type("Exec.Calls").GetMethods("Fib").front());
    StackFrame frame("Fib", true);
    frame.Init(fib->body());
    // One past the last valid index, where a loop without a bounds check would read beyond the
    // instruction list.
    frame._codepos = static_cast<int32_t>(fib->body()->opCodes.size());
    try {
        running.context.RunCode(frame, *fib->body());
        FAIL();
    } catch (const HostException& e) {
        EXPECT_EQ(e.kind(), HostErrorKind::IndexOutOfRange);
    }
    // SetCodePos looks up an instruction offset, and an offset that no instruction has must fail
    // instead of leaving the old position.
    EXPECT_THROW(frame.SetCodePos(100000), HostException) << "an offset past the body";
}

TEST(Exceptions, FinallyRunsBeforeTheFailureLeavesTheMethod) {
    Running running;
    try {
        running.run("Errors", "FinallyThenRaise");
        FAIL() << "no failure";
    } catch (const HostException& e) {
        EXPECT_EQ(e.kind(), HostErrorKind::InvalidOperation);
        // The message proves that the original failure goes on after the finally block has run and
        // is not replaced by another one.
        EXPECT_STREQ(e.what(), "bad 2");
    }
    // The same context is used again on purpose: a failure that has left it must not disturb the
    // next call.
    EXPECT_EQ(running.text("Errors", "FinallyOnLeave"), "6");
}

TEST(Exceptions, UncaughtFailureLeavesItsFramesForTheDump) {
    Running running;
    // Without frames the dump is empty, so all that is found below comes from the failing call.
    EXPECT_EQ(running.context.Dump(), "");
    EXPECT_THROW(running.run("Errors", "Deep", {int32_t(1)}), HostException);
    // Two frames remain: the method that threw and Deep, which called it.
    ASSERT_EQ(running.context.GetStackFrames().size(), 2u);
    std::string dump = running.context.Dump();
    std::size_t inner = dump.find(throwLine());
    std::size_t outer = dump.find(sourceLine("public static int Deep"));
    EXPECT_NE(inner, std::string::npos) << dump;
    // The innermost frame is printed first, so the line that throws comes before the line of its
    // caller.
    EXPECT_LT(inner, outer) << dump;
    EXPECT_NE(dump.find("    IL IL_"), std::string::npos) << dump;
    // The dump names the type of an argument or local, here a box, and not its number.
    EXPECT_NE(dump.find("    ===Params(1)===\n        param0000Kestrum.VBox\n"), std::string::npos)
        << dump;
    EXPECT_NE(dump.find("    ===VarSlots(1)===\n        var0000Kestrum.VBox\n"), std::string::npos)
        << dump;
    // The next call from native code starts above them and takes them away when it returns.
    EXPECT_EQ(running.text("Calls", "Fib", {int32_t(5)}), "5");
    // The successful call removed just the frames it added, and the two from the failure are still
    // there.
    EXPECT_EQ(running.context.GetStackFrames().size(), 2u);
    running.context.TruncateStacks(0);
    EXPECT_TRUE(running.context.GetStackFrames().empty());
}

TEST(Exceptions, NativeEntryDropsTheFramesAFailureLeftOnceTheDumpIsLogged) {
    Running running;
    std::shared_ptr<IMethod> deep = running.type("Exec.Errors").GetMethods("Deep").front();
    std::vector<HostObject> args{int32_t(1)};
    // Unlike run(), which leaves out the two trailing arguments, this call logs the dump and then
    // drops the frames, so one logged error and an empty stack are expected.
    EXPECT_THROW(deep->Invoke(&running.context, nullptr, args, false, true), HostException);
    ASSERT_EQ(running.logger.errors.size(), 1u);
    EXPECT_NE(running.logger.errors[0].find(throwLine()), std::string::npos);
    EXPECT_TRUE(running.context.GetStackFrames().empty());
}

// Bodies the compiler does not emit, run handler by handler on a bare frame.
TEST(Handlers, StoresThatCannotHappenFailInsteadOfBeingDropped) {
    Running running;
    StackFrame frame("Bare", true);
    frame.Ldc_I4(4);
    frame.Ldc_I4(1);
    // Stind takes the value 1 and then an address, but finds the number 4 there, which refers to
    // no place.
    EXPECT_THROW(frame.Stind(), HostException) << "a store through a number";

    auto floats =
        std::make_shared<HostArray>(*running.env.nativeTypes().number(NumberType::FLOAT), 2);
    frame.stackCalc.PushObject(floats);
    frame.Ldc_I4(0);
    frame.Ldc_I4(7);
    try {
        // The value is an integer box and the instruction asks for 32-bit integer elements, but
        // the array holds floats, so the mismatch with the array decides.
        frame.Stelem(NumberType::INT32);
        FAIL();
    } catch (const HostException& e) {
        EXPECT_EQ(e.kind(), HostErrorKind::InvalidCast);
    }
}

TEST(Handlers, ReferencesCompareAndReadLikeValues) {
    Running running;
    StackFrame frame("Bare", true);
    frame.slotVar->AddObject(HostObject::text("kept"));
    // Ldloca pushes a reference to slot 0 and Ldind_Ref reads through it, so the text itself and
    // not the reference is popped.
    frame.Ldloca(0);
    frame.Ldind_Ref();
    EXPECT_EQ(*frame.stackCalc.Pop().textValue(), "kept");

    HostObject text = HostObject::text("a");
    frame.stackCalc.PushObject(text);
    frame.stackCalc.PushObject(text);
    // Starting from 0 makes a taken branch visible: only a jump can put the position at 9.
    frame._codepos = 0;
    frame.BranchIf(StackFrame::Compare::Eq, 9);
    EXPECT_EQ(frame._codepos, 9) << "beq of one object with itself jumps";
    frame.stackCalc.PushObject(text);
    frame.Ldnull();
    // The position is 9 from the branch before, so reaching 3 again needs a real jump.
    frame.BranchIf(StackFrame::Compare::NeUn, 3);
    EXPECT_EQ(frame._codepos, 3) << "bne.un of an object and null jumps";
}

TEST(Handlers, UnresolvedCallsFailInsteadOfDoingNothing) {
    Running running;
    StackFrame frame("Bare", true);
    frame.Ldc_I4(1);
    try {
        // A null method stands for a call target that could not be resolved. Call reports it as a
        // missing member, while NewObj below reports a null reference.
        frame.Call(running.context, nullptr, false);
        FAIL();
    } catch (const HostException& e) {
        EXPECT_EQ(e.kind(), HostErrorKind::MissingMember);
    }
    try {
        frame._codepos = 0;
        frame.NewObj(running.context, nullptr);
        FAIL();
    } catch (const HostException& e) {
        EXPECT_EQ(e.kind(), HostErrorKind::NullReference);
    }
    // The position must not move past an instruction that failed, or a dump would blame the next
    // one.
    EXPECT_EQ(frame._codepos, 0);
}

TEST(Handlers, UnsupportedInstructionsNameTheirOperandAndStay) {
    Running running;
    auto fib = std::dynamic_pointer_cast<IMethod_Sharp>(
        running.type("Exec.Calls").GetMethods("Fib").front());
    // This wrapper's own copy of the body, rewritten to hold what the compiler never emits.
    auto& body = const_cast<CodeBody&>(*fib->body());
    body.opCodes.at(1).code = CodeEx::Cpobj;
    // The pointer is null but the variant still records which kind of operand it holds, and the
    // expected message names that kind.
    body.opCodes.at(1).tokenUnknown = static_cast<const IlTypeRef*>(nullptr);
    // The decoded form of the old instruction is cleared as well; otherwise the loop could go on
    // running it and never see the changed opcode.
    body.fastOps.at(1) = FastOp();
    try {
        std::vector<HostObject> args{int32_t(3)};
        fib->Invoke(&running.context, nullptr, args);
        FAIL();
    } catch (const HostException& e) {
        EXPECT_EQ(e.kind(), HostErrorKind::NotImplemented);
        EXPECT_STREQ(e.what(), "TypeReference");
    }
    ASSERT_EQ(running.context.GetStackFrames().size(), 1u);
    // Index 1 is the rewritten instruction, so the frame shows exactly where execution stopped.
    EXPECT_EQ(running.context.GetStackFrames().front()->_codepos, 1) << "left on the instruction";
}

// The checked conversions here sit on the last values that still fit, 255 for a byte and
// -2147483648 for an int. Their neighbours just outside are tested as overflow failures further
// down. The unsigned 4294967295 must become that double and not -1.
INSTANTIATE_TEST_SUITE_P(
    Faults, Results,
    ::testing::Values(Case{"BoxedZeros", "NotNull", {}, "22"},
                      Case{"BoxedZeros", "OutNumbers", {}, "13"}, Case{"Shapes", "Run", {}, "325"},
                      Case{"Rethrows", "AfterNested", {}, "outer"},
                      Case{"Casts", "CheckedByte", {int32_t(255)}, "255"},
                      Case{"Casts", "CheckedInt", {int64_t(-2147483648LL)}, "-2147483648"},
                      Case{"Casts", "UIntToDouble", {uint32_t(4294967295u)}, "4294967295"},
                      Case{"Checked", "ULong", {int32_t(7)}, "7"},
                      Case{"Disposal", "Run", {}, "7012"}, Case{"Disposal", "Hidden", {}, "12"},
                      Case{"Disposal", "Overload", {}, "21"}, Case{"Slots", "Run", {}, "13"}));

// Interpreted calls nest far deeper than the thread's own stack would hold, in every build; a
// runaway recursion is a failure that interpreted code can catch.
TEST(Deep, NestedCallsOutgrowTheNativeStack) {
    Running running;
    // A level of interpreted recursion must therefore not use a level of native recursion.
    EXPECT_EQ(running.text("Deep", "Depth", {int32_t(50000)}), "50000");
    EXPECT_EQ(running.text("Deep", "Runaway"), "stack overflow");
    EXPECT_EQ(running.text("Deep", "CaughtAtTop", {int32_t(20000)}), "20000")
        << "every level catches and raises again";
    // The runaway recursion and the repeated rethrows were all caught inside interpreted code, so
    // none of their frames may remain.
    EXPECT_TRUE(running.context.GetStackFrames().empty());
    // Raised at the bound, so a lower bound shows it without the memory of a deep stack.
    running.context.MaxDepth = 100;
    // Depth(98) fits under the bound of 100 frames, and Depth(100) goes over it.
    EXPECT_EQ(running.text("Deep", "Depth", {int32_t(98)}), "98");
    EXPECT_THROW(running.run("Deep", "Depth", {int32_t(100)}), HostException);
}

// Reads a real result whether it comes as a box or as a host float or double. Another host type
// throws, so a method that returned a plain integer would not pass as equal.
double numberOf(const HostObject& v) {
    if (VBox* box = v.box()) return box->ToDouble();
    if (const float* f = v.get<float>()) return *f;
    if (const double* d = v.get<double>()) return *d;
    throw std::runtime_error("not a real: " + v.toText());
}

// Singles hold IEEE singles: stored, loaded, passed and read back from arrays and fields.
TEST(Singles, KeepEveryBitOfASingle) {
    Running running;
    // Above 2 to the power 24 a single can no longer hold each integer: 16777217 rounds to
    // 16777216. A value kept as a double somewhere on the way could show the unrounded number.
    EXPECT_EQ(numberOf(running.run("Singles", "Big")), 16777216.0);
    EXPECT_EQ(numberOf(running.run("Singles", "Large")), 2147483648.0);
    EXPECT_EQ(running.text("Singles", "MaxEqual"), "True");
    // The single nearest to 0.1 widens to about 0.1000000015, which differs from the double 0.1,
    // so the expected value is widened from a float as well.
    EXPECT_EQ(numberOf(running.run("Singles", "TenthFromArray")), static_cast<double>(0.1f));
    EXPECT_EQ(numberOf(running.run("Singles", "Tenth")), static_cast<double>(0.1f));
    EXPECT_EQ(numberOf(running.run("Singles", "Field")), 16777216.0);
    EXPECT_EQ(numberOf(running.run("Singles", "Argument", {16777216.0f})), 16777216.0);
    EXPECT_EQ(numberOf(running.run("Arith", "Floats", {3.0f})), 3.0);
    EXPECT_EQ(numberOf(running.run("Casts", "Third", {1.0f})), 1.0);
    // The top bit is the only one set, so reading the argument as signed would give a negative
    // result.
    EXPECT_EQ(numberOf(running.run("Checked", "ULongToDouble", {uint64_t(1) << 63})),
              9223372036854775808.0);
}

TEST(Checked, OutOfRangeConversionsAreOverflowFailures) {
    struct Bad {
        const char* type;
        const char* method;
        HostObject arg;
    };
    // Each argument is outside its target range: 256 is one above the byte maximum, -1 lies below
    // zero for the unsigned targets, and 2147483648 is one above the int maximum.
    for (const Bad& bad :
         {Bad{"Casts", "CheckedByte", int32_t(256)}, Bad{"Casts", "CheckedByte", int32_t(-1)},
          Bad{"Casts", "CheckedInt", int64_t(2147483648LL)},
          Bad{"Checked", "ULong", int32_t(-1)}}) {
        Running running;
        try {
            running.run(bad.type, bad.method, {bad.arg});
            // This records the failure and goes on, so the remaining rows still run; FAIL would
            // leave the test here.
            ADD_FAILURE() << bad.method << " " << bad.arg.toText();
        } catch (const HostException& e) {
            EXPECT_EQ(e.kind(), HostErrorKind::Overflow) << bad.method << " " << bad.arg.toText();
        }
    }
    // add.ovf is one of the instructions this interpreter refuses.
    Running running;
    try {
        // The sum 1 + 2 does not overflow, so the failure can only come from the instruction being
        // refused.
        running.run("Casts", "CheckedAdd", {int32_t(1), int32_t(2)});
        FAIL();
    } catch (const HostException& e) {
        EXPECT_EQ(e.kind(), HostErrorKind::NotImplemented);
    }
}

// A type or field that did not resolve fails where it is used, naming the type.
TEST(Handlers, UnresolvedOperandsFailNamingWhatIsMissing) {
    // Names a method, the opcode in it whose operand is to be removed, and the message expected
    // when that instruction runs.
    struct Unresolve {
        const char* method;
        CodeEx code;
        const char* message;
    };
    for (const Unresolve& u :
         {Unresolve{"NewArray", CodeEx::Newarr, "type can't find:Exec.Item"},
          Unresolve{"Boxed", CodeEx::Box, "type can't find:System.Int32"},
          Unresolve{"Init", CodeEx::Initobj, "type can't find:Exec.Pair"},
          Unresolve{"FieldAddress", CodeEx::Ldsflda,
                    "Object reference not set to an instance of an object."}}) {
        Running running;
        auto method = std::dynamic_pointer_cast<IMethod_Sharp>(
            running.type("Exec.Unresolved").GetMethods(u.method).front());
        auto& body = const_cast<CodeBody&>(*method->body());
        // Only the first instruction with this opcode is changed; the rest of the body runs as
        // compiled.
        auto op = std::find_if(body.opCodes.begin(), body.opCodes.end(),
                               [&](const CodeBody::OpCode& o) { return o.code == u.code; });
        ASSERT_NE(op, body.opCodes.end()) << u.method;
        // Both operands are cleared, so the same step serves instructions that use a type and
        // those that use a field. A missing type is reported by name, while the missing field ends
        // in the null reference message.
        op->tokenType = nullptr;
        op->tokenField = nullptr;
        try {
            method->Invoke(&running.context, nullptr, {});
            ADD_FAILURE() << u.method;
        } catch (const HostException& e) {
            EXPECT_STREQ(e.what(), u.message) << u.method;
        }
    }
}

// A native member never sees a receiver of another type, whatever a damaged cast let through.
TEST(Handlers, NativeMembersCheckTheirReceiver) {
    Running running;
    ICLRType* text = running.context.GetType("System.String");
    ASSERT_NE(text, nullptr);
    // The property getter takes no parameters, so an empty parameter list selects it.
    std::shared_ptr<IMethod> length = text->GetMethod("get_Length", MethodParamList());
    ASSERT_NE(length, nullptr);
    StackFrame frame("Bare", true);
    // The integer is pushed where the getter expects a string as its receiver, and the check must
    // stop the call before native code reads it.
    frame.stackCalc.PushObject(int32_t(5));
    try {
        frame.Call(running.context, length, true);
        FAIL();
    } catch (const HostException& e) {
        EXPECT_EQ(e.kind(), HostErrorKind::InvalidCast);
    }
    // After the refusal the same frame and method still work with a real string, which has four
    // characters.
    frame.stackCalc.PushObject(HostObject::text("four"));
    frame.Call(running.context, length, true);
    EXPECT_EQ(frame.stackCalc.Pop().box()->ToInt(), 4);
}

// Operands the compiler never emits for these instructions, each with its fixed answer.
TEST(Handlers, OddOperandsGetTheirFixedAnswers) {
    Running running;
    // Turns a failure into its type name and message in one text, so one comparison checks both. A
    // handler that returns normally yields a text that matches none of the expected failures.
    auto failure = [](const std::function<void()>& handler) -> std::string {
        try {
            handler();
        } catch (const HostException& e) {
            return std::string(HostException::typeName(e.kind())) + ": " + e.what();
        }
        return "no failure";
    };
    // All steps share this frame. Each one pushes its own operands first, so it depends on the top
    // of the stack and not on what a failed step may have left below.
    StackFrame frame("Bare", true);
    frame.Ldnull();
    frame.Neg();
    EXPECT_TRUE(frame.stackCalc.Pop().isNull()) << "neg gives null back";
    frame.stackCalc.PushObject(int32_t(5));
    // Numbers can be on the stack as boxes or as plain host values. Neg must keep the form it was
    // given, so the result is read as an int32_t and not through a box.
    frame.Neg();
    EXPECT_EQ(*frame.stackCalc.Pop().get<int32_t>(), -5) << "a host number stays one";

    frame.Ldc_I4(5);
    frame.stackCalc.PushObject(int32_t(5));
    // One operand is a box and the other a host number, and equality has to look through both
    // forms.
    frame.Cmp(StackFrame::Compare::Eq);
    EXPECT_EQ(frame.stackCalc.Pop().box()->ToInt(), 1);
    frame.Ldc_I4(5);
    frame.stackCalc.PushObject(HostObject::text("5"));
    EXPECT_EQ(failure([&] { frame.Cmp(StackFrame::Compare::Eq); }),
              "System.NullReferenceException: Object reference not set to an instance of an "
              "object.");

    const std::vector<int32_t> targets{10, 20, 30};
    frame._codepos = 0;
    frame.stackCalc.PushObject(HostObject::text("2"));
    frame.Switch(targets);
    // The text is parsed to 2, which picks the third target because targets count from 0.
    EXPECT_EQ(frame._codepos, 30) << "a text switches on its number";
    // Three ways to have no usable index: a text that is no number, a number below the unsigned
    // range, and null. Each has its own failure type.
    for (const auto& [value, expected] : std::vector<std::pair<HostObject, std::string>>{
             {HostObject::text("two"),
              "System.FormatException: Input string was not in a correct format."},
             {HostObject::text("-1"),
              "System.OverflowException: Value was either too large or too small for a UInt32."},
             {HostObject(),
              "System.NullReferenceException: Object reference not set to an instance of an "
              "object."}}) {
        frame.stackCalc.PushObject(value);
        EXPECT_EQ(failure([&] { frame.Switch(targets); }), expected) << value.toText();
    }

    frame.stackCalc.PushObject(2.5);
    frame.Conv(NumberType::FLOAT);
    // The value 2.5 is exact in a single, so the comparison needs no tolerance.
    EXPECT_EQ(*frame.stackCalc.Pop().get<float>(), 2.5f) << "conv.r4 takes a host double";
    frame.stackCalc.PushObject(int32_t(3));
    // Host numbers are not widened here: an int32 is refused as a source for a 64-bit conversion.
    EXPECT_EQ(failure([&] { frame.Conv(NumberType::INT64); }),
              "System.InvalidCastException: Specified cast is not valid.")
        << "a host operand must be of the target type";

    frame.Ldc_R8(std::numeric_limits<double>::infinity());
    frame.Ckfinite();
    // The handler answers on the stack, 1 for infinity and 0 for the finite 1.5, and does not
    // raise.
    EXPECT_EQ(frame.stackCalc.Pop().box()->ToInt(), 1);
    frame.Ldc_R8(1.5);
    frame.Ckfinite();
    EXPECT_EQ(frame.stackCalc.Pop().box()->ToInt(), 0);
    frame.Ldc_I4(1);
    // An integer box is no real number, so it is refused as a cast failure and gets no answer.
    EXPECT_EQ(failure([&] { frame.Ckfinite(); }),
              "System.InvalidCastException: Specified cast is not valid.");

    ICLRType* int32 = running.context.GetType("System.Int32");
    frame.stackCalc.PushObject(int32_t(7));
    frame.Unbox(int32);
    EXPECT_EQ(frame.stackCalc.Pop().box()->ToInt(), 7) << "unbox gives a number box";
    frame.Ldnull();
    EXPECT_EQ(failure([&] { frame.Unbox(int32); }),
              "System.NullReferenceException: Object reference not set to an instance of an "
              "object.");
    frame.Ldc_I4(1);
    EXPECT_EQ(failure([&] { frame.Initobj(running.context.GetType("Exec.Pair")); }),
              "System.NullReferenceException: Object reference not set to an instance of an "
              "object.")
        << "initobj needs a reference";
    std::shared_ptr<IField> v = running.type("Exec.Item").GetField("V");
    frame.Ldnull();
    frame.Ldc_I4(1);
    // The null is the object and the 1 the value to store, in the order in which stfld expects
    // them.
    EXPECT_EQ(failure([&] { frame.Stfld(v); }),
              "System.NullReferenceException: Object reference not set to an instance of an "
              "object.")
        << "stfld through null";

    frame.stackCalc.PushObject(HostObject::text("a"));
    EXPECT_EQ(failure([&] { frame.Castclass(running.context.GetType("System.Int32")); }),
              "System.Exception: 不可转换");
    frame.stackCalc.Pop();
    auto ints =
        std::make_shared<HostArray>(*running.env.nativeTypes().number(NumberType::INT32), 2);
    frame.stackCalc.PushObject(ints);
    frame.Ldc_I4(0);
    // The array holds 32-bit integers, so a load of signed bytes finds no matching element type,
    // and the message names the requested one.
    EXPECT_EQ(failure([&] { frame.Ldelem(NumberType::SBYTE); }),
              "System.Exception: not support.this array i1");
    auto texts = std::make_shared<HostArray>(running.env.nativeTypes().string(), 1);
    auto data = std::make_shared<HostArray>(*running.env.nativeTypes().number(NumberType::BYTE), 4);
    // Raw initial data can fill number arrays; a string array is refused before any byte is
    // copied, with its type in the message.
    EXPECT_EQ(failure([&] { StackFrame::FillArray(*texts, HostObject(data)); }),
              "System.NotImplementedException: array=System.String[]");
}

TEST(ThreadContextTest, SecondContextOnAThreadIsLoggedAndBecomesActive) {
    Running running;
    ThreadContext second(running.env);
    // The fixture's own context was first on this thread, so the second one has to take its place.
    EXPECT_EQ(ThreadContext::activeContext(), &second);
    // The message is counted, not just found, so the first context must not have logged it.
    EXPECT_EQ(std::count(running.logger.errors.begin(), running.logger.errors.end(),
                         "在同一线程上多次创建ThreadContext"),
              1);
}

TEST(ThreadContextTest, TracesCallsAndInstructionsAboveLevelEight) {
    Running running;
    // One above the level in the test name, so tracing of calls and of single instructions is on.
    running.context.DebugLevel = 9;
    running.text("Calls", "Fib", {int32_t(1)});
    const auto& lines = running.logger.lines;
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "<Call>::Exec.Calls::Fib");
    EXPECT_EQ(lines[1].rfind("IL_0000 ", 0), 0u) << lines[1];
    // With an argument of 1 Fib makes no nested calls that matter here: the trace opens with the
    // call, goes on with the instruction at offset 0 and closes with the end of the call.
    EXPECT_EQ(lines.back(), "<CallEnd>");
}

// A native call whose result the next instruction pops runs both at once, except where the
// trace shows each instruction.
TEST(ThreadContextTest, TracesThePopAfterANativeCall) {
    Running running;
    running.context.DebugLevel = 9;
    EXPECT_EQ(running.text("Loops", "ForeachWithCalls", {int32_t(2)}), "010;1;;;");
    const auto& lines = running.logger.lines;
    // Counting starts at the first virtual call. If the trace had none, the loop below would not
    // run and the count of 0 would fail the check.
    auto call = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find(" Callvirt") != std::string::npos;
    });
    std::size_t pops = 0;
    // The length is tested first because subtracting 4 from a shorter line's unsigned size would
    // wrap around.
    for (auto line = call; line != lines.end(); ++line)
        if (line->size() > 4 && line->compare(line->size() - 4, 4, " Pop") == 0) ++pops;
    EXPECT_GE(pops, 6u);
}

// The dispatch loop's typed path gives what the handlers give: a bound on the instructions
// turns it off. The loops mix the kinds it runs with those it leaves to the handlers.
class TypedPath : public ::testing::TestWithParam<Case> {};

// Runs each row in four ways, both builds with and without the typed path, against one expected
// text, so a difference between the two paths cannot hide.
TEST_P(TypedPath, AnswersAsTheHandlersDo) {
    const Case& c = GetParam();
    for (bool optimised : {false, true}) {
        for (bool typed : {true, false}) {
            Running running(optimised);
            // The limit is too large to be reached, so it changes which path runs and never ends
            // the method early.
            if (!typed) running.context.InstructionBudget = std::numeric_limits<int64_t>::max();
            EXPECT_EQ(running.text(c.type, c.method, c.args), c.expected)
                << c.method << (optimised ? " optimised" : "") << (typed ? " typed" : "");
        }
    }
}

// Several methods run with a long and a very short count, so values left by a loop that hardly
// runs are compared too. IntsIntoLong shows 32-bit wrapping: 10 gives -500000000, while ten times
// that, -5000000000, wraps by 2 to the power 32 to -705032704. Unsigned is 0xFFFFFFFF - 0xFFFFFFF0
// = 15, which goes wrong if the bounds are taken as signed.
INSTANTIATE_TEST_SUITE_P(
    Loops, TypedPath,
    ::testing::Values(
        Case{"Loops", "LongCounter", {int64_t(1000)}, "1498500"},
        Case{"Loops", "Doubles", {int32_t(20)}, "14919.6552853584"},
        Case{"Loops", "Singles", {int32_t(30)}, "3.099999"},
        Case{"Loops", "ByteWraps", {int32_t(10)}, "4"},
        Case{"Loops", "Shifts", {int32_t(100)}, "-1872572882"},
        Case{"Loops",
             "Statements",
             {int32_t(50), int32_t(3)},
             "77475586,-867816896,-3606,141814912,543561037,1"},
        Case{"Loops", "Unsigned", {uint32_t(0xFFFFFFF0), uint32_t(0xFFFFFFFF)}, "15"},
        Case{"Loops", "Arguments", {int32_t(-5), int32_t(100)}, "4935"},
        Case{"Loops", "Flags", {int32_t(100)}, "2499"},
        Case{"Loops", "LongArray", {int32_t(100)}, "4950000000000"},
        Case{"Loops", "DoubleArray", {int32_t(100)}, "1237.5"},
        Case{"Loops", "ByteArray", {int32_t(100)}, "11866"},
        Case{"Loops", "IntsIntoLong", {int32_t(10)}, "-500000000"},
        Case{"Loops", "IntsIntoLong", {int32_t(100)}, "-705032704"},
        Case{"Loops", "StructElements", {int32_t(10)}, "444,9,28,-1,1000"},
        Case{"Loops", "StructElements", {int32_t(1)}, "0,0,0,-1,1000"},
        Case{"Loops",
             "FieldKinds",
             {int32_t(10)},
             "45,45000000000,22.5,1,70,44999999999,0.1,165,88.0000003799796"},
        Case{"Loops", "FieldKinds", {int32_t(1)}, "0,0,0,0.1,7,-1,0.1,0,0.100000001490116"},
        Case{"Loops", "StructCopies", {int32_t(5)}, "1,20,10,1,40,30,2,1,2,40,680"},
        Case{"Loops", "StructCopies", {int32_t(1)}, "1,20,10,1,40,30,2,1,2,30,0"},
        Case{"Loops", "NestedFields", {int32_t(6)}, "30,24,10"},
        Case{"Loops", "UnsetNestedStructures", {int32_t(5)}, "10,0,5,0,5,0,7"},
        Case{"Loops", "FieldsOfAnUnsetLocal", {int32_t(20)}, "1073"},
        Case{"Loops", "FieldsOfAnUnsetLocal", {int32_t(1)}, "0"},
        Case{"Loops", "ElementMethods", {int32_t(5)}, "30"},
        Case{"Loops", "UnwrittenElements", {int32_t(3)}, "3,0,0,7,7,9,0,True,True"},
        Case{"Loops", "UnwrittenElements", {int32_t(1)}, "3,0,0,7,7,9,0,False,False"},
        Case{"Loops", "ElementsOutliveTheirArray", {int32_t(5)}, "75,-4,-7"},
        Case{"Loops", "ArrayMembersOnStructures", {int32_t(5)}, "64,0,1,50,0,0,6,3,0,70,5,1"},
        Case{"Loops", "CaughtPastTheEnd", {int32_t(5)}, "-6"},
        Case{"Loops", "CaughtPastTheEnd", {int32_t(2)}, "6"},
        Case{"Loops", "Remainders", {int32_t(20)}, "777805154,1797871092,133,15.75"},
        Case{"Loops", "Remainders", {int32_t(3)}, "-57,1,7,2.75"},
        Case{
            "Loops", "StaticFields", {int32_t(30)}, "30,1395,862815.766547978,2.999999,24,29,30"}));

// Members of the core library's int list, dictionary and list enumerator that the typed path
// runs itself, their failures caught, and sites that also meet receivers it leaves to the call.
INSTANTIATE_TEST_SUITE_P(
    Collections, TypedPath,
    ::testing::Values(
        Case{"Loops",
             "ListMembers",
             {int32_t(10)},
             "287,11,Index was out of range. Must be non-negative and less than the size of the "
             "collection.\nParameter name: index|index"},
        Case{"Loops",
             "ListForeach",
             {int32_t(10)},
             "4560,Collection was modified; enumeration operation may not execute."},
        Case{"Loops",
             "DictionaryMembers",
             {int32_t(10)},
             "288,60,10,The given key was not present in the dictionary."},
        Case{"Loops", "ForeachWithCalls", {int32_t(4)}, "01230;1;4;9;;;"},
        Case{"Loops", "OtherReceivers", {int32_t(10)}, "90,990,7,null"}));

// A failure inside a loop that the typed path runs stops on its instruction with the locals
// the handlers would leave: the same failure, the same dump.
TEST(TypedPath, FailuresLeaveTheFrameAsTheHandlersDo) {
    struct Failing {
        const char* method;
        HostErrorKind kind;
    };
    for (const Failing& f : {Failing{"PastTheEnd", HostErrorKind::IndexOutOfRange},
                             Failing{"StatementsPastTheEnd", HostErrorKind::IndexOutOfRange},
                             Failing{"NullArray", HostErrorKind::NullReference},
                             Failing{"StructPastTheEnd", HostErrorKind::IndexOutOfRange},
                             Failing{"StructStorePastTheEnd", HostErrorKind::IndexOutOfRange},
                             Failing{"ListPastTheEnd", HostErrorKind::ArgumentOutOfRange},
                             Failing{"MissingKey", HostErrorKind::KeyNotFound},
                             Failing{"ChangedInForeach", HostErrorKind::InvalidOperation},
                             Failing{"FieldPastTheEnd", HostErrorKind::IndexOutOfRange},
                             Failing{"FieldOfNullArray", HostErrorKind::NullReference},
                             Failing{"FieldOfNullObject", HostErrorKind::NullReference},
                             Failing{"NullReceiverInArray", HostErrorKind::NullReference},
                             Failing{"ObjectPastTheEnd", HostErrorKind::IndexOutOfRange}}) {
        // Indexed by the typed flag: entry 1 is the typed path and entry 0 the handlers.
        std::string dumps[2];
        for (bool typed : {true, false}) {
            Running running;
            if (!typed) running.context.InstructionBudget = std::numeric_limits<int64_t>::max();
            try {
                running.run("Loops", f.method, {int32_t(4)});
                ADD_FAILURE() << f.method << " did not fail";
            } catch (const HostException& e) {
                EXPECT_EQ(e.kind(), f.kind) << f.method;
            }
            // Taken while Running is alive, since the frames go with its context at the end of the
            // pass.
            dumps[typed] = running.context.Dump();
        }
        // Two empty dumps would be equal as well, so the dump must first be shown to hold an
        // instruction.
        EXPECT_NE(dumps[1].find("IL "), std::string::npos) << f.method;
        EXPECT_EQ(dumps[1], dumps[0]) << f.method;
    }
}

// These methods make calls from within their loops, covering recursion, virtual and interface
// calls, delegates and callees that fail. Recursive(15) gives 610, the same answer as Fib(15) on
// the ordinary path.
INSTANTIATE_TEST_SUITE_P(
    Calls, TypedPath,
    ::testing::Values(
        Case{"NumberCalls", "Recursive", {int32_t(15)}, "610"},
        Case{"NumberCalls", "StatementsAcrossCalls", {int32_t(40)}, "-1124255359"},
        Case{"NumberCalls", "Kinds", {int32_t(12)}, "2260064543,4.888889,40.0263671875"},
        Case{"NumberCalls", "NoResult", {int32_t(50)}, "2450"},
        Case{"NumberCalls", "Virtuals", {int32_t(1000)}, "999500"},
        Case{"NumberCalls", "Interfaces", {int32_t(40)}, "399289048"},
        Case{"NumberCalls", "ManyReceivers", {int32_t(40)}, "1724609380"},
        Case{"NumberCalls", "Delegates", {int32_t(100)}, "4250"},
        Case{"NumberCalls", "Failing", {int32_t(3)}, "276"},
        Case{"NumberCalls", "CaughtThenOn", {int32_t(5)}, "-824"},
        Case{"NumberCalls", "KindsDown", {int32_t(12)}, "7717176.98643202"},
        Case{"NumberCalls", "FailingKinds", {int32_t(3)}, "106"},
        Case{"NumberCalls", "VirtualsFailing", {int32_t(3)}, "240"},
        Case{"NumberCalls", "DelegatesFailing", {int32_t(9)}, "313"}));

// Calls that the typed path makes itself leave, where a callee fails, the frames that the loop
// would have made: every caller on its call with its arguments, the same failure, the same dump.
TEST(TypedPath, FailuresInCalleesLeaveTheFramesAsTheLoopDoes) {
    // Failures come about in two ways: a callee that raises on its argument, with the bound on
    // depth set high at 60000, or a recursion that meets a low bound, as Down(100) does with 100
    // frames.
    struct Failing {
        const char* method;
        int32_t arg;
        int64_t maxDepth;
        // Matched against the name of the last frame, which can differ from the text in the dump:
        // for DelegatesFailing the frame is Divide, but the dump shows Invoke.
        const char* innermost;
        // What the dump shows of the innermost call.
        const char* dumped;
    };
    for (const Failing& f : {Failing{"Failing", 0, 60000, "Divide", "Divide"},
                             Failing{"Down", 100, 100, "Down", "Down"},
                             Failing{"FailingKinds", 0, 60000, "Divide", "Divide"},
                             Failing{"KindsDown", 200, 50, "AllKinds", "AllKinds"},
                             Failing{"VirtualsFailing", 0, 60000, "Scale", "Scale"},
                             Failing{"DelegatesFailing", 2, 60000, "Divide", "Invoke"}}) {
        std::string dumps[2];
        std::string messages[2];
        HostErrorKind kinds[2] = {};
        for (bool typed : {true, false}) {
            Running running;
            // The bound is set before the call and is the same on both paths, so both have to
            // count their frames alike to stop at the same depth.
            running.context.MaxDepth = static_cast<std::size_t>(f.maxDepth);
            if (!typed) running.context.InstructionBudget = std::numeric_limits<int64_t>::max();
            try {
                running.run("NumberCalls", f.method, {f.arg});
                ADD_FAILURE() << f.method << " did not fail";
            } catch (const HostException& e) {
                kinds[typed] = e.kind();
                messages[typed] = e.what();
            }
            dumps[typed] = running.context.Dump();
            // Innermost first.
            const auto& frames = running.context.GetStackFrames();
            // An assertion, because reading the last frame below needs at least one to exist.
            ASSERT_FALSE(frames.empty()) << f.method;
            EXPECT_NE(frames.back()->Name.find(f.innermost), std::string::npos) << f.method;
        }
        EXPECT_NE(dumps[1].find(f.dumped), std::string::npos) << f.method;
        // The kinds, messages and dumps are compared after both passes have run, so the handlers'
        // result serves as the reference for the typed path.
        EXPECT_EQ(kinds[1], kinds[0]) << f.method;
        EXPECT_EQ(messages[1], messages[0]) << f.method;
        EXPECT_EQ(dumps[1], dumps[0]) << f.method;
    }
}

}  // namespace
}  // namespace kestrum
