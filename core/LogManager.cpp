/*
 * Keeps recent diagnostic lines in a bounded queue, each stamped as it is added.
 */
#include "core/LogManager.h"

#include "engine/time/Time.h"

LogManager& LogManager::getInstance() {
    static LogManager instance;
    return instance;
}

void LogManager::showLog(const std::string& line) {
    lines_.push_back(line + " Time: " + std::to_string(engine::Time::realtimeSinceStartup()));
    // One line enters per call, so dropping one is enough: the 101st pushes out the first.
    if (lines_.size() > kMaxLines) lines_.pop_front();
}
