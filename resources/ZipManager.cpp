/*
 * Unpacks one archive at a time, driven by repeated calls. decompress opens the archive and stores
 * the callback; each onEnterFrame then hands over entries until its time is up or the archive
 * ends, and finish releases everything. A damaged entry is logged and skipped, and the rest still
 * arrive.
 */
#include "resources/ZipManager.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/time/Time.h"

ZipManager& ZipManager::getInstance() {
    static ZipManager instance;
    return instance;
}

bool ZipManager::decompress(std::shared_ptr<const engine::Bytes> datas, zipOutDelegate callback) {
    std::string error;
    s = engine::ZipArchive::openMemory(std::move(datas), 0, &error);
    next = 0;
    if (!s) {
        engine::Log::error("ZipManager: not a zip archive: " + error);
        opFun = {};
        return false;
    }
    opFun = std::move(callback);
    return true;
}

std::int32_t ZipManager::onEnterFrame() {
    if (!s) return 1;
    const double start = engine::Time::realtimeSinceStartup();
    // The clock is read between entries only, so an entry is finished in the call that began it.
    while (engine::Time::realtimeSinceStartup() - start < kSliceSeconds) {
        if (next == s->entryCount()) {
            finish();
            return 1;
        }
        // The index moves on before the callback runs, so an archive started there keeps its own
        // start at 0.
        handOver(next++);
    }
    return 0;
}

void ZipManager::handOver(std::size_t index) {
    const engine::ZipArchive::Entry entry = s->entry(index);
    const std::size_t slash = entry.name.rfind('/');
    std::string fileName = slash == std::string::npos ? entry.name : entry.name.substr(slash + 1);
    if (fileName.empty()) return;
    std::unique_ptr<engine::ZipEntryReader> reader = s->openEntry(index);
    while (reader && !reader->done() && reader->readSlice(kReadChunk)) {
    }
    if (!reader || reader->failed()) {
        engine::Log::error("ZipManager: cannot read " + entry.name);
        return;
    }
    // The callback may start another archive; it must not find this one half-read.
    const zipOutDelegate callback = opFun;
    if (callback) callback(fileName, reader->bytes());
}

void ZipManager::finish() {
    opFun = {};
    s.reset();
    next = 0;
}
