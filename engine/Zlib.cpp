/*
 * Inflates and deflates whole zlib streams in memory. Inflating feeds the input in steps, collects
 * output in growing chunks and joins them at the end, while a process-wide cap bounds the total.
 * Failures come back as an empty optional, with the reason in the error string if the caller gave
 * one.
 */
#include "engine/Zlib.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace engine {
namespace {

// Atomic because one thread may set the cap while others inflate; each inflate reads it once, so a
// change applies from the next call.
std::atomic<std::size_t> maxInflated{Zlib::kDefaultMaxInflatedSize};

// zlib counts in uInt; large buffers go through in pieces.
constexpr std::size_t kMaxStep = std::numeric_limits<uInt>::max();
constexpr std::size_t kFirstChunk = std::size_t{256} << 10;
constexpr std::size_t kLargestChunk = std::size_t{16} << 20;

std::optional<Bytes> failWith(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return std::nullopt;
}

}  // namespace

std::size_t Zlib::maxInflatedSize() {
    return maxInflated.load();
}

void Zlib::setMaxInflatedSize(std::size_t bytes) {
    maxInflated.store(bytes);
}

std::optional<Bytes> Zlib::inflate(ByteView stream, std::string* error) {
    const std::size_t cap = maxInflatedSize();
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return failWith(error, "zlib: cannot start inflating");

    // Output goes into chunks that are never moved or zero-filled, and is joined once at the end:
    // the size is unknown until the stream ends.
    std::vector<std::pair<std::unique_ptr<std::uint8_t[]>, std::size_t>> chunks;
    std::size_t chunkSize = kFirstChunk;
    std::size_t total = 0;
    std::size_t consumed = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        // A full chunk means zlib may have more to write, so another is added. used is compared
        // with the current chunkSize, which is why chunkSize changes only together with a new
        // chunk.
        if (chunks.empty() || chunks.back().second == chunkSize) {
            if (total >= cap) {
                inflateEnd(&z);
                return failWith(error,
                                "zlib: inflated data exceeds " + std::to_string(cap) + " bytes");
            }
            if (!chunks.empty()) chunkSize = std::min(chunkSize * 2, kLargestChunk);
            // Trims the last chunk so output cannot pass the cap: with a cap of 300 KiB, the
            // chunks are 256 KiB and then 44 KiB.
            chunkSize = std::min(chunkSize, cap - total);
            chunks.emplace_back(std::unique_ptr<std::uint8_t[]>(new std::uint8_t[chunkSize]), 0);
        }
        auto& [chunk, used] = chunks.back();
        z.next_in = const_cast<Bytef*>(stream.data() + consumed);
        // With a 32-bit uInt a 5 GiB stream is offered as 4294967295 bytes at first and the rest
        // in later rounds.
        z.avail_in = static_cast<uInt>(std::min(stream.size() - consumed, kMaxStep));
        z.next_out = chunk.get() + used;
        z.avail_out = static_cast<uInt>(chunkSize - used);
        const uInt inBefore = z.avail_in;
        const uInt outBefore = z.avail_out;
        status = ::inflate(&z, Z_NO_FLUSH);
        consumed += inBefore - z.avail_in;
        used += outBefore - z.avail_out;
        total += outBefore - z.avail_out;
        if (status == Z_NEED_DICT || status == Z_DATA_ERROR || status == Z_MEM_ERROR) {
            std::string reason = z.msg ? z.msg : "damaged stream";
            inflateEnd(&z);
            return failWith(error, "zlib: " + reason);
        }
        // No progress with all input consumed and room left in the chunk means the stream stopped
        // early. If the chunk is full instead, the loop goes on with a new one.
        if (status == Z_BUF_ERROR && consumed == stream.size() && used < chunkSize) {
            inflateEnd(&z);
            return failWith(error, "zlib: truncated stream");
        }
    }
    inflateEnd(&z);
    Bytes out;
    out.reserve(total);
    for (const auto& [chunk, used] : chunks) out.insert(out.end(), chunk.get(), chunk.get() + used);
    return out;
}

Bytes Zlib::deflate(ByteView data, int level) {
    // compressBound gives the worst-case size, so a single call has room enough; compress2 then
    // sets size to the bytes written and the buffer is cut to it.
    uLong bound = compressBound(static_cast<uLong>(data.size()));
    Bytes out(bound);
    uLongf size = bound;
    compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level);
    out.resize(size);
    return out;
}

}  // namespace engine
