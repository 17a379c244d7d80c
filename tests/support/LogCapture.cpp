/*
 * Listens to the engine's log from construction to destruction, keeping the text and type of a
 * line at the same index of two lists.
 */
#include "support/LogCapture.h"

LogCapture::LogCapture() {
    engine::Log::setMainThread();
    engine::Log::setEcho(false);
    listener_ = engine::Log::addListener(
        [this](const std::string& text, const std::string&, engine::LogType type) {
            lines.push_back(text);
            types.push_back(type);
            // Warnings and exceptions do not count here; they are found through `types`.
            if (type == engine::LogType::Error) errors.push_back(text);
        });
}

LogCapture::~LogCapture() {
    // The listener captures this, so it must be gone before the object is.
    engine::Log::removeListener(listener_);
    engine::Log::setEcho(true);
}
