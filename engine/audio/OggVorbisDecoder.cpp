/*
 * Checks Ogg Vorbis bytes held in memory and reads their channel count, sample rate and length.
 * readFormat() first has wellFormedPages() walk the whole input page by page, and then opens it in
 * libvorbisfile, which reads through the MemoryFile callbacks. The cursor and the library's
 * structure live on the stack of that one call, so no state stays behind.
 */
#include "engine/audio/OggVorbisDecoder.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace engine {
namespace {

// The bytes as a seekable file for libvorbisfile.
struct MemoryFile {
    ByteView bytes;
    std::size_t at = 0;
};

// Follows fread: copies whole items and returns their number, 0 at the end. With 10 bytes left and
// items of 4, it copies 8 bytes and returns 2. The subtraction cannot wrap because `at` stays
// within the bytes.
std::size_t readMemory(void* out, std::size_t size, std::size_t count, void* source) {
    auto* file = static_cast<MemoryFile*>(source);
    if (size == 0) return 0;
    std::size_t items = std::min(count, (file->bytes.size() - file->at) / size);
    std::memcpy(out, file->bytes.data() + file->at, items * size);
    file->at += items * size;
    return items;
}

int seekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(source);
    ogg_int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? static_cast<ogg_int64_t>(file->at)
                                            : static_cast<ogg_int64_t>(file->bytes.size());
    ogg_int64_t target = base + offset;
    // The end itself is a valid target: the library seeks there to learn the size. A refused seek
    // leaves the position as it was.
    if (target < 0 || target > static_cast<ogg_int64_t>(file->bytes.size())) return -1;
    file->at = static_cast<std::size_t>(target);
    return 0;
}

long tellMemory(void* source) {
    return static_cast<long>(static_cast<MemoryFile*>(source)->at);
}

std::uint32_t pageCrc(ByteView page) {
    // Built once, on the first call: entry i is what byte i leaves after its eight bits are
    // shifted through the polynomial, highest bit first. Ogg starts from zero and does not reflect
    // bits, so the common zlib CRC-32 would not match.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit) r = r & 0x80000000u ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < page.size(); ++i) {
        // The checksum field itself counts as zeros.
        const std::uint8_t byte = i >= 22 && i < 26 ? 0 : page[i];
        crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xff];
    }
    return crc;
}

std::uint32_t load32(const std::uint8_t* at) {
    // Little-endian. The top byte is widened first, as shifting 128 or more by 24 would not fit a
    // signed int.
    return at[0] | at[1] << 8 | at[2] << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// The library resynchronises over damaged pages and mixes chained streams on its seekable
// path, where some damaged files make it lose memory. A sound of ours is one logical stream of
// whole pages with good checksums: anything else is refused before the library sees it.
bool wellFormedPages(ByteView bytes) {
    constexpr std::size_t kHeader = 27;
    std::size_t at = 0;
    std::optional<std::uint32_t> serial;
    while (at < bytes.size()) {
        if (bytes.size() - at < kHeader || std::memcmp(bytes.data() + at, "OggS", 4) != 0 ||
            bytes[at + 4] != 0)
            return false;
        const std::size_t segments = bytes[at + 26];
        // The segment table must lie within the input before its sizes are added up.
        if (bytes.size() - at < kHeader + segments) return false;
        std::size_t body = 0;
        // The body is as long as its segments together: sizes 255 and 10 give 265 bytes, so the
        // page takes 27 + 2 + 265 = 294.
        for (std::size_t i = 0; i < segments; ++i) body += bytes[at + kHeader + i];
        const std::size_t length = kHeader + segments + body;
        if (bytes.size() - at < length) return false;
        const ByteView page = bytes.subspan(at, length);
        const bool first = at == 0;
        const bool begins = (page[5] & 0x02) != 0;
        // The begin flag has to be on the first page and on no later one, which rules out chained
        // and interleaved streams, and the serial number may not change between pages.
        if (begins != first || (serial && *serial != load32(page.data() + 14))) return false;
        serial = load32(page.data() + 14);
        if (pageCrc(page) != load32(page.data() + 22)) return false;
        at += length;
    }
    // Empty input has no page and is refused.
    return at > 0;
}

const char* reasonOf(int code) {
    switch (code) {
        case OV_ENOTVORBIS:
            return "no Vorbis stream";
        case OV_EVERSION:
            return "unknown Vorbis version";
        case OV_EBADHEADER:
            return "damaged Vorbis header";
        default:
            return "damaged Ogg Vorbis";
    }
}

}  // namespace

// Looks at the page marker alone; whether the stream holds Vorbis is found out in readFormat().
bool OggVorbisDecoder::matches(ByteView bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
}

std::optional<OggVorbisDecoder::Format> OggVorbisDecoder::readFormat(ByteView bytes,
                                                                     std::string* error) {
    if (!wellFormedPages(bytes)) {
        if (error) *error = "damaged Ogg pages";
        return std::nullopt;
    }
    MemoryFile file{bytes};
    OggVorbis_File vorbis;
    // No close callback, since the caller owns the bytes.
    const ov_callbacks callbacks{readMemory, seekMemory, nullptr, tellMemory};
    // On failure libvorbisfile has cleared the structure itself.
    if (int code = ov_open_callbacks(&file, &vorbis, nullptr, 0, callbacks)) {
        if (error) *error = reasonOf(code);
        return std::nullopt;
    }
    const vorbis_info* info = ov_info(&vorbis, -1);
    Format format;
    // The total is negative when the library cannot tell the length; the check below turns that
    // into an error.
    if (info) format = {info->channels, static_cast<int>(info->rate), ov_pcm_total(&vorbis, -1)};
    // Comes after the copy into `format`, because `info` points into what this frees.
    ov_clear(&vorbis);
    if (format.channels <= 0 || format.frequency <= 0 || format.frames < 0) {
        if (error) *error = "no Vorbis format";
        return std::nullopt;
    }
    return format;
}

}  // namespace engine
