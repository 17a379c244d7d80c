#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/CSVLoader.h"
#include "data/DataManager.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

using Fields = std::vector<std::string>;
using Type = CSVLoader::DataType;

// The fields are compared only when the line carries data, so they stay empty in the other cases.
struct TokenCase {
    const char* line;
    bool carriesData;
    Fields fields;
};

TEST(CSVTokenizeTest, SplitsLinesByTheFileRules) {
    // A comma at the end adds an empty field after plain text but not after a closing quote: a,b,
    // gives three fields and a,"b", gives two. A doubled quote inside quotes stands for one, a
    // quote within plain text is kept, and so are blanks around a field.
    const std::vector<TokenCase> cases = {
        {"a,b,c", true, {"a", "b", "c"}},
        {"a,b,", true, {"a", "b", ""}},
        {"a,\"b\",", true, {"a", "b"}},
        {"a,,b", true, {"a", "", "b"}},
        {",a", true, {"", "a"}},
        {"\"x,y\",z", true, {"x,y", "z"}},
        {"\"say \"\"hi\"\"\",1", true, {"say \"hi\"", "1"}},
        {"\"end\"", true, {"end"}},
        {"a\"b, c ", true, {"a\"b", " c "}},
        {",,", false, {}},
        {"", false, {}},
        {"//comment,1", false, {}},
        {"\"//quoted\",1", false, {}},
        {"\"open,1", false, {}},
    };
    for (const TokenCase& c : cases) {
        Fields fields;
        // False covers lines without any filled field, lines whose first field begins with two
        // slashes, quoted or not, and a quote that is never closed.
        EXPECT_EQ(CSVLoader::CSVTokenize(c.line, fields), c.carriesData) << c.line;
        if (c.carriesData) EXPECT_EQ(fields, c.fields) << c.line;
    }
}

TEST(CSVTokenizeTest, QuotedFieldFollowedByNulActsLikeAComma) {
    Fields fields;
    // The length is given because a view made from the literal alone would end at the NUL, after
    // three characters.
    ASSERT_TRUE(CSVLoader::CSVTokenize(std::string_view("\"q\"\0r", 5), fields));
    EXPECT_EQ(fields, (Fields{"q", "r"}));
}

// Case does not matter. "double" selects the Float type, while "float" and "bool" are no type
// words, so a column declared with them cannot load.
TEST(CSVTypeWordTest, EveryWordOfTheTableAndNoOther) {
    const std::vector<std::pair<const char*, Type>> words = {
        {"double", Type::Float},      {"SByte", Type::Integer8},    {"int8", Type::Integer8},
        {"byte", Type::UInteger8},    {"uint8", Type::UInteger8},   {"short", Type::Integer16},
        {"int16", Type::Integer16},   {"ushort", Type::UInteger16}, {"uint16", Type::UInteger16},
        {"INT", Type::Integer32},     {"int32", Type::Integer32},   {"uint", Type::UInteger32},
        {"uint32", Type::UInteger32}, {"long", Type::Integer64},    {"int64", Type::Integer64},
        {"ulong", Type::UInteger64},  {"uint64", Type::UInteger64}, {"String", Type::String},
        {"boolean", Type::Boolean},
    };
    for (const auto& [word, type] : words) EXPECT_EQ(CSVLoader::TypeOfWord(word), type) << word;
    for (const char* word : {"float", "bool", "", "int 32"})
        EXPECT_FALSE(CSVLoader::TypeOfWord(word)) << word;
}

