#include "engine/audio/OggVorbisDecoder.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace engine {
namespace {

// The bytes as a seekable file for libvorbisfile.
struct MemoryFile {
    ByteView bytes;
    std::size_t at = 0;
};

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
    if (target < 0 || target > static_cast<ogg_int64_t>(file->bytes.size())) return -1;
    file->at = static_cast<std::size_t>(target);
    return 0;
}

long tellMemory(void* source) {
    return static_cast<long>(static_cast<MemoryFile*>(source)->at);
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

bool OggVorbisDecoder::matches(ByteView bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
}

std::optional<OggVorbisDecoder::Format> OggVorbisDecoder::readFormat(ByteView bytes,
                                                                     std::string* error) {
    MemoryFile file{bytes};
    OggVorbis_File vorbis;
    const ov_callbacks callbacks{readMemory, seekMemory, nullptr, tellMemory};
    // On failure libvorbisfile has cleared the structure itself.
    if (int code = ov_open_callbacks(&file, &vorbis, nullptr, 0, callbacks)) {
        if (error) *error = reasonOf(code);
        return std::nullopt;
    }
    const vorbis_info* info = ov_info(&vorbis, -1);
    Format format;
    if (info) format = {info->channels, static_cast<int>(info->rate), ov_pcm_total(&vorbis, -1)};
    ov_clear(&vorbis);
    if (format.channels <= 0 || format.frequency <= 0 || format.frames < 0) {
        if (error) *error = "no Vorbis format";
        return std::nullopt;
    }
    return format;
}

}  // namespace engine
