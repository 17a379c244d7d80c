#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

// The metadata root's streams: the string, user-string, blob and GUID heaps and the raw table
// stream. Every index is checked against its heap.
class MetadataHeaps {
  public:
    using Guid = std::array<uint8_t, 16>;

    // metadata: the bytes the CLI header points at. Throws IlFormatError.
    explicit MetadataHeaps(std::span<const uint8_t> metadata);

    std::string string(uint32_t index, const char* what) const;
    std::span<const uint8_t> blob(uint32_t index, const char* what) const;
    Guid guid(uint32_t index, const char* what) const;
    // UTF-8 text of a user string (ldstr); unpaired surrogates become U+FFFD.
    std::string userString(uint32_t index) const;

    std::span<const uint8_t> tableStream() const { return tables_; }
    size_t tableStreamOffset() const { return tablesOffset_; }  // within the metadata
    const std::string& runtimeVersion() const { return version_; }

  private:
    std::string version_;
    std::span<const uint8_t> strings_, userStrings_, blobs_, guids_, tables_;
    size_t tablesOffset_ = 0;
};