TEST(CSVLoaderTest, LoadsTypedColumnsFromLineFour) {
    CSVLoader loader;
    // The text starts with a UTF-8 byte order mark, which must not become part of the name "id".
    // The last hex escape ends only because "i" is no hex digit; a first name starting with a to f
    // would be drawn into it.
    ASSERT_TRUE(
        loader.Load("\xEF\xBB\xBFid,name,rate,ok,big,small\r\n"
                    "int,string,double,boolean,uint64,sbyte\r\n"
                    "9,ignored,1,true,1,1\r\n"
                    "1,\"a, b\",1.5,TRUE,18446744073709551615,-128\n"
                    "//2,comment,0,false,0,0\r"
                    "\n"
                    "2,,,1,,\n"));
    ASSERT_EQ(loader.ColumnCount(), 6);
    ASSERT_EQ(loader.RowCount(), 2);
    const CSVLoader::Column& id = *loader.GetColumn("id");
    EXPECT_EQ(id.GetInteger32(0), 1);
    EXPECT_EQ(id.GetInteger32(1), 2);
    EXPECT_EQ(loader.GetColumn("name")->GetString(0), "a, b");
    EXPECT_FLOAT_EQ(loader.GetColumn("rate")->GetFloat(0), 1.5f);
    EXPECT_TRUE(loader.GetColumn("ok")->GetBoolean(0));
    EXPECT_FALSE(loader.GetColumn("ok")->GetBoolean(1)) << "only \"true\" is true";
    EXPECT_EQ(loader.GetColumn("big")->GetUInteger64(0), 18446744073709551615ull);
    EXPECT_EQ(loader.GetColumn("small")->GetInteger8(0), -128);
    // The byte of -128 read without a sign is 256 - 128 = 128, so this getter works on a column
    // declared as signed.
    EXPECT_EQ(loader.GetColumn("small")->GetUInteger8(0), 128) << "one store a width";
    // Empty cells still take up a place, so all columns keep the same length and a row number fits
    // each of them.
    for (const CSVLoader::Column& column : loader.columns) EXPECT_EQ(column.RowCount(), 2);

    // GetValue gives each column's own type.
    EXPECT_EQ(id.GetValue(1), CSVLoader::Value(std::int32_t{2}));
    EXPECT_EQ(loader.GetColumn("name")->GetValue(0), CSVLoader::Value(std::string("a, b")));
    EXPECT_EQ(loader.GetColumn("rate")->GetValue(0), CSVLoader::Value(1.5f));
    EXPECT_EQ(loader.GetColumn("ok")->GetValue(0), CSVLoader::Value(true));
    EXPECT_EQ(loader.GetColumn("big")->GetValue(0),
              CSVLoader::Value(std::uint64_t{18446744073709551615ull}));
    EXPECT_EQ(loader.GetColumn("small")->GetValue(0), CSVLoader::Value(std::int8_t{-128}));
    EXPECT_EQ(loader.GetColumn("rate")->GetValue(1), CSVLoader::Value(0.0f)) << "empty cell";
}

TEST(CSVLoaderTest, EmptyCellsReadAsDefaults) {
    CSVLoader fresh;
    ASSERT_TRUE(fresh.Load("a,b,c,d\nint64,string,boolean,double\n\n,,,\n,x,,\n"));
    ASSERT_EQ(fresh.RowCount(), 1) << "a row of empty fields carries no data";
    const CSVLoader::Column& a = *fresh.GetColumn(0);
    EXPECT_TRUE(a.IsEmpty(0));
    EXPECT_EQ(a.GetInteger64(0), 0);
    EXPECT_EQ(fresh.GetColumn("c")->GetBoolean(0), false);
    EXPECT_EQ(fresh.GetColumn("d")->GetFloat(0), 0);
    EXPECT_EQ(fresh.GetColumn("b")->GetString(0), "x");
    // An index past the rows reads as an empty cell, and an unknown column gives null; neither
    // throws.
    EXPECT_TRUE(a.IsEmpty(5)) << "past the cells";
    EXPECT_EQ(a.GetString(5), "");
    EXPECT_EQ(fresh.GetColumn(7), nullptr);
    EXPECT_EQ(fresh.GetColumn("missing"), nullptr);
    EXPECT_EQ(fresh.GetColumnIndex("d"), 3);
}

TEST(CSVLoaderTest, LayoutFaultsGiveFalseWithWhatCameBefore) {
    struct Case {
        const char* text;
        bool loaded;
        int columns;
        int rows;
    };
    // The counts show how far loading came. Two names with one type build no column; a repeated
    // name or an unknown type word stops after the first column. In the last case the short row
    // "3" ends the load, so "1,2" stays and "4,5" is not added.
    const std::vector<Case> cases = {
        {"a,b\nint,int\n", true, 2, 0},     {"a\n", false, 0, 0},
        {"a,b\nint\n\n1,2\n", false, 0, 0}, {"a,a\nint,int\n", false, 1, 0},
        {"a,b\nint,float\n", false, 1, 0},  {"a,b\nint,int\n\n1,2\n3\n4,5\n", false, 2, 1},
    };
    for (const Case& c : cases) {
        CSVLoader loader;
        EXPECT_EQ(loader.Load(c.text), c.loaded) << c.text;
        EXPECT_EQ(loader.ColumnCount(), c.columns) << c.text;
        EXPECT_EQ(loader.RowCount(), c.rows) << c.text;
    }
}

