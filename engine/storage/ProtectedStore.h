#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Small secrets (tokens) by name, encrypted at rest: the whole store is one AES-256-GCM sealed
// file in writable storage ("protected.bin"), under a random key kept in a key file that only
// the owner may read ("protected.key"). Read on first use; save() replaces the file atomically.
// A file that fails to open (damaged, changed, another key) reads as empty with an error line
// and is left in place until the next save. Values are byte strings, kept exactly whether UTF-8
// or not; a name must be UTF-8 text (a set with any other name is refused with an error line).
class ProtectedStore {
  public:
    static std::optional<std::string> getString(std::string_view name);
    static void setString(std::string_view name, std::string_view value);
    static bool hasKey(std::string_view name);
    static void deleteKey(std::string_view name);
    // False (with an error line, the old file kept) when the key or the file cannot be written.
    static bool save();
    // Forgets what is in memory; the next use reads the files of the current storage folder.
    static void reload();

    static constexpr const char* kFileName = "protected.bin";
    static constexpr const char* kKeyFileName = "protected.key";
};

}  // namespace engine
