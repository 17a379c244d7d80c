#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "net/ProtocolSettings.h"

// Per-packet transformations of the gateway protocol: packet indices, the check value,
// scrambling of client payloads and of the index word, unscrambling of gateway payloads, and
// the gateway-side inverses of the client direction. Everything works in place and allocates
// nothing, except DecryptClientPacket which returns a new array.
class PacketEncryptor {
  public:
    // Constants from the protocol settings entry in force.
    PacketEncryptor();
    explicit PacketEncryptor(const ProtocolSettings& settings);

    // The next packet index: the last one plus 1, 2 or 3.
    std::uint32_t GetPacketIndex();
    // Check value of a plain payload.
    std::uint16_t CalcPacketDataVerify(std::span<const std::uint8_t> buffer,
                                       std::uint16_t key) const;
    // key is this packet's index.
    void EncryptClientPacket(std::span<std::uint8_t> buffer, std::uint32_t key) const;
    std::uint32_t EncrpytPacketIndex(std::uint32_t packIndex, std::uint16_t key, int size) const;
    std::uint32_t DecrpytGateKey(std::uint8_t randomKey, std::uint16_t len) const;
    void DecryptGatePacket(std::span<std::uint8_t> buffer, std::uint32_t key) const;

    std::vector<std::uint8_t> DecryptClientPacket(std::span<const std::uint8_t> buffer,
                                                  std::uint32_t key) const;
    std::uint32_t DecrpytPacketIndex(std::uint32_t uPackIndex, std::uint16_t uKey,
                                     std::uint16_t uLen) const;

    // 32-bit little-endian word at a byte position; std::out_of_range past the end.
    static void GetBytes(std::span<std::uint8_t> buffer, std::uint32_t v, int startIndex);
    static std::uint32_t ToUInt32(std::span<const std::uint8_t> buffer, int startIndex);

  private:
    void XorTail(std::span<std::uint8_t> tail, std::uint32_t key) const;

    ProtocolSettings m_keys;
    std::uint32_t packetIndex = 0;
    std::mt19937 random;
};
