/*
 * Masks login values in log text and stack traces. They are read from ServerConfig on each call,
 * so a changed token needs no new install.
 */
#include "core/LogRedactor.h"

#include <string_view>

#include "engine/core/Log.h"
#include "resources/ServerConfig.h"

namespace {

void blank(std::string& text, std::string_view secret) {
    // This also keeps out an empty value, which find() would match at every position.
    if (secret.size() < LogRedactor::kMinimumSecretLength) return;
    // The search goes on behind the mask just written, so replaced text is not scanned again.
    for (auto at = text.find(secret); at != std::string::npos;
         at = text.find(secret, at + std::char_traits<char>::length(LogRedactor::kMask))) {
        text.replace(at, secret.size(), LogRedactor::kMask);
    }
}

}  // namespace

void LogRedactor::install() {
    engine::Log::setFilter([](std::string& text, std::string& stackTrace) {
        redact(text);
        redact(stackTrace);
    });
}

void LogRedactor::redact(std::string& text) {
    blank(text, ServerConfig::Token());
    blank(text, ServerConfig::key());
    blank(text, ServerConfig::sign());
}
