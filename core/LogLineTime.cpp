/*
 * Formats the device's local time zero-padded from year down to second, so stamps sort as text in
 * time order.
 */
#include "core/LogLineTime.h"

#include <cstdio>

#include "engine/time/WallClock.h"

std::string LogLineTime::now() {
    engine::DateTime t = engine::WallClock::localNow();
    char text[32];
    int n = std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", t.year(), t.month(),
                          t.day(), t.hour(), t.minute(), t.second());
    // The count leaves out the terminator: 19 characters for a four-digit year.
    return std::string(text, static_cast<std::size_t>(n));
}
