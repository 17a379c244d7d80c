/*
 * Checks that the log list keeps its newest hundred lines and puts the time of logging behind each
 * text.
 */
#include "core/LogManager.h"

#include <gtest/gtest.h>

#include "engine/time/Time.h"

namespace {

TEST(LogManagerTest, KeepsTheLastHundredLinesWithTheirTime) {
    engine::Time::useManualClock();
    engine::Time::reset();
    engine::Time::advanceManualClock(2.5);
    LogManager& log = LogManager::getInstance();
    log.clear();
    for (int i = 0; i < 105; ++i) log.showLog("line " + std::to_string(i));
    ASSERT_EQ(log.list().size(), 100u);
    EXPECT_EQ(log.list().front().rfind("line 5 Time: 2.5", 0), 0u) << log.list().front();
    EXPECT_EQ(log.list().back().rfind("line 104 Time: ", 0), 0u);
    log.clear();
    engine::Time::useRealClock();
}

}  // namespace
