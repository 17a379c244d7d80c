/*
 * Checks that parsed objects, nested ones too, are written out in their original key order, and
 * that cut-off text fails with a message.
 */
#include "engine/codec/JsonReader.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonReaderTest, KeepsObjectKeyOrderAndRefusesBadText) {
    auto json = engine::JsonReader::parse(R"({"zeta":1,"alpha":2,"mid":{"b":1,"a":2}})");
    ASSERT_TRUE(json);
    EXPECT_EQ(json->dump(), R"({"zeta":1,"alpha":2,"mid":{"b":1,"a":2}})");
    std::string error;
    EXPECT_FALSE(engine::JsonReader::parse("{\"a\":", &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
