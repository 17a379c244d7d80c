#pragma once

#include <string>
#include <string_view>

namespace engine {

// Persistent settings by key: whole numbers, floats and texts, in one file of writable storage
// ("prefs.json"). Read on first use; save() replaces the file atomically. A damaged file reads
// as empty, with a warning. A value read as another kind than it was stored gives the default.
// Texts are byte strings, kept exactly whether UTF-8 or not; a key must be UTF-8 text (a set
// with any other key is refused with an error line).
class KeyValueStore {
  public:
    static int getInt(std::string_view key, int fallback = 0);
    static float getFloat(std::string_view key, float fallback = 0);
    static std::string getString(std::string_view key, std::string_view fallback = {});
    static void setInt(std::string_view key, int value);
    static void setFloat(std::string_view key, float value);
    static void setString(std::string_view key, std::string_view value);
    static bool hasKey(std::string_view key);
    static void deleteKey(std::string_view key);
    static void deleteAll();
    // False (with an error line, the old file kept) when the file cannot be written.
    static bool save();

    // Forgets what is in memory; the next use reads the file of the current storage folder.
    static void reload();
    static constexpr const char* kFileName = "prefs.json";
};

}  // namespace engine
