/*
 * Holds the settings as one JSON object in memory, guarded by a mutex. The first access loads the
 * file, keeping only numbers and stored texts, and later reads and writes touch the object alone.
 * Changes reach the disk only through save(), which writes the whole object; reload() drops it,
 * unsaved changes included.
 */
#include "engine/storage/KeyValueStore.h"

#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/codec/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/StoredString.h"

namespace engine {
namespace {

// Web callbacks may read settings too, so every access holds the lock.
struct Store {
    std::mutex mutex;
    bool loaded = false;
    Json values = Json::object();
};

Store& store() {
    static Store s;
    return s;
}

std::filesystem::path filePath() {
    return Application::storageFolder() / KeyValueStore::kFileName;
}

Json readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file is the normal first run, so it gives no warning.
    if (!in) return Json::object();
    std::stringstream text;
    text << in.rdbuf();
    auto values = JsonReader::parse(text.str());
    if (!values || !values->is_object()) {
        Log::warning("settings file " + path.string() + " is damaged; starting with no settings");
        return Json::object();
    }
    // Only the kinds the store writes count; texts stay in their file form until read.
    Json kept = Json::object();
    for (auto& [key, value] : values->items()) {
        if (value.is_number() || StoredString::read(value)) kept[key] = std::move(value);
    }
    return kept;
}

// Runs with the lock held.
Json& values() {
    Store& s = store();
    if (!s.loaded) {
        s.values = readFile(filePath());
        // Set even when the file was missing or damaged, so it is not read again at each access.
        s.loaded = true;
    }
    return s.values;
}

// Access to the values goes through here: lock, load if needed, then run fn. The mutex is not
// recursive, so fn must not call back into the store. The auto return type yields a value, so no
// reference into the object outlives the lock.
template <typename Fn>
auto locked(Fn fn) {
    std::lock_guard lock(store().mutex);
    return fn(values());
}

// Keys are names in the JSON text, which only holds UTF-8: any other key is refused.
void set(std::string_view key, Json value) {
    if (!StoredString::isUtf8(key)) {
        Log::error("settings: a key that is not UTF-8 text is refused; nothing stored");
        return;
    }
    locked([&](Json& v) { v[std::string(key)] = std::move(value); });
}

}  // namespace

// Only the integer kind counts: a float gives the fallback even when whole, such as 3.0.
int KeyValueStore::getInt(std::string_view key, int fallback) {
    return locked([&](Json& v) {
        auto it = v.find(key);
        return it != v.end() && it->is_number_integer() ? it->get<int>() : fallback;
    });
}

// The reverse also holds: after setInt("x", 3), getFloat("x", 1) returns 1.
float KeyValueStore::getFloat(std::string_view key, float fallback) {
    return locked([&](Json& v) {
        auto it = v.find(key);
        return it != v.end() && it->is_number_float() ? it->get<float>() : fallback;
    });
}

std::string KeyValueStore::getString(std::string_view key, std::string_view fallback) {
    return locked([&](Json& v) {
        auto it = v.find(key);
        auto text = it != v.end() ? StoredString::read(*it) : std::nullopt;
        return text ? std::move(*text) : std::string(fallback);
    });
}

void KeyValueStore::setInt(std::string_view key, int value) {
    set(key, value);
}

void KeyValueStore::setFloat(std::string_view key, float value) {
    // Stored as a float even when whole, so it reads back as one.
    set(key, static_cast<double>(value));
}

void KeyValueStore::setString(std::string_view key, std::string_view value) {
    set(key, StoredString::write(value));
}

// True for a value of whatever kind, so a getter may still give its fallback for a key that is
// present.
bool KeyValueStore::hasKey(std::string_view key) {
    return locked([&](Json& v) { return v.contains(key); });
}

void KeyValueStore::deleteKey(std::string_view key) {
    locked([&](Json& v) { v.erase(std::string(key)); });
}

// The file keeps its contents until save() is called.
void KeyValueStore::deleteAll() {
    locked([](Json& v) { v = Json::object(); });
}

bool KeyValueStore::save() {
    // The text is made under the lock and written after it is released, so a slow disk does not
    // hold up other threads. A value set in between waits for the next save.
    std::string text = locked([](Json& v) { return v.dump(1, '\t'); });
    std::string failure;
    if (AtomicFile::replace(filePath(), asBytes(text), failure)) return true;
    Log::error("settings not saved: " + failure);
    return false;
}

void KeyValueStore::reload() {
    // Locks by hand because locked() would first load the very file that is to be forgotten.
    std::lock_guard lock(store().mutex);
    store().loaded = false;
    store().values = Json::object();
}

}  // namespace engine
