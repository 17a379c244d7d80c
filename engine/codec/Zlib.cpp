/*
 * Packs and unpacks zlib and gzip data held in memory. inflate and gunzip pass different window
 * bits to inflateWith, which feeds the stream to zlib in a loop and grows the output up to the
 * cap; deflate and gzip size their output from zlib's own bound and compress in one call. The cap
 * is one atomic value for the whole process, read once as an inflate starts, so a later change
 * leaves running calls alone.
 */
#include "engine/codec/Zlib.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <limits>

namespace engine {
namespace {

std::atomic<std::size_t> maxInflated{Zlib::kDefaultMaxInflatedSize};

// zlib counts in uInt; large buffers go through in pieces.
constexpr std::size_t kMaxStep = std::numeric_limits<uInt>::max();
constexpr std::size_t kStep = std::size_t{1} << 20;
constexpr std::size_t kExpectedRatio = 16;
// Kept under the allocator's largest mmap threshold, so that repeated inflates reuse memory
// that is already mapped instead of faulting fresh pages in every time.
constexpr std::size_t kLargestReservation = std::size_t{24} << 20;

// Returns nullopt so that callers can report and leave in one statement; error may be null.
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

std::optional<Bytes> Zlib::inflate(ByteView stream, std::string* error, CutShort cutShort) {
    return inflateWith(MAX_WBITS, stream, error, cutShort);
}

std::optional<Bytes> Zlib::gunzip(ByteView stream, std::string* error) {
    // 16 more window bits select the gzip wrapper.
    return inflateWith(16 + MAX_WBITS, stream, error, CutShort::Fails);
}

std::optional<Bytes> Zlib::gzip(ByteView data, std::string* error) {
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        return failWith(error, "zlib: cannot start the gzip stream");
    Bytes out(deflateBound(&z, static_cast<uLong>(data.size())) + 32);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // The output was sized for the whole result, so one Z_FINISH call is expected to reach
    // Z_STREAM_END; another status is reported as a failure.
    const int status = ::deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (status != Z_STREAM_END) return failWith(error, "zlib: cannot write the gzip stream");
    return out;
}

std::optional<Bytes> Zlib::inflateWith(int windowBits, ByteView stream, std::string* error,
                                       CutShort cutShort) {
    const std::size_t cap = maxInflatedSize();
    z_stream z{};
    if (inflateInit2(&z, windowBits) != Z_OK)
        return failWith(error, "zlib: cannot start inflating");

    // The size is unknown until the stream ends. A generous reservation costs address space
    // only, so the usual stream grows in place, step by step, and is never copied.
    Bytes out;
    // A 100 KiB stream reserves 1600 KiB; a tiny one gets 1 MiB and a large one stops at 24 MiB,
    // unless the cap is lower.
    out.reserve(
        std::min({cap, kLargestReservation, std::max(kStep, stream.size() * kExpectedRatio)}));
    std::size_t produced = 0;
    std::size_t consumed = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        if (produced == out.size()) {
            // The output is full at the cap and the stream has not ended. A cap of 0 thus refuses
            // even an empty stream.
            if (out.size() >= cap) {
                inflateEnd(&z);
                return failWith(error,
                                "zlib: inflated data exceeds " + std::to_string(cap) + " bytes");
            }
            // Inside the reservation the size grows by up to 1 MiB a turn without moving; beyond
            // it the size doubles, which keeps the number of copies small.
            std::size_t next = out.size() < out.capacity()
                                   ? std::min(out.capacity(), out.size() + kStep)
                                   : out.size() * 2;
            out.resize(std::min(cap, next));
        }
        // The pointers are set anew each turn because resize may have moved the output, and the
        // offsets can exceed what uInt holds.
        z.next_in = const_cast<Bytef*>(stream.data() + consumed);
        z.avail_in = static_cast<uInt>(std::min(stream.size() - consumed, kMaxStep));
        z.next_out = out.data() + produced;
        z.avail_out = static_cast<uInt>(std::min(out.size() - produced, kMaxStep));
        const uInt inBefore = z.avail_in;
        const uInt outBefore = z.avail_out;
        status = ::inflate(&z, Z_NO_FLUSH);
        consumed += inBefore - z.avail_in;
        produced += outBefore - z.avail_out;
        if (status == Z_NEED_DICT || status == Z_DATA_ERROR || status == Z_MEM_ERROR) {
            std::string reason = z.msg ? z.msg : "damaged stream";
            inflateEnd(&z);
            return failWith(error, "zlib: " + reason);
        }
        // Z_BUF_ERROR only says that no progress was possible. With all input used and output room
        // left, the stream was cut; with the output full, the next turn grows it.
        if (status == Z_BUF_ERROR && consumed == stream.size() && produced < out.size()) {
            inflateEnd(&z);
            // Called just to fill error; cutShort decides the result.
            failWith(error, "zlib: truncated stream");
            if (cutShort == CutShort::Fails) return std::nullopt;
            out.resize(produced);
            return out;
        }
    }
    inflateEnd(&z);
    out.resize(produced);
    return out;
}

std::optional<Bytes> Zlib::deflate(ByteView data, int level, std::string* error) {
    uLong bound = compressBound(static_cast<uLong>(data.size()));
    Bytes out(bound);
    // compress2 takes the available room in size and writes back the bytes used.
    uLongf size = bound;
    int status = compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level);
    if (status != Z_OK) {
        return failWith(error, "zlib: cannot deflate (level " + std::to_string(level) +
                                   ", status " + std::to_string(status) + ")");
    }
    out.resize(size);
    return out;
}

}  // namespace engine
