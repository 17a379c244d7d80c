/*
 * Tests the path from a symbol file to the sequence points on a method's instructions, first with
 * the matching file and then with foreign and damaged ones. The fixture's source text serves as
 * the measure: a point is right when the line it names contains the expected code. For bad files
 * the rule is all or nothing, so a refused file raises IlFormatError and leaves the module's
 * earlier symbols as they were.
 */
#include <gtest/gtest.h>

#include <random>

#include "IlFixture.h"
#include "interp/metadata/IlFormatError.h"
#include "interp/metadata/MdbSymbolReader.h"

using ilfixture::hotFix;
using ilfixture::method;

namespace {

std::vector<std::string> sampleLines() {
    // The empty first entry shifts the lines by one, so lines[n] is source line n as editors and
    // symbols count it, from 1.
    std::vector<std::string> lines{""};
    std::ifstream in(RPG_IL_SAMPLES_SOURCE);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Returns an empty string when nothing is refused; a search for the expected words then finds
// nothing and the case fails.
std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const IlFormatError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(MdbSymbolReader, SequencePointsPointAtTheirSourceLines) {
    static const std::vector<std::string> lines = sampleLines();
    struct Case {
        const char* method;
        CodeEx code;
        const char* source;
    };
    const Case cases[] = {
        {"Constants", CodeEx::Ldc_I4_S, "int a = -128;"},
        {"Constants", CodeEx::Ldc_R8, "double e = 2.25;"},
        {"Text", CodeEx::Ldstr, "return \"h"},
        {"Token", CodeEx::Ldtoken, "return typeof(Square);"},
        {"Client", CodeEx::Call, "Interface.Test1();"},
    };
    for (const auto& c : cases) {
        const IlMethodBody* body = method(hotFix(), "Samples.Code", c.method).body();
        // Takes the first instruction with the wanted code, so each case needs a code whose first
        // use in the method is on the expected line.
        const IlInstruction* found = nullptr;
        for (const auto& instruction : body->instructions())
            if (!found && instruction.code() == c.code) found = &instruction;
        ASSERT_NE(found, nullptr) << c.method;
        ASSERT_NE(found->sequencePoint(), nullptr) << c.method;
        int line = found->sequencePoint()->startLine();
        ASSERT_LT(static_cast<size_t>(line), lines.size());
        EXPECT_NE(lines[line].find(c.source), std::string::npos) << c.method << ": " << lines[line];
        EXPECT_TRUE(found->sequencePoint()->document()->url().ends_with("Samples.cs"));
        EXPECT_GT(found->sequencePoint()->startColumn(), 0);
    }
}

TEST(MdbSymbolReader, EachMethodNamesItsOwnDocument) {
    const SymbolReader& symbols = *hotFix().symbolReader();
    ASSERT_EQ(symbols.documents().size(), 2u);
    const IlMethodBody* hotFixBody = method(hotFix(), "HotFix.MyClass", "OnRelogin").body();
    // Without this check an empty list would let the loop below pass without testing anything.
    ASSERT_FALSE(hotFixBody->sequencePoints().empty());
    for (const auto& point : hotFixBody->sequencePoints())
        EXPECT_TRUE(point.document()->url().ends_with("HotFix.cs"));
    const IlMethodBody* samplesBody = method(hotFix(), "Samples.Code", "Loop").body();
    for (const auto& point : samplesBody->sequencePoints())
        EXPECT_TRUE(point.document()->url().ends_with("Samples.cs"));
    // Compiler-made constructors have no source lines.
    const IlMethodBody* ctor = method(hotFix(), "HotFix.MyClass", ".ctor").body();
    EXPECT_TRUE(ctor->sequencePoints().empty());
    for (const auto& instruction : ctor->instructions())
        EXPECT_EQ(instruction.sequencePoint(), nullptr);
}

TEST(MdbSymbolReader, ProviderRefusesForeignAndUnknownFiles) {
    auto module = IlModule::read(ilfixture::hotFixBytes());
    SymbolReaderProvider provider;
    // A symbol file made for a different module, so it must be refused for its identity and not
    // for its format.
    auto otherBuild = ilfixture::readFile(std::string(RPG_IL_CLIENT_API) + ".mdb");
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    const Case cases[] = {
        {"other build", otherBuild, "another build"},
        {"portable", {'B', 'S', 'J', 'B', 1, 0, 1, 0}, "portable program database"},
        {"windows",
         std::vector<uint8_t>(std::begin("Microsoft C/C++ MSF 7.00\r\n"),
                              std::end("Microsoft C/C++ MSF 7.00\r\n")),
         "Windows program database"},
        {"garbage", {1, 2, 3, 4, 5, 6, 7, 8, 9}, "unknown symbol file format"},
        {"empty", {}, "unknown symbol file format"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(errorOf([&] { provider.getSymbolReader(*module, c.bytes); }).find(c.error),
                  std::string::npos)
            << c.name;
    }
}

TEST(MdbSymbolReader, DamagedFilesFailCleanlyAndLeaveTheModuleAlone) {
    auto module = IlModule::read(ilfixture::hotFixBytes());
    const auto& good = ilfixture::hotFixSymbolBytes();
    SymbolReaderProvider provider;
    const IlMethodBody* loop = method(*module, "Samples.Code", "Loop").body();
    // The fixed seed repeats the same damage on each run, so a failing round can be reproduced.
    std::mt19937 random(12);
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes = good;
        // Every third round cuts the file to a random length, possibly zero; the others overwrite
        // one to four bytes.
        if (round % 3 == 0) {
            bytes.resize(random() % bytes.size());
        } else {
            // Keep the header's magic and GUID so that damage reaches the tables.
            for (int flips = 1 + round % 4; flips > 0; --flips)
                bytes[32 + random() % (bytes.size() - 32)] = static_cast<uint8_t>(random());
        }
        // Measured anew each round, because a damaged file may still be accepted and then the
        // module holds the symbols of that round.
        bool hadSymbols = module->hasSymbols();
        size_t points = loop->sequencePoints().size();
        try {
            module->readSymbols(provider.getSymbolReader(*module, bytes));
        } catch (const IlFormatError&) {
            ++refused;
            EXPECT_EQ(module->hasSymbols(), hadSymbols);
            EXPECT_EQ(loop->sequencePoints().size(), points);
        }
    }
    // The cuts make up 1000 of the 3000 rounds (0, 3, up to 2997), so passing this takes refusals
    // among the overwritten files too.
    EXPECT_GT(refused, 1000);
}
