#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Bytes.h"

namespace engine {

class ZipEntryReader;

// A zip archive read through libzip, from a file or from bytes held in memory. Entries larger
// than the inflate cap (Zlib::maxInflatedSize) are refused.
class ZipArchive {
  public:
    struct Entry {
        std::string name;
        std::uint64_t size = 0;
        bool isDirectory = false;
    };

    static std::unique_ptr<ZipArchive> openFile(const std::filesystem::path& path,
                                                std::string* error = nullptr);
    // The archive keeps a share of the bytes; `offset` skips a header in front of the archive.
    static std::unique_ptr<ZipArchive> openMemory(std::shared_ptr<const Bytes> data,
                                                  std::size_t offset = 0,
                                                  std::string* error = nullptr);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    std::size_t entryCount() const;
    Entry entry(std::size_t index) const;
    std::optional<std::size_t> find(std::string_view name) const;

    // The whole entry; nullopt (logged) when it is damaged or too large.
    std::optional<Bytes> read(std::size_t index) const;
    std::optional<Bytes> read(std::string_view name) const;
    // A reader that takes the entry a slice at a time.
    std::unique_ptr<ZipEntryReader> openEntry(std::size_t index) const;

  private:
    struct Handle;
    explicit ZipArchive(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> handle_;
};

// Reads one entry in slices, so that a caller can stop after a time budget and go on later.
class ZipEntryReader {
  public:
    ~ZipEntryReader();
    ZipEntryReader(const ZipEntryReader&) = delete;
    ZipEntryReader& operator=(const ZipEntryReader&) = delete;

    // Appends at most `maxBytes` to the bytes read so far; false once the entry failed.
    bool readSlice(std::size_t maxBytes);
    bool done() const { return done_; }
    bool failed() const { return failed_; }
    std::uint64_t size() const { return size_; }
    const Bytes& bytes() const { return bytes_; }
    Bytes takeBytes() { return std::move(bytes_); }

  private:
    friend class ZipArchive;
    ZipEntryReader(void* file, std::string name, std::uint64_t size);

    void* file_;
    std::string name_;
    std::uint64_t size_;
    Bytes bytes_;
    bool done_ = false;
    bool failed_ = false;
};

}  // namespace engine