// Several numbers lie just past their type's range, such as 256 for a byte and -129 for a signed
// one. A lone blank is not an empty cell and throws, and so do the spellings of infinity and NaN
// that a general number parser may accept.
TEST(CSVLoaderTest, BadFieldsThrowNamingTheColumn) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"int", "1.5"},    {"int", "x"},        {"byte", "256"},
        {"sbyte", "-129"}, {"uint", "-1"},      {"double", "1,5x"},
        {"double", "abc"}, {"ushort", "65536"}, {"long", "9223372036854775808"},
        {"int", " "},      {"double", "inf"},   {"double", "-infinity"},
        {"double", "NaN"}, {"double", "+Inf"},
    };
    for (const auto& [type, field] : cases) {
        CSVLoader loader;
        // The quotes keep the comma of 1,5x inside the field; without them the row would have two
        // fields for one column.
        const std::string text = std::string("v\n") + type + "\n\n\"" + field + "\"\n";
        try {
            loader.Load(text);
            // Reached only when Load returns without throwing.
            ADD_FAILURE() << type << " " << field;
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("\"v\""), std::string::npos) << error.what();
        }
    }
    CSVLoader loader;
    // Blanks around a number, a leading plus and an exponent are accepted.
    ASSERT_TRUE(loader.Load("v,w\nint,double\n\n +7 ,-2.5e1\n"));
    EXPECT_EQ(loader.GetColumn("v")->GetInteger32(0), 7);
    EXPECT_FLOAT_EQ(loader.GetColumn("w")->GetFloat(0), -25.0f);
}

class DataManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::setEcho(false);
        engine::Application::setDataFolder(folder.path());
        DataManager::reset();
    }
    void TearDown() override {
        DataManager::reset();
        engine::Application::reset();
    }
    // Creates the folders in the name first and replaces an earlier file of that name.
    void write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories((folder / name).parent_path());
        std::ofstream(folder / name, std::ios::binary) << text;
    }

    testsupport::TempFolder folder;
};

// The flag decides whether a loader is stored, not whether a stored one is used. The first call
// keeps nothing, so the second reads the file again and finds 2 rows; the third still gets those 2
// although the file now has 3.
TEST_F(DataManagerTest, KeepsALoaderOnlyWhenAskedTo) {
    write("csv/a.csv", "id\nint\n\n1\n");
    auto first = DataManager::Instance().GetLoader("csv/a.csv", false);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->RowCount(), 1);
    write("csv/a.csv", "id\nint\n\n1\n2\n");
    EXPECT_EQ(DataManager::Instance().GetLoader("csv/a.csv", true)->RowCount(), 2);
    write("csv/a.csv", "id\nint\n\n1\n2\n3\n");
    EXPECT_EQ(DataManager::Instance().GetLoader("csv/a.csv", false)->RowCount(), 2);
}

TEST_F(DataManagerTest, RootLineIsInfoAndNamesStayUnderTheRoot) {
    write("a.csv", "id\nint\n\n1\n");
    // The capture has to start before the manager is first used after its reset, because the root
    // line is expected as the very first one.
    LogCapture log;
    ASSERT_TRUE(DataManager::Instance().GetLoader("a.csv", false));
    EXPECT_EQ(log.lines.front(), "app root path is ..............:" + folder.path().string());
    EXPECT_TRUE(log.errors.empty());
    // Each of these names leaves the root, is absolute or is empty. In x/../../a.csv the first
    // step up cancels x and the second goes above the root.
    for (const char* name : {"../a.csv", "/etc/passwd", "x/../../a.csv", "C:/a.csv", ""})
        EXPECT_EQ(DataManager::Instance().GetLoader(name, false), nullptr) << name;
    EXPECT_EQ(log.errors.size(), 5u) << "each refusal is logged";
}

TEST_F(DataManagerTest, FaultsOfTheFile) {
    EXPECT_THROW(DataManager::Instance().GetLoader("missing.csv", false), std::runtime_error);
    write("bad.csv", "id\nint\n\nx\n");
    EXPECT_THROW(DataManager::Instance().GetLoader("bad.csv", false), std::runtime_error);
    write("dup.csv", "id,id\nint,int\n\n1,2\n");
    // Unlike a missing file or a bad field, a repeated column name does not throw: the caller
    // still gets a loader, with no rows.
    auto header = DataManager::Instance().GetLoader("dup.csv", false);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->RowCount(), 0);
}

}  // namespace
