/*
 * Lets a test inspect log output as text, with errors listed both among all lines and on their
 * own.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/core/Log.h"

// Collects the log lines written while it lives, with the echo to stderr off.
class LogCapture {
  public:
    LogCapture() {
        engine::Log::setMainThread();
        engine::Log::setEcho(false);
        // Drops listeners added earlier, so a second capture would silence the first.
        engine::Log::removeAllListeners();
        engine::Log::addListener(
            [this](const std::string& text, const std::string&, engine::LogType type) {
                lines.push_back(text);
                if (type == engine::LogType::Error) errors.push_back(text);
            });
    }
    ~LogCapture() {
        engine::Log::removeAllListeners();
        engine::Log::setEcho(true);
    }
    // The listener holds this object's address; a copy would receive nothing.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines;
    std::vector<std::string> errors;
};
