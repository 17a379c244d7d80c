/*
 * Checks that the host's system information is present and plausible, and that key codes map to
 * their names.
 */
#include "engine/platform/SystemInfo.h"

#include <gtest/gtest.h>

#include "engine/platform/KeyCode.h"

using engine::KeyCode;
using engine::SystemInfo;

TEST(SystemInfoTest, TheHostAnswersWithStableValues) {
    EXPECT_GE(SystemInfo::processorCount(), 1);
    EXPECT_GT(SystemInfo::systemMemorySize(), 0);
    EXPECT_FALSE(SystemInfo::operatingSystem().empty());
    EXPECT_FALSE(SystemInfo::deviceModel().empty());
    // The value differs between machines, so just its length and its sameness over two calls can
    // be checked.
    std::string id = SystemInfo::deviceUniqueIdentifier();
    EXPECT_EQ(id.size(), 32u) << "a digest, never the machine identity itself";
    EXPECT_EQ(id, SystemInfo::deviceUniqueIdentifier());
}

TEST(SystemInfoTest, KeyCodesNameTheKeysOfTheInput) {
    struct Case {
        int code;
        const char* name;
    };
    // The offsets rely on letters and digits having consecutive codes: A + 22 is W and Alpha0 + 7
    // is 7. None and a code without a key both give an empty name.
    const Case cases[] = {
        {static_cast<int>(KeyCode::A), "A"},
        {static_cast<int>(KeyCode::A) + 22, "W"},
        {static_cast<int>(KeyCode::Alpha0) + 7, "7"},
        {static_cast<int>(KeyCode::Return), "Return"},
        {static_cast<int>(KeyCode::LeftArrow), "Left"},
        {static_cast<int>(KeyCode::Escape), "Escape"},
        {static_cast<int>(KeyCode::None), ""},
        {1000, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::keyCodeName(c.code), c.name) << c.code;
}
