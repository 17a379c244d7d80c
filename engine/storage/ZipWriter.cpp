/*
 * Queues named files and directories, then turns the queue into zip bytes in memory through
 * libzip. The add methods only store entries; finish passes them to addEntries, lets zip_close
 * write the archive into a memory buffer and reads that buffer back. The queue is left unchanged,
 * so finish can run again after more entries are added.
 */
#include "engine/storage/ZipWriter.h"

#include <zip.h>

#include "engine/core/Log.h"

namespace engine {
namespace {

// The message is built before zip_error_fini, which frees the string behind zip_error_strerror.
std::optional<Bytes> fail(const std::string& what, zip_error_t* error) {
    Log::error("zip writer: " + what + ": " + zip_error_strerror(error));
    zip_error_fini(error);
    return std::nullopt;
}

bool addEntries(zip_t* zip, const auto& entries) {
    for (const auto& [name, data] : entries) {
        if (!data) {
            if (zip_dir_add(zip, name.c_str(), ZIP_FL_ENC_UTF_8) < 0) return false;
            continue;
        }
        // The final 0 leaves the bytes owned by the entry list. libzip still reads them in
        // zip_close, so they must outlive that call.
        zip_source_t* file = zip_source_buffer(zip, data->data(), data->size(), 0);
        if (!file) return false;
        // libzip takes over the source only on success, hence the free on failure. Without an
        // overwrite flag a duplicate name fails here.
        if (zip_file_add(zip, name.c_str(), file, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(file);
            return false;
        }
    }
    return true;
}

}  // namespace

void ZipWriter::addFile(std::string name, Bytes data) {
    entries_.emplace_back(std::move(name), std::move(data));
}

void ZipWriter::addFile(std::string name, std::string_view text) {
    auto bytes = asBytes(text);
    addFile(std::move(name), Bytes(bytes.begin(), bytes.end()));
}

void ZipWriter::addDirectory(std::string name) {
    if (!name.ends_with('/')) name += '/';
    entries_.emplace_back(std::move(name), std::nullopt);
}

std::optional<Bytes> ZipWriter::finish() const {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!target) return fail("no buffer", &error);
    // zip_close and zip_discard each drop the archive's reference; this extra one keeps the buffer
    // readable afterwards.
    zip_source_keep(target);
    zip_t* zip = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!zip) {
        zip_source_free(target);
        return fail("cannot start", &error);
    }
    if (!addEntries(zip, entries_) || zip_close(zip) != 0) {
        Log::error(std::string("zip writer: ") + zip_strerror(zip));
        zip_discard(zip);
        zip_source_free(target);
        zip_error_fini(&error);
        return std::nullopt;
    }
    Bytes out;
    zip_stat_t stat;
    if (zip_source_stat(target, &stat) == 0 && zip_source_open(target) == 0) {
        out.resize(static_cast<std::size_t>(stat.size));
        auto n = zip_source_read(target, out.data(), out.size());
        zip_source_close(target);
        if (n != static_cast<zip_int64_t>(out.size())) out.clear();
    }
    zip_source_free(target);
    zip_error_fini(&error);
    if (out.empty()) {
        Log::error("zip writer: cannot read the finished archive");
        return std::nullopt;
    }
    return out;
}

}  // namespace engine
