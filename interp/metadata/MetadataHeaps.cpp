/*
 * Splits the metadata root into its named streams and resolves heap indexes against them. The
 * constructor walks the stream headers, checks that each range fits and keeps subspans; string,
 * blob, guid and userString then check every index against the matching span. Nothing but the
 * version text is copied at construction, so the metadata buffer must outlive this object and any
 * span that blob returns.
 */
#include "interp/metadata/MetadataHeaps.h"

#include <algorithm>

#include "engine/codec/Utf8.h"
#include "interp/metadata/IlByteReader.h"
#include "interp/metadata/IlFormatError.h"

namespace {

[[noreturn]] void refuse(const std::string& defect) {
    throw IlFormatError("bad assembly: " + defect);
}

}  // namespace

MetadataHeaps::MetadataHeaps(std::span<const uint8_t> metadata) {
    IlByteReader root(metadata, "bad assembly: metadata root");
    if (root.u32() != 0x424A5342) root.fail("no BSJB signature");
    root.skip(8);  // versions, reserved
    uint32_t versionLength = root.u32();
    if (versionLength > 255) root.fail("version text length " + std::to_string(versionLength));
    auto version = root.bytes(versionLength);
    // The length covers zero padding too, so the text stops at the first zero, or fills the whole
    // field if there is none.
    version_.assign(version.begin(), std::find(version.begin(), version.end(), 0));
    root.skip(2);  // flags
    uint16_t streamCount = root.u16();
    bool haveTables = false;
    for (uint16_t i = 0; i < streamCount; ++i) {
        uint32_t offset = root.u32();
        uint32_t size = root.u32();
        std::string name;
        for (;;) {
            char c = static_cast<char>(root.u8());
            if (c == 0) break;
            // A name of 32 characters still passes if its terminator comes next; a 33rd character
            // fails.
            if (name.size() >= 32) root.fail("stream name too long");
            name += c;
        }
        // Names are padded so that the next header starts on a multiple of four from the metadata
        // start: position 35 moves to 36, and 36 stays.
        root.seek((root.position() + 3) & ~size_t{3});
        // Testing offset first makes the subtraction valid, and avoids offset + size, which could
        // wrap in 32 bits.
        if (offset > metadata.size() || size > metadata.size() - offset)
            root.fail("stream " + name + " (" + std::to_string(offset) + "+" +
                      std::to_string(size) + ") lies outside the metadata (" +
                      std::to_string(metadata.size()) + " bytes)");
        auto bytes = metadata.subspan(offset, size);
        if (name == "#Strings") {
            strings_ = bytes;
        } else if (name == "#US") {
            userStrings_ = bytes;
        } else if (name == "#Blob") {
            blobs_ = bytes;
        } else if (name == "#GUID") {
            guids_ = bytes;
        } else if (name == "#~") {
            tables_ = bytes;
            tablesOffset_ = offset;
            // Records presence separately, since a #~ stream of size zero would leave tables_
            // looking the same as a missing one.
            haveTables = true;
        } else if (name == "#-") {
            refuse("uncompressed metadata tables (#-) are not supported");
        }
    }
    if (!haveTables) refuse("no #~ metadata table stream");
}

std::string MetadataHeaps::string(uint32_t index, const char* what) const {
    // A missing heap can still serve index 0, the empty string; any other index into it is refused
    // below.
    if (index == 0 && strings_.empty()) return {};
    if (index >= strings_.size())
        refuse(std::string(what) + ": #Strings offset " + std::to_string(index) +
               " past the end of the heap (" + std::to_string(strings_.size()) + " bytes)");
    // The index may point inside a longer entry, in which case the result is that entry's tail.
    auto begin = strings_.begin() + index;
    auto end = std::find(begin, strings_.end(), 0);
    if (end == strings_.end())
        refuse(std::string(what) + ": #Strings entry at " + std::to_string(index) +
               " has no terminator");
    return std::string(begin, end);
}

std::span<const uint8_t> MetadataHeaps::blob(uint32_t index, const char* what) const {
    if (index == 0 && blobs_.empty()) return {};
    // A lambda, so that the error text is built only on failure.
    auto entry = [&] { return std::string(what) + ": #Blob entry " + std::to_string(index); };
    if (index >= blobs_.size())
        refuse(entry() + " past the end of the heap (" + std::to_string(blobs_.size()) + " bytes)");
    // The compressed length prefix, read without a cursor: this runs for every signature.
    uint8_t first = blobs_[index];
    // The leading bits give the prefix size: 0 means one byte, 10 two, 110 four. 111 is no valid
    // prefix and maps to 0, refused below.
    size_t width = (first & 0x80) == 0      ? 1
                   : (first & 0xC0) == 0x80 ? 2
                   : (first & 0xE0) == 0xC0 ? 4
                                            : 0;
    if (width == 0 || width > blobs_.size() - index) refuse(entry() + " has a bad length");
    // Masks off the marker bits, then appends the other bytes high to low. The bytes 0x81 0x02
    // give 1, then 0x102, a length of 258.
    uint32_t length = width == 1 ? first : first & (width == 2 ? 0x3F : 0x1F);
    for (size_t i = 1; i < width; ++i) length = (length << 8) | blobs_[index + i];
    // The width check above ensures that index + width fits in the heap, so this subtraction
    // cannot wrap.
    if (length > blobs_.size() - index - width)
        refuse(entry() + " of " + std::to_string(length) + " bytes runs past the end of the heap");
    return blobs_.subspan(index + width, length);
}

MetadataHeaps::Guid MetadataHeaps::guid(uint32_t index, const char* what) const {
    Guid result{};
    if (index == 0) return result;
    // Indexes count 16-byte entries from 1, so index 2 covers bytes 16 to 31. The product is
    // 64-bit because 0x10000000 * 16 would wrap to 0 in 32 bits and pass.
    if (static_cast<uint64_t>(index) * 16 > guids_.size())
        refuse(std::string(what) + ": #GUID index " + std::to_string(index) +
               " past the end of the heap");
    std::copy_n(guids_.begin() + (index - 1) * 16, 16, result.begin());
    return result;
}

std::string MetadataHeaps::userString(uint32_t index) const {
    std::string label = "bad assembly: #US entry " + std::to_string(index);
    if (index >= userStrings_.size())
        throw IlFormatError(label + " past the end of the heap (" +
                            std::to_string(userStrings_.size()) + " bytes)");
    IlByteReader reader(userStrings_, label, index);
    uint32_t length = reader.compressed();
    // UTF-16 code units followed by one flag byte.
    IlByteReader text(reader.bytes(length), label);
    // Integer division leaves out the trailing flag byte: length 5 means two units. Length 0 gives
    // an empty string.
    std::u16string units(length / 2, u'\0');
    for (char16_t& unit : units) unit = static_cast<char16_t>(text.u16());
    return engine::Utf8::fromUtf16(units);
}
