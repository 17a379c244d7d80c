#pragma once

#include <string>

// Blanks the login secrets (the current token, the test login key, the sign value) out of every
// log line before any sink sees it: installed as the log hook's filter.
class LogRedactor {
  public:
    static constexpr const char* kMask = "***";
    // Shorter values are ordinary words ("test"); blanking them would hide nothing but the text.
    static constexpr std::size_t kMinimumSecretLength = 6;

    // Idempotent; every log sink installs it as it subscribes.
    static void install();
    static void redact(std::string& text);
};
