/*
 * Finds the CLI header and metadata of a managed PE image and maps RVAs to file bytes. The
 * constructor follows a chain in which each header locates the next: DOS header, PE header,
 * optional header, section table, CLI header, metadata. sections_ must be filled before the CLI
 * header is read, since slice and fileOffset translate through it. Spans handed out are views of
 * the caller's image, which must outlive them.
 */
#include "interp/metadata/PeImage.h"

#include <algorithm>

#include "interp/metadata/IlByteReader.h"
#include "interp/metadata/IlFormatError.h"

namespace {

constexpr uint16_t kPe32 = 0x10B;
constexpr uint16_t kPe32Plus = 0x20B;
constexpr uint32_t kCliHeaderDirectory = 14;
constexpr uint16_t kMaxSections = 96;

std::string hex(uint64_t value) {
    char text[24];
    // The longest result, 0x plus 16 digits and the terminator, takes 19 of the 24 bytes.
    snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

PeImage::PeImage(std::span<const uint8_t> image) : image_(image) {
    IlByteReader dos(image, "bad assembly: DOS header");
    if (dos.u16() != 0x5A4D) dos.fail("no MZ signature, not a PE image");
    dos.seek(0x3C);
    uint32_t peOffset = dos.u32();

    IlByteReader pe(image, "bad assembly: PE header");
    pe.seek(peOffset);
    if (pe.u32() != 0x00004550) pe.fail("no PE signature at offset " + hex(peOffset));
    pe.skip(2);  // machine
    uint16_t sectionCount = pe.u16();
    pe.skip(12);
    uint16_t optionalSize = pe.u16();
    pe.skip(2);
    if (sectionCount == 0 || sectionCount > kMaxSections)
        pe.fail("implausible section count " + std::to_string(sectionCount));

    size_t optionalStart = pe.position();
    // A reader over just the declared bytes, so that its offsets count from the start of the
    // optional header.
    IlByteReader optional(pe.bytes(optionalSize), "bad assembly: PE optional header");
    uint16_t magic = optional.u16();
    if (magic != kPe32 && magic != kPe32Plus) optional.fail("unknown magic " + hex(magic));
    // The directory count sits 16 bytes later in PE32+, where several fields are 64 bits wide.
    optional.seek(magic == kPe32 ? 92 : 108);
    uint32_t directoryCount = optional.u32();
    // Entry 14 exists only if there are at least 15 directories.
    if (directoryCount <= kCliHeaderDirectory)
        optional.fail("no CLI header directory, not a managed assembly");
    optional.skip(kCliHeaderDirectory * 8);
    uint32_t cliRva = optional.u32();
    uint32_t cliSize = optional.u32();

    // The section table starts after the declared size of the optional header, not where reading
    // it stopped.
    IlByteReader table(image, "bad assembly: section table", optionalStart + optionalSize);
    for (uint16_t i = 0; i < sectionCount; ++i) {
        Section section;
        auto name = table.bytes(8);
        section.name.assign(name.begin(), std::find(name.begin(), name.end(), 0));
        section.virtualSize = table.u32();
        section.virtualAddress = table.u32();
        section.rawSize = table.u32();
        section.rawOffset = table.u32();
        table.skip(16);
        // With this check every section's file data lies inside the image, which slice relies on.
        // Subtracting avoids a sum that could wrap.
        if (section.rawOffset > image.size() || section.rawSize > image.size() - section.rawOffset)
            table.fail("section " + section.name + " file data " + hex(section.rawOffset) + "+" +
                       hex(section.rawSize) + " past the end of the file (" + hex(image.size()) +
                       ")");
        sections_.push_back(section);
    }

    if (cliSize < 72)
        throw IlFormatError("bad assembly: CLI header too small (" + hex(cliSize) + ")");
    IlByteReader cli(slice(cliRva, 72, "CLI header"), "bad assembly: CLI header");
    cli.skip(8);  // size, runtime version
    uint32_t metadataRva = cli.u32();
    uint32_t metadataSize = cli.u32();
    cliFlags_ = cli.u32();
    entryPointToken_ = cli.u32();
    // The whole metadata range is checked against one section here, so the subspan below stays in
    // bounds.
    metadataOffset_ = fileOffset(metadataRva, metadataSize, "metadata");
    metadata_ = image.subspan(metadataOffset_, metadataSize);
}

// Compares with rawSize, not virtualSize: addresses in a section's zero-filled tail have no file
// bytes and yield null. For a section at 0x2000 with rawSize 0x200, 0x21FF is found and 0x2200 is
// not. The first match wins.
const PeImage::Section* PeImage::sectionOf(uint32_t rva) const {
    for (const auto& section : sections_) {
        if (rva >= section.virtualAddress && rva - section.virtualAddress < section.rawSize)
            return &section;
    }
    return nullptr;
}

size_t PeImage::fileOffset(uint32_t rva, size_t count, const char* what) const {
    const Section* section = sectionOf(rva);
    if (!section)
        throw IlFormatError(std::string("bad assembly: ") + what + " RVA " + hex(rva) +
                            " is not in the file data of any section");
    uint32_t inSection = rva - section->virtualAddress;
    // sectionOf guarantees that inSection is below rawSize, so the subtraction cannot wrap.
    if (count > section->rawSize - inSection)
        throw IlFormatError(std::string("bad assembly: ") + what + " at RVA " + hex(rva) + " (" +
                            hex(count) + " bytes) runs past the end of section " + section->name);
    // With the section at RVA 0x2000 and its data at file offset 0x200, RVA 0x2050 becomes 0x250.
    return section->rawOffset + inSection;
}

std::span<const uint8_t> PeImage::slice(uint32_t rva, size_t count, const char* what) const {
    return image_.subspan(fileOffset(rva, count, what), count);
}

// Serves data whose length is not known up front. The count of 0 checks only the start, and since
// fileOffset throws for an unmapped RVA, section cannot be null here.
std::span<const uint8_t> PeImage::sliceToSectionEnd(uint32_t rva, const char* what) const {
    size_t offset = fileOffset(rva, 0, what);
    const Section* section = sectionOf(rva);
    return image_.subspan(offset, section->rawOffset + section->rawSize - offset);
}
