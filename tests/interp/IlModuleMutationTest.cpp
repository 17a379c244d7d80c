/*
 * Damages copies of a good module image and checks how the reader answers: with a precise error,
 * not a crash. Image parses the good bytes first to learn where cells, blobs and method bodies
 * lie, and its helpers turn these into file offsets to overwrite. A test then loads the bytes
 * anew, directly or through loadError(), which turns a refusal into text. Instructions are looked
 * up in the shared undamaged module, so that works even when the copy is already broken. The last
 * test goes further and invokes a damaged method.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "IlFixture.h"
#include "interp/metadata/IlFormatError.h"
#include "interp/metadata/MetadataHeaps.h"
#include "interp/metadata/MetadataTables.h"
#include "interp/metadata/PeImage.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/VBox.h"
#include "tests/interp/KestrumFixture.h"

namespace {

using Table = MetadataTables::Table;

// A copy of the good fixture with the offsets of its parts, for precise damage.
struct Image {
    // The order of these members matters: pe reads bytes, heaps reads the metadata that pe found,
    // and tables reads the stream that heaps found. blob() relies on the heap entries pointing
    // into this very vector.
    std::vector<uint8_t> bytes = ilfixture::hotFixBytes();
    PeImage pe{bytes};
    MetadataHeaps heaps{pe.metadata()};
    MetadataTables tables{heaps.tableStream()};

    // Adds three nested offsets: the metadata in the file, the table stream in the metadata, and
    // the cell in that stream.
    size_t cell(Table table, uint32_t row, int column) const {
        return pe.metadataOffset() + heaps.tableStreamOffset() +
               tables.cellOffset(table, row, column);
    }
    // Writes the low 16 bits, lowest byte first; higher bits of the value are dropped.
    void put16(size_t at, uint32_t value) {
        bytes[at] = value & 0xFF;
        bytes[at + 1] = (value >> 8) & 0xFF;
    }
    void put32(size_t at, uint32_t value) {
        put16(at, value & 0xFFFF);
        put16(at + 2, value >> 16);
    }
    uint32_t get32(size_t at) const {
        // The top byte is widened to uint32_t first, since a byte of 0x80 or more shifted by 24
        // would reach the sign bit of int.
        return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
    }
    // File offset of a method's body and of its first instruction.
    size_t body(const char* typeName, const char* name) const {
        // The low 24 bits of a token are its row. Column 0 of that row is the RVA of the body,
        // which fileOffset() turns into a file position.
        uint32_t row = ilfixture::method(ilfixture::hotFix(), typeName, name).token() & 0xFFFFFF;
        return pe.fileOffset(tables.cell(MetadataTables::MethodDef, row, 0), 1, "body");
    }
    size_t code(const char* typeName, const char* name) const {
        size_t at = body(typeName, name);
        // Low bits of 2 mark the short header of one byte; otherwise the instructions follow a
        // header of 12 bytes.
        return at + ((bytes[at] & 3) == 2 ? 1 : 12);
    }
    const IlInstruction& instruction(const char* typeName, const char* name, CodeEx code) const {
        for (const auto& i :
             ilfixture::method(ilfixture::hotFix(), typeName, name).body()->instructions())
            if (i.code() == code) return i;
        throw std::runtime_error("no such instruction");
    }
    size_t operand(const char* typeName, const char* name, CodeEx code) const {
        // The operand is the tail of the instruction: one byte for Stloc_S, four for the other
        // opcodes used here. Loop's blt at IL_0014 is five bytes long, so its operand starts at
        // IL_0015.
        const IlInstruction& i = instruction(typeName, name, code);
        return this->code(typeName, name) + i.offset() + i.size() -
               (code == CodeEx::Stloc_S ? 1 : 4);
    }
    // The bytes of the blob that a cell names, writable.
    uint8_t* blob(Table table, uint32_t row, int column) {
        // The distance from the start of bytes gives a writable pointer to the entry's content,
        // just past its length prefix.
        auto entry = heaps.blob(tables.cell(table, row, column), "blob");
        return bytes.data() + (entry.data() - bytes.data());
    }
    uint32_t row(const char* typeName) const {
        return ilfixture::type(ilfixture::hotFix(), typeName).token() & 0xFFFFFF;
    }
};

// Empty text means that the module loaded. An exception other than IlFormatError leaves this
// function and fails the test.
std::string loadError(const std::vector<uint8_t>& bytes) {
    try {
        IlModule::read(bytes);
    } catch (const IlFormatError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(IlModuleMutation, EachDefectIsNamed) {
    using M = MetadataTables;
    struct Case {
        const char* defect;
        std::function<void(Image&)> damage;
        const char* message;
    };
    // Cutting the file to 40 bytes removes the PE offset at 0x3C, which is 60. A coded index keeps
    // a table tag in its low bits and the row above them: (0x3FF0 << 2) | 1 is tag 1, TypeRef, and
    // row 16368. The blt distance 0xFFFFFFFC is -4 from the next instruction at IL_0019, so that
    // branch lands on IL_0015, inside the blt itself.
    const Case cases[] = {
        {"truncated DOS header", [](Image& i) { i.bytes.resize(40); },
         "DOS header: offset 60 past the end"},
        {"no MZ", [](Image& i) { i.bytes[0] = 'X'; }, "no MZ signature"},
        {"PE offset past end", [](Image& i) { i.put32(0x3C, 0x7FFFFFF0); }, "PE header"},
        {"no PE signature", [](Image& i) { i.bytes[i.get32(0x3C)] = 'Q'; }, "no PE signature"},
        {"no sections", [](Image& i) { i.put16(i.get32(0x3C) + 6, 0); }, "section count 0"},
        {"section data past end",
         [](Image& i) {
             // The section table follows the 4-byte signature, the 20-byte file header and an
             // optional header whose size stands at byte 20. Byte 16 of a section row is its raw
             // data size.
             size_t table = i.get32(0x3C) + 24 +
                            (i.bytes[i.get32(0x3C) + 20] | i.bytes[i.get32(0x3C) + 21] << 8);
             i.put32(table + 16, 0x7FFFFFFF);
         },
         "past the end of the file"},
        {"CLI header unmapped", [](Image& i) { i.put32(i.get32(0x3C) + 24 + 208, 0x7FFF0000); },
         "CLI header RVA"},
        {"no BSJB", [](Image& i) { i.bytes[i.pe.metadataOffset()] = 0; }, "no BSJB signature"},
        {"stream outside metadata",
         [](Image& i) {
             size_t root = i.pe.metadataOffset();
             // The version text starts at byte 16 and its length stands at byte 12. Four more
             // bytes lead to the first stream header, which opens with the stream's offset.
             size_t streams = root + 16 + i.get32(root + 12) + 4;
             i.put32(streams, 0x00FFFFFF);
         },
         "lies outside the metadata"},
        {"type name past #Strings", [](Image& i) { i.put16(i.cell(M::TypeDef, 2, 1), 0xFFFF); },
         "#Strings offset 65535"},
        {"field signature past #Blob", [](Image& i) { i.put16(i.cell(M::Field, 1, 2), 0xFFFF); },
         "#Blob entry 65535"},
        {"bad extends tag", [](Image& i) { i.put16(i.cell(M::TypeDef, 2, 3), 3); },
         "invalid TypeDefOrRef coded index tag 3"},
        {"extends row out of range",
         [](Image& i) { i.put16(i.cell(M::TypeDef, 2, 3), (0x3FF0 << 2) | 1); },
         "TypeRef row 16368 out of range"},
        {"field list out of range", [](Image& i) { i.put16(i.cell(M::TypeDef, 3, 4), 0x7FFF); },
         "Field list"},
        {"nesting cycle",
         [](Image& i) {
             // Column 0 is the nested type, column 1 the type around it. Deepest already lies
             // inside Inner, so making it Inner's parent closes a ring.
             for (uint32_t r = 1; r <= i.tables.rows(M::NestedClass); ++r)
                 if (i.tables.cell(M::NestedClass, r, 0) == i.row("Samples.Outer/Inner"))
                     i.put16(i.cell(M::NestedClass, r, 1), i.row("Samples.Outer/Inner/Deepest"));
         },
         "nesting cycle"},
        {"body RVA unmapped",
         [](Image& i) {
             uint32_t row =
                 ilfixture::method(ilfixture::hotFix(), "Samples.Code", "Loop").token() & 0xFFFFFF;
             i.put32(i.cell(M::MethodDef, row, 0), 0x7FFFFFF0);
         },
         "method body RVA"},
        {"unknown body header", [](Image& i) { i.bytes[i.body("Samples.Shape", "Dispose")] = 0; },
         "unknown body header"},
        {"code size past section",
         [](Image& i) { i.put32(i.body("Samples.Code", "Loop") + 4, 0x00FFFFFF); },
         "code size 16777215 runs past the end"},
        {"unknown opcode", [](Image& i) { i.bytes[i.code("Samples.Code", "Loop")] = 0x24; },
         "unknown opcode at IL_0000"},
        {"branch outside the code",
         [](Image& i) { i.put32(i.operand("Samples.Code", "Loop", CodeEx::Blt), 0x10000); },
         "branch target of IL_0014 outside the code"},
        {"branch into an instruction",
         [](Image& i) { i.put32(i.operand("Samples.Code", "Loop", CodeEx::Blt), 0xFFFFFFFC); },
         "is not an instruction start"},
        {"local out of range",
         [](Image& i) { i.bytes[i.operand("Samples.Code", "ManyLocals", CodeEx::Stloc_S)] = 200; },
         "local variable 200 out of range"},
        {"user string past #US",
         [](Image& i) { i.put32(i.operand("Samples.Code", "Text", CodeEx::Ldstr), 0x70FFFFFF); },
         "#US entry 16777215"},
        {"method token of a field",
         [](Image& i) { i.put32(i.operand("Samples.Code", "Client", CodeEx::Call), 0x04000001); },
         "is not a method"},
        {"method token out of range",
         [](Image& i) { i.put32(i.operand("Samples.Code", "Client", CodeEx::Call), 0x0A00FFFF); },
         "is not a method"},
        {"type token of a method",
         [](Image& i) { i.put32(i.operand("Samples.Code", "Primes", CodeEx::Newarr), 0x06000001); },
         "token 0x06000001 is not a type"},
        {"try start inside an instruction",
         [](Image& i) {
             const auto* body =
                 ilfixture::method(ilfixture::hotFix(), "Samples.Code", "Catch").body();
             // The exception section starts at the next multiple of four after the code: code
             // ending at 0x2A5 would put it at 0x2A8. After its 4-byte header comes a clause with
             // the try start at byte 2, try length at 4, handler start at 5 and handler length at
             // 7.
             size_t section = (i.code("Samples.Code", "Catch") + body->codeSize() + 3) & ~size_t{3};
             const IlInstruction& leave = i.instruction("Samples.Code", "Catch", CodeEx::Leave);
             // One byte past the start of the leave is its operand, where no instruction begins.
             i.put16(section + 4 + 2, leave.offset() + 1);
         },
         "try start"},
        {"handler inside its own try block",
         [](Image& i) {
             const auto* body =
                 ilfixture::method(ilfixture::hotFix(), "Samples.Code", "Catch").body();
             size_t section = (i.code("Samples.Code", "Catch") + body->codeSize() + 3) & ~size_t{3};
             // The handler takes the try block's own range.
             i.put16(section + 4 + 5, body->exceptionClauses().front().tryStart());
             i.bytes[section + 4 + 7] = i.bytes[section + 4 + 4];
         },
         "(Samples.Code::Catch): exception clause 0 handler overlaps its try block"},
        {"a store dropped inside a loop",
         [](Image& i) {
             const auto& code = ilfixture::method(ilfixture::hotFix(), "Samples.Code", "Loop")
                                    .body()
                                    ->instructions();
             // The last store goes: the method then returns with a value too many.
             auto store = std::find_if(code.rbegin(), code.rend(), [](const IlInstruction& in) {
                 return in.code() >= CodeEx::Stloc_0 && in.code() <= CodeEx::Stloc_3;
             });
             // A nop is one byte like the store it replaces, so offsets and branch targets stay
             // valid and only the stack height is wrong.
             i.bytes[i.code("Samples.Code", "Loop") + store->offset()] = 0x00;
         },
         "(Samples.Code::Loop): return at IL_"},
        {"two methods of one name and signature",
         [](Image& i) {
             uint32_t keep =
                 ilfixture::method(ilfixture::hotFix(), "HotFix.MyClass", "OnRelogin").token();
             uint32_t twin =
                 ilfixture::method(ilfixture::hotFix(), "HotFix.MyClass", "OnEnterMain").token();
             // Column 3 is the name. The signatures already match, so copying the name is enough
             // to make the methods collide.
             i.put16(i.cell(M::MethodDef, twin & 0xFFFFFF, 3),
                     i.tables.cell(M::MethodDef, keep & 0xFFFFFF, 3));
         },
         "type HotFix.MyClass defines System.Void HotFix.MyClass::OnRelogin() twice"},
        {"initial data unmapped", [](Image& i) { i.put32(i.cell(M::FieldRva, 1, 0), 0x7FFFFF00); },
         "field initial data RVA"},
        {"member reference parent out of range",
         [](Image& i) { i.put16(i.cell(M::MemberRef, 1, 0), (0x1FFF << 3) | 1); },
         "MemberRef row 1: TypeRef row 8191 out of range"},
        {"method instantiation of a missing method",
         [](Image& i) { i.put16(i.cell(M::MethodSpec, 1, 0), 0xFFFF); },
         "MethodSpec row 1: MemberRef row 32767 out of range"},
        {"TypeSpec row naming a missing one",
         [](Image& i) { i.blob(M::TypeSpec, 1, 0)[2] = (31 << 2) | 2; },
         "TypeSpec row 1 signature: TypeSpec row 31 out of range"},
        {"local signature out of range",
         [](Image& i) { i.put32(i.body("Samples.Code", "ManyLocals") + 8, 0x1100FFFF); },
         "local signature token 0x1100FFFF out of range"},
        {"unknown element type",
         [](Image& i) {
             auto blob = i.heaps.blob(i.tables.cell(M::Field, 1, 2), "field");
             // Byte 0 of a field signature marks its kind; the element type follows it.
             i.bytes[blob.data() - i.bytes.data() + 1] = 0x50;
         },
         "unknown element type 0x00000050"},
    };
    for (const auto& c : cases) {
        Image image;
        c.damage(image);
        std::string error = loadError(image.bytes);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.defect << ": \"" << error << "\"";
        EXPECT_TRUE(error.starts_with("bad assembly: ")) << c.defect << ": " << error;
        // The search starts at 1 to skip the prefix just checked: an error wrapped twice on its
        // way up would show it again.
        EXPECT_EQ(error.find("bad assembly: ", 1), std::string::npos) << c.defect << ": " << error;
    }
}

TEST(IlModuleMutation, RandomDamageNeverCrashes) {
    const auto& good = ilfixture::hotFixBytes();
    std::mt19937 random(2024);
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes = good;
        // Every fifth round, 600 in all, cuts the file to a random length, possibly zero; the
        // others overwrite one to six random bytes.
        if (round % 5 == 0) {
            bytes.resize(random() % bytes.size());
        } else {
            for (int flips = 1 + round % 6; flips > 0; --flips)
                bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
        }
        try {
            IlModule::read(std::move(bytes));
        } catch (const IlFormatError&) {
            // Loading is a valid outcome too, since random damage can hit bytes that make no
            // difference to the reader.
            ++refused;
        }
    }
    EXPECT_GT(refused, 300);
}

// TypeSpec rows that name each other, each a two-argument generic instance of the next:
// every level doubles the name, so the name limit ends the chain, naming the row where it did.
TEST(IlModuleMutation, TypeSpecChainsAreBoundedByTheNameLimit) {
    using M = MetadataTables;
    Image image;
    ASSERT_EQ(image.tables.rows(M::TypeSpec), 5u);
    // Rows 1 to 3 hold blobs too short for a link, so they move into the unread value of a
    // custom attribute; row 4's blob is long enough and row 5 already is Name<int,int>.
    uint32_t spare = 0;
    // Looks for the first attribute value with room for three links of nine bytes, a length byte
    // and eight of content: 3 * 9 = 27.
    for (uint32_t row = 1; row <= image.tables.rows(M::CustomAttribute) && !spare; ++row) {
        if (image.heaps.blob(image.tables.cell(M::CustomAttribute, row, 2), "value").size() >= 27)
            spare = row;
    }
    ASSERT_NE(spare, 0u);
    const uint32_t spareOffset = image.tables.cell(M::CustomAttribute, spare, 2);
    uint8_t* spareBytes = image.blob(M::CustomAttribute, spare, 2) - 1;  // from its length byte
    const uint8_t generic = image.blob(M::TypeSpec, 5, 0)[2];
    auto link = [&](uint8_t* at, uint32_t next) {
        // Tag 2 in the low bits means TypeSpec: a link to row 2 is 2 << 2 | 2 = 10, which fits a
        // single byte.
        const uint8_t token = static_cast<uint8_t>(next << 2 | 2);
        const uint8_t blob[] = {0x15, 0x12, generic, 2, 0x12, token, 0x12, token};
        std::copy(std::begin(blob), std::end(blob), at);
    };
    for (uint32_t row = 1; row <= 3; ++row) {
        uint8_t* at = spareBytes + 9 * (row - 1);
        at[0] = 8;
        link(at + 1, row + 1);
        // The cells have to follow the blobs: rows 1, 2 and 3 now point 0, 9 and 18 bytes past
        // spareOffset, each at a length byte.
        image.put16(image.cell(M::TypeSpec, row, 0), spareOffset + 9 * (row - 1));
    }
    link(image.blob(M::TypeSpec, 4, 0), 5);

    // The limit is a setting of the class, so the old value is put back before the checks. Row 4
    // holds row 5's name twice, row 3 four times and row 2 eight times, which is where 300 is
    // passed.
    const size_t limit = IlModule::maxNameLength();
    EXPECT_EQ(loadError(image.bytes), "") << "well within the default limit";
    IlModule::setMaxNameLength(300);
    std::string error = loadError(image.bytes);
    IlModule::setMaxNameLength(limit);
    EXPECT_EQ(error.rfind("bad assembly: TypeSpec row 2 signature: type name of ", 0), 0u) << error;
    EXPECT_NE(error.find("passes the limit of 300"), std::string::npos) << error;
}

// A number stored into a structure local keeps the stack heights, so the module loads; the
// body is refused when it is prepared, before anything of it runs.
TEST(IlModuleMutation, ANumberStoredIntoAStructureLocalIsRefusedBeforeItRuns) {
    // Gathers the outcome of two calls, each closed by a semicolon. LoadModule stands outside the
    // try, so a refusal while loading fails the test instead of passing for a refused body.
    auto structCopy = [](const std::vector<uint8_t>& bytes) {
        kestrum::Loaded loaded(false);
        loaded.env.LoadModule(bytes);
        ThreadContext context(loaded.env);
        auto method = loaded.type("Samples.Code").GetMethods("StructCopy").front();
        std::string answers;
        // Refused again on a second call: a refused body never becomes runnable.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                std::vector<HostObject> args{int32_t(2)};
                HostObject sum = method->Invoke(&context, nullptr, args);
                answers += (sum.box() ? sum.box()->BoxDefine() : sum).toText() + ";";
            } catch (const HostException& e) {
                answers += std::string(e.typeName()) + ": " + e.what() + ";";
            }
        }
        return answers;
    };
    // The undamaged body answers first, to show that the refusal below comes from the one changed
    // byte.
    EXPECT_EQ(structCopy(ilfixture::hotFixBytes()), "2;2;");
    Image image;
    const IlInstruction& copy = image.instruction("Samples.Code", "StructCopy", CodeEx::Ldloc_0);
    // Both opcodes take one byte and push one value, so offsets and stack heights stay as they
    // were; only the kind of value changes.
    image.bytes[image.code("Samples.Code", "StructCopy") + copy.offset()] = 0x17;  // ldc.i4.1
    std::string refused = structCopy(image.bytes);
    EXPECT_EQ(refused.rfind("System.InvalidProgramException: Invalid IL code in ", 0), 0u)
        << refused;
    EXPECT_NE(refused.find("Samples.Code::StructCopy"), std::string::npos) << refused;
    // The text runs across the semicolon into the next answer, so this also checks that the second
    // call was refused.
    EXPECT_NE(refused.find("stores a number into local 1 of Samples.Point;System.Invalid"),
              std::string::npos)
        << refused;
}
