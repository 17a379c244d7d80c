/*
 * Reads zip archives through libzip, from a file or from shared memory, without ever changing
 * them. Opening yields an archive that owns the libzip handle; entries are then found by name or
 * index and read through a ZipEntryReader. The reader inflates in slices, so a caller can spread a
 * large entry over several calls, and read() simply runs it to the end. Sizes stated in the
 * archive are checked against a cap before memory is reserved, and against the real stream at the
 * end.
 */
#include "engine/storage/ZipArchive.h"

#include <zip.h>

#include "engine/codec/Zlib.h"
#include "engine/core/Log.h"

namespace engine {

struct ZipArchive::Handle {
    // Set for archives in memory only. libzip reads straight from this buffer, so it must live as
    // long as zip. The destructor body runs before members are destroyed, which gives that order.
    std::shared_ptr<const Bytes> data;
    zip_t* zip = nullptr;
    ~Handle() {
        // Discard closes without writing anything back.
        if (zip) zip_discard(zip);
    }
};

namespace {

std::string libzipError(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The message belongs to the error object, so it is copied before fini releases it.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

void report(std::string* error, const std::string& text) {
    Log::error(text);
    if (error) *error = text;
}

}  // namespace

ZipArchive::ZipArchive(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}

// Defined here because destroying the unique_ptr needs the complete Handle type.
ZipArchive::~ZipArchive() = default;

std::unique_ptr<ZipArchive> ZipArchive::openFile(const std::filesystem::path& path,
                                                 std::string* error) {
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip) {
        report(error, "zip: cannot open " + path.string() + ": " + libzipError(code));
        return nullptr;
    }
    auto handle = std::make_unique<Handle>();
    handle->zip = zip;
    return std::unique_ptr<ZipArchive>(new ZipArchive(std::move(handle)));
}

std::unique_ptr<ZipArchive> ZipArchive::openMemory(std::shared_ptr<const Bytes> data,
                                                   std::size_t offset, std::string* error) {
    // Also keeps the subtraction below from wrapping. An offset above 0 skips bytes that come
    // before the archive in the same buffer.
    if (!data || offset > data->size()) {
        report(error, "zip: no archive data");
        return nullptr;
    }
    zip_error_t zipError;
    zip_error_init(&zipError);
    // The 0 tells libzip not to free the buffer, which stays with the shared_ptr.
    zip_source_t* source =
        zip_source_buffer_create(data->data() + offset, data->size() - offset, 0, &zipError);
    if (!source) {
        report(error, std::string("zip: ") + zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        return nullptr;
    }
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zipError);
    if (!zip) {
        report(error, std::string("zip: damaged archive: ") + zip_error_strerror(&zipError));
        // A successful open takes over the source; after a failed one it is still ours to free.
        zip_source_free(source);
        zip_error_fini(&zipError);
        return nullptr;
    }
    zip_error_fini(&zipError);
    auto handle = std::make_unique<Handle>();
    handle->data = std::move(data);
    handle->zip = zip;
    return std::unique_ptr<ZipArchive>(new ZipArchive(std::move(handle)));
}

std::size_t ZipArchive::entryCount() const {
    auto count = zip_get_num_entries(handle_->zip, 0);
    return count < 0 ? 0 : static_cast<std::size_t>(count);
}

ZipArchive::Entry ZipArchive::entry(std::size_t index) const {
    zip_stat_t stat;
    zip_stat_init(&stat);
    Entry entry;
    // An index out of range gives a default Entry, not an error.
    if (zip_stat_index(handle_->zip, index, 0, &stat) != 0) return entry;
    if (stat.valid & ZIP_STAT_NAME) entry.name = stat.name;
    if (stat.valid & ZIP_STAT_SIZE) entry.size = stat.size;
    // Zip has no separate folder kind here; a trailing slash in the name marks one, as in
    // "images/".
    entry.isDirectory = entry.name.ends_with('/');
    return entry;
}

std::optional<std::size_t> ZipArchive::find(std::string_view name) const {
    // libzip wants a NUL-terminated name, which a string_view does not promise.
    std::string key(name);
    auto index = zip_name_locate(handle_->zip, key.c_str(), 0);
    if (index < 0) return std::nullopt;
    return static_cast<std::size_t>(index);
}

std::optional<Bytes> ZipArchive::read(std::size_t index) const {
    auto reader = openEntry(index);
    if (!reader) return std::nullopt;
    // Slices of 1 MiB: an entry of 2.5 MiB takes at least three rounds. One failed slice drops the
    // whole result.
    while (!reader->done())
        if (!reader->readSlice(std::size_t{1} << 20)) return std::nullopt;
    return reader->takeBytes();
}

std::optional<Bytes> ZipArchive::read(std::string_view name) const {
    auto index = find(name);
    if (!index) {
        Log::error("zip: no entry " + std::string(name));
        return std::nullopt;
    }
    return read(*index);
}

std::unique_ptr<ZipEntryReader> ZipArchive::openEntry(std::size_t index) const {
    Entry info = entry(index);
    // Checked before the reader is built, because its constructor reserves the stated size at
    // once.
    if (info.size > Zlib::maxInflatedSize()) {
        Log::error("zip: entry " + info.name + " is larger than the cap");
        return nullptr;
    }
    zip_file_t* file = zip_fopen_index(handle_->zip, index, 0);
    if (!file) {
        Log::error("zip: cannot open entry " + std::to_string(index) + ": " +
                   zip_strerror(handle_->zip));
        return nullptr;
    }
    // The reader does not share ownership of the archive, so the archive has to stay alive while
    // entries are being read.
    return std::unique_ptr<ZipEntryReader>(new ZipEntryReader(file, info.name, info.size));
}

ZipEntryReader::ZipEntryReader(void* file, std::string name, std::uint64_t size)
    : file_(file), name_(std::move(name)), size_(size) {
    bytes_.reserve(static_cast<std::size_t>(size));
    // An empty entry, such as a folder, is complete from the start and readSlice() never reads for
    // it.
    done_ = size == 0;
}

ZipEntryReader::~ZipEntryReader() {
    zip_fclose(static_cast<zip_file_t*>(file_));
}

// Appends up to maxBytes to the buffer and returns false only on failure; done() tells when the
// entry is complete. A failure is final: later calls return false without reading. With maxBytes 0
// a call succeeds but makes no progress.
bool ZipEntryReader::readSlice(std::size_t maxBytes) {
    if (failed_) return false;
    if (done_) return true;
    // Never asks for more than the stated size: with 2.5 MiB stated and 2 MiB read, a 1 MiB
    // request becomes 0.5 MiB.
    std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes, size_ - bytes_.size()));
    std::size_t start = bytes_.size();
    bytes_.resize(start + want);
    auto n = zip_fread(static_cast<zip_file_t*>(file_), bytes_.data() + start, want);
    // No bytes although some were due means the stream ended before its stated size.
    if (n < 0 || (n == 0 && want > 0)) {
        failed_ = true;
        bytes_.resize(start);
        Log::error("zip: damaged entry " + name_ + ": " +
                   zip_file_strerror(static_cast<zip_file_t*>(file_)));
        return false;
    }
    // Cuts off the part of the slice that libzip did not fill.
    bytes_.resize(start + static_cast<std::size_t>(n));
    if (bytes_.size() == size_) {
        // A stored size that lies is caught here: the stream must end with the entry.
        std::uint8_t extra;
        // Only 0, the end of the stream, passes; an extra byte or a read error both fail the
        // entry.
        if (zip_fread(static_cast<zip_file_t*>(file_), &extra, 1) != 0) {
            failed_ = true;
            Log::error("zip: entry " + name_ + " is longer than its stated size");
            return false;
        }
        done_ = true;
    }
    return true;
}

}  // namespace engine
