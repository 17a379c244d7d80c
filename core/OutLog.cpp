/*
 * Queues error text from the engine's log hook in a static list and appends it to a file on each
 * Update. Start deletes the old file and subscribes; HandleLog filters what the hook delivers and
 * queues it through Log; writePending empties the queue. The queue and the flags are static and
 * outlive a component, while the subscription belongs to one instance and ends in OnDestroy. A
 * failed write sets writeStopped_, which keeps later starts from turning writing on again until
 * reset.
 */
#include "core/OutLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/LogLineTime.h"
#include "core/LogRedactor.h"
#include "engine/platform/Application.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/storage/FileSystem.h"

namespace {

const engine::ComponentRegistration<OutLog> registration(engine::ComponentModule::MainGame,
                                                         "OutLog");

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// Texts the hook's handler reads as "this file cannot be written".
std::string failureText(int error, const std::string& path) {
    // The wording matters: HandleLog looks for "Disk full" or "Access" next to the file name,
    // which the path supplies.
    if (error == ENOSPC) return "Disk full: " + path;
    if (error == EACCES || error == EPERM || error == EROFS) return "Access denied: " + path;
    return "cannot write " + path + ": " + std::strerror(error);
}

}  // namespace

void OutLog::Start() {
    listenErrorAndWriteToFile(true);
}

void OutLog::Update() {
    writePending();
}

void OutLog::OnDestroy() {
    engine::Log::info("OutLog销毁");
    // The listener captures this, so it must go before the component does. Lines still pending
    // stay in the static queue.
    engine::Log::removeListener(listener_);
    listener_ = 0;
}

void OutLog::listenErrorAndWriteToFile(bool writeToFile) {
    isNotPrintAndRecord = false;
    outpath = filePath();
    engine::FileSystem::remove(outpath);
    isCanWriteFile = writeToFile && !writeStopped_;
    // A repeated call empties the file again but keeps the one subscription, so no line is queued
    // twice.
    if (listener_ != 0) return;
    LogRedactor::install();
    listener_ = engine::Log::addListener(
        [this](const std::string& text, const std::string& stackTrace, engine::LogType type) {
            HandleLog(text, stackTrace, type);
        });
}

void OutLog::HandleLog(const std::string& text, const std::string& stackTrace,
                       engine::LogType type) {
    if (isNotPrintAndRecord) return;
    bool serious = type == engine::LogType::Error || type == engine::LogType::Exception;
    if (!serious && !contains(text, "LuaException")) return;
    // Only failures of this file stop it: a full disk reported by the daily log leaves the
    // pending errors here alone.
    if (contains(text, kFileName) && (contains(text, "Disk full") || contains(text, "Access"))) {
        stopWriting();
        return;
    }
    // Two calls, so the stack trace becomes a line of its own with its own time.
    Log({text});
    Log({stackTrace});
}

void OutLog::Log(const std::vector<std::string>& values) {
    // Nothing would ever write them.
    if (!isCanWriteFile) return;
    std::string line = LogLineTime::now() + ":";
    // The values {"a", "b"} end up as the time followed by ":a, b".
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) line += ", ";
        line += values[i];
    }
    mWriteTxt.push_back(std::move(line));
}

void OutLog::forceUpdate() {
    writePending();
}

std::string OutLog::filePath() {
    return engine::Application::storageFolder().string() + "/" + kFileName;
}

void OutLog::writePending() {
    if (isNotPrintAndRecord || !isCanWriteFile || mWriteTxt.empty()) return;
    std::string text;
    for (const auto& line : mWriteTxt) {
        text += line;
        text += '\n';
    }
    std::string path = filePath();
    std::FILE* file = std::fopen(path.c_str(), "ab");
    int error = file ? 0 : errno;
    if (file) {
        bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        // Taken at once, because fclose may overwrite errno.
        if (!written) error = errno;
        // Buffered bytes may reach the disk only here, so closing can fail after a good fwrite; an
        // earlier error is kept.
        if (std::fclose(file) != 0 && written) error = errno;
    }
    if (error == 0) {
        mWriteTxt.clear();
        return;
    }
    // Any failure stops the file: a retry every frame would only add its own error lines.
    stopWriting();
    // Logged after stopWriting, so if the hook hands this line back to HandleLog, nothing is
    // queued for the broken file.
    engine::Log::error(failureText(error, path));
}

void OutLog::stopWriting() {
    mWriteTxt.clear();
    isCanWriteFile = false;
    writeStopped_ = true;
}

void OutLog::reset() {
    isNotPrintAndRecord = true;
    isCanWriteFile = false;
    writeStopped_ = false;
    mWriteTxt.clear();
}
