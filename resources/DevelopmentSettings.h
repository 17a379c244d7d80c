#pragma once

#include <string>
#include <string_view>

// Development login values (the local test server's address, the test login key, the test
// account's values) kept out of the program: the package file "DevSettings.json", a JSON object
// of texts. A release package leaves the file out and these values read as empty. Main thread.
class DevelopmentSettings {
  public:
    static constexpr const char* kFileName = "DevSettings.json";

    // The empty string (with a warning) when the file or the key is missing.
    static std::string get(std::string_view key);
    // Forgets the file read; the next get reads the current package (tests).
    static void reload();
};
