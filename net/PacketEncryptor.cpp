#include "net/PacketEncryptor.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "net/LittleEndian.h"

namespace {

// A scrambled payload is words of 4 bytes followed by 1 to 4 tail bytes that are never part
// of a word; payloads of 4 bytes or fewer are all tail.
std::size_t wordCount(std::size_t size) {
    return size > 0 ? (size - 1) / 4 : 0;
}

// Copies b0 into the other three bytes' XOR; applying it twice gives the word back.
std::uint32_t spreadLowByte(std::uint32_t v) {
    return v ^ ((v & 0xFF) * 0x01010100u);
}

void checkWord(std::size_t size, int startIndex) {
    if (startIndex < 0 || static_cast<std::size_t>(startIndex) + 4 > size)
        throw std::out_of_range("PacketEncryptor: word past the end of the buffer");
}

}  // namespace

PacketEncryptor::PacketEncryptor() : PacketEncryptor(ProtocolSettings::current()) {}

PacketEncryptor::PacketEncryptor(const ProtocolSettings& settings)
    : m_keys(settings),
      random(
          static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())) {
}

std::uint32_t PacketEncryptor::GetPacketIndex() {
    const std::uint32_t r = random() >> 1;
    packetIndex += std::max<std::uint32_t>(1, r & 3);
    return packetIndex;
}

std::uint16_t PacketEncryptor::CalcPacketDataVerify(std::span<const std::uint8_t> buffer,
                                                    std::uint16_t key) const {
    // Byte by byte the check is lo ^= x; hi ^= lo. Unrolled, lo ends as the seed XOR every
    // byte, and hi as its seed XOR every running lo, which leaves the bytes whose distance
    // from the end is odd: XOR by parity of position, eight bytes at a time.
    const std::size_t size = buffer.size();
    std::uint64_t wide = 0;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) wide ^= littleendian::load<std::uint64_t>(buffer.data() + i);
    wide ^= wide >> 32;
    wide ^= wide >> 16;
    std::uint8_t even = static_cast<std::uint8_t>(wide);
    std::uint8_t odd = static_cast<std::uint8_t>(wide >> 8);
    for (; i < size; ++i) (i % 2 == 0 ? even : odd) ^= buffer[i];

    const std::uint8_t lo = m_keys.checkSeedLow ^ even ^ odd;
    const std::uint8_t hi =
        m_keys.checkSeedHigh ^ (size % 2 == 1 ? m_keys.checkSeedLow ^ even : odd);
    const auto check = static_cast<std::uint16_t>(~((hi << 8) | lo));
    return check ^ key;
}

void PacketEncryptor::EncryptClientPacket(std::span<std::uint8_t> buffer, std::uint32_t key) const {
    const std::size_t words = wordCount(buffer.size());
    std::uint32_t chain = static_cast<std::uint32_t>(buffer.size()) ^ key ^ m_keys.chainSeed;
    std::uint8_t* at = buffer.data();
    // Two words per step: the second's key cancels the first's, so the chain waits on one
    // XOR per 8 bytes.
    std::size_t w = 0;
    for (; w + 2 <= words; w += 2, at += 8) {
        const auto pair = littleendian::load<std::uint64_t>(at);
        const auto w0 = static_cast<std::uint32_t>(pair);
        const auto w1 = static_cast<std::uint32_t>(pair >> 32);
        const std::uint32_t c0 = chain ^ key ^ w0;
        chain ^= w0 ^ w1;
        littleendian::store(at, (static_cast<std::uint64_t>(chain) << 32) | c0);
    }
    if (w < words) {
        chain ^= key ^ littleendian::load<std::uint32_t>(at);
        littleendian::store(at, chain);
    }
    XorTail(buffer.subspan(words * 4), key);
}

std::vector<std::uint8_t> PacketEncryptor::DecryptClientPacket(std::span<const std::uint8_t> buffer,
                                                               std::uint32_t key) const {
    std::vector<std::uint8_t> plain(buffer.begin(), buffer.end());
    const std::size_t words = wordCount(plain.size());
    std::uint32_t prev = static_cast<std::uint32_t>(plain.size()) ^ key ^ m_keys.chainSeed;
    std::uint8_t* at = plain.data();
    for (std::size_t w = 0; w < words; ++w, at += 4) {
        const std::uint32_t scrambled = littleendian::load<std::uint32_t>(at);
        littleendian::store(at, scrambled ^ key ^ prev);
        prev = scrambled;
    }
    XorTail(std::span(plain).subspan(words * 4), key);
    return plain;
}

void PacketEncryptor::XorTail(std::span<std::uint8_t> tail, std::uint32_t key) const {
    const std::uint8_t mix = static_cast<std::uint8_t>(key) ^ m_keys.tailByte;
    for (std::uint8_t& b : tail) b ^= mix;
}

std::uint32_t PacketEncryptor::EncrpytPacketIndex(std::uint32_t packIndex, std::uint16_t key,
                                                  int size) const {
    const std::uint32_t sizeAndKey = (static_cast<std::uint32_t>(size) << 16) | key;
    return spreadLowByte(packIndex ^ sizeAndKey ^ m_keys.indexMask);
}

std::uint32_t PacketEncryptor::DecrpytPacketIndex(std::uint32_t uPackIndex, std::uint16_t uKey,
                                                  std::uint16_t uLen) const {
    const std::uint32_t sizeAndKey = (static_cast<std::uint32_t>(uLen) << 16) | uKey;
    return spreadLowByte(uPackIndex) ^ sizeAndKey ^ m_keys.indexMask;
}

std::uint32_t PacketEncryptor::DecrpytGateKey(std::uint8_t randomKey, std::uint16_t len) const {
    const std::uint32_t lenTwice = (static_cast<std::uint32_t>(len) << 16) | len;
    return (randomKey * 0x01010101u) ^ lenTwice ^ m_keys.indexMask;
}

void PacketEncryptor::DecryptGatePacket(std::span<std::uint8_t> buffer, std::uint32_t key) const {
    const std::uint8_t mix = static_cast<std::uint8_t>(key) ^ m_keys.gateByte;
    for (std::uint8_t& b : buffer) b ^= mix;
}

void PacketEncryptor::GetBytes(std::span<std::uint8_t> buffer, std::uint32_t v, int startIndex) {
    checkWord(buffer.size(), startIndex);
    littleendian::store(buffer.data() + startIndex, v);
}

std::uint32_t PacketEncryptor::ToUInt32(std::span<const std::uint8_t> buffer, int startIndex) {
    checkWord(buffer.size(), startIndex);
    return littleendian::load<std::uint32_t>(buffer.data() + startIndex);
}
