/*
 * Turns editor data into text and back for the stores that keep JSON and Lua files. Reading loads
 * a whole file and parses it, and a failure comes back as an empty result; writing hands finished
 * text to an atomic replace. The text helpers keep no state, so a caller can build a file piece by
 * piece and write it once at the end. A clean-up fetches the scene table first and then asks it
 * about each scene id.
 */
#include "tools/EditorStore.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/storage/AtomicFile.h"

std::filesystem::path EditorStore::path(std::string_view suffix) {
    // Joined as strings: with the path operator a suffix that starts with a slash would replace
    // the data folder instead of extending it.
    return std::filesystem::path(engine::Application::dataFolder().string() + std::string(suffix));
}

bool EditorStore::write(std::string_view suffix, std::string_view text) {
    return engine::AtomicFile::replace(path(suffix), text);
}

std::optional<engine::Json> EditorStore::readJson(std::string_view suffix) {
    const std::filesystem::path file = path(suffix);
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    std::optional<engine::Json> json = engine::JsonReader::parse(text.str(), &error);
    if (!json) engine::Log::error(file.string() + " is not JSON: " + error);
    return json;
}

std::string EditorStore::fixed2(double value) {
    if (!std::isfinite(value)) {
        engine::Log::warning("editor store: a value that is not a number is written as 0");
        return "0.00";
    }
    // The exact decimal expansion first, so that only a true half rounds away from zero.
    char exact[400];
    // The largest double has 309 digits before the point; with the point, 60 decimals and the
    // terminator that is 371 of the 400 characters.
    std::snprintf(exact, sizeof exact, "%.60f", std::fabs(value));
    std::string digits(exact);
    const std::size_t point = digits.find('.');
    // The digits without the point: 2.375 gives "237", its third decimal 5 rounds that up to
    // "238", and the result is "2.38".
    std::string whole = digits.substr(0, point) + digits.substr(point + 1, 2);
    const bool roundUp = digits[point + 3] >= '5';
    if (roundUp) {
        int i = static_cast<int>(whole.size()) - 1;
        // Carries over nines: 9.999 gives "999", which becomes "000", and the 1 put in front makes
        // it "10.00".
        for (; i >= 0 && whole[i] == '9'; --i) whole[i] = '0';
        if (i < 0) {
            whole.insert(whole.begin(), '1');
        } else {
            ++whole[i];
        }
    }
    // The sign is chosen after rounding, so -0.001 gives "0.00" and not "-0.00".
    const bool zero = whole.find_first_not_of('0') == std::string::npos;
    std::string text = (value < 0 && !zero) ? "-" : "";
    text += whole.substr(0, whole.size() - 2) + "." + whole.substr(whole.size() - 2);
    return text;
}

namespace {

// The text in double quotes with quote, backslash and line feed escaped; other control
// characters in the form `control` writes.
template <typename Control>
std::string quoted(std::string_view text, Control control) {
    std::string out = "\"";
    for (const char c : text) {
        // Unsigned, so that UTF-8 bytes from 0x80 up are not negative and taken for control
        // characters.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (byte < 0x20 || byte == 0x7f) {
            out += control(byte);
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string escaped(const char* format, unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, format, byte);
    return text;
}

}  // namespace

std::string EditorStore::jsonString(std::string_view text) {
    return quoted(text, [](unsigned char byte) {
        if (byte == '\r') return std::string("\\r");
        if (byte == '\t') return std::string("\\t");
        // JSON demands escapes only below 0x20, so 0x7f goes out as it is.
        return byte == 0x7f ? std::string(1, '\x7f') : escaped("\\u%04x", byte);
    });
}

std::string EditorStore::luaString(std::string_view text) {
    // Three digits each time, so that a digit after the escape is not read as part of it: byte 1
    // before "2" gives \0012.
    return quoted(text, [](unsigned char byte) { return escaped("\\%03u", byte); });
}

QOR_ConfigManager::Tree EditorStore::sceneTable(std::string_view who) {
    QOR_ConfigManager::Tree scenes = QOR_ConfigManager::getInstance().getJsonTable("scenes_cfg");
    if (scenes && scenes->is_object()) return scenes;
    engine::Log::error(std::string(who) + ": no scenes_cfg table, nothing cleaned");
    return nullptr;
}

bool EditorStore::knowsScene(const engine::Json& scenes, long long sceneId) {
    return scenes.contains(std::to_string(sceneId));
}
