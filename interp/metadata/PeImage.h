#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The PE/COFF container of an assembly: sections, the CLI header and the metadata root.
class PeImage {
  public:
    struct Section {
        std::string name;
        uint32_t virtualAddress = 0;
        uint32_t virtualSize = 0;
        uint32_t rawOffset = 0;
        uint32_t rawSize = 0;
    };

    // Throws IlFormatError naming the defect.
    explicit PeImage(std::span<const uint8_t> image);

    // File offset of an RVA whose count bytes all lie in one section's file data.
    size_t fileOffset(uint32_t rva, size_t count, const char* what) const;
    std::span<const uint8_t> slice(uint32_t rva, size_t count, const char* what) const;
    // Everything from rva to the end of its section's file data.
    std::span<const uint8_t> sliceToSectionEnd(uint32_t rva, const char* what) const;

    std::span<const uint8_t> image() const { return image_; }
    std::span<const uint8_t> metadata() const { return metadata_; }
    size_t metadataOffset() const { return metadataOffset_; }
    uint32_t cliFlags() const { return cliFlags_; }
    uint32_t entryPointToken() const { return entryPointToken_; }
    const std::vector<Section>& sections() const { return sections_; }

  private:
    const Section* sectionOf(uint32_t rva) const;

    std::span<const uint8_t> image_;
    std::vector<Section> sections_;
    std::span<const uint8_t> metadata_;
    size_t metadataOffset_ = 0;
    uint32_t cliFlags_ = 0;
    uint32_t entryPointToken_ = 0;
};
