/*
 * Pins the client's packet scrambling to fixed byte strings and to its inverse, so a change that
 * would break the agreement with the gateway shows up here. It covers the payload scrambling, the
 * check value, the index word, the gateway's payloads and the steps between packet indices. Most
 * tests build the encryptor from testKeys, and the expected values hold only for those constants.
 * Fixed random seeds keep the generated payloads the same from run to run.
 */
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "NetTestSupport.h"
#include "net/PacketEncryptor.h"

using nettest::Bytes;
using nettest::hex;
using nettest::hexOf;

namespace {

ProtocolSettings testKeys() {
    ProtocolSettings keys;
    keys.chainSeed = 0x11223344;
    keys.indexMask = 0xA5A5F00F;
    keys.tailByte = 0x3C;
    keys.gateByte = 0xC3;
    keys.checkSeedHigh = 0x12;
    keys.checkSeedLow = 0x34;
    return keys;
}

// The check value computed the plain way, byte by byte.
std::uint16_t referenceCheck(const Bytes& payload, std::uint16_t key) {
    std::uint8_t hi = 0x12, lo = 0x34;
    for (std::uint8_t x : payload) {
        lo ^= x;
        hi ^= lo;
    }
    // The cast drops the upper bits that the complement sets on the promoted int. For an empty
    // payload 0x1234 becomes 0xEDCB before the key goes in.
    return static_cast<std::uint16_t>(~((hi << 8) | lo)) ^ key;
}

Bytes randomBytes(std::size_t count, unsigned seed) {
    std::mt19937 gen(seed);
    Bytes bytes(count);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(gen());
    return bytes;
}

}  // namespace

// Words are scrambled only while more bytes follow, so the tail holds one to four bytes: size 4 is
// all tail, size 8 is one word and four tail bytes. The first word is XORed with chainSeed and the
// size, each later one with the scrambled word before it and the key. A tail byte is XORed with
// tailByte and the key's low byte: 01 ^ 3c ^ 07 = 3a.
TEST(PacketEncryptorTest, ScramblesWordsThenTailBytes) {
    const PacketEncryptor encryptor(testKeys());
    const Bytes plain = hex("01 02 03 04 05 06 07 08 09");
    struct Case {
        std::size_t size;
        const char* scrambled;
    };
    const Case cases[] = {
        {0, ""},
        {1, "3a"},
        {4, "3a 39 38 3f"},
        {5, "40 31 21 15 3e"},
        {8, "4d 31 21 15 3e 3d 3c 33"},
        {9, "4c 31 21 15 4e 37 26 1d 32"},
    };
    for (const Case& c : cases) {
        Bytes payload(plain.begin(), plain.begin() + c.size);
        encryptor.EncryptClientPacket(payload, 7);
        EXPECT_EQ(hexOf(payload), c.scrambled) << c.size;
    }
    Bytes thirteen = hex("10 20 30 40 50 60 70 80 90 a0 b0 c0 d0");
    encryptor.EncryptClientPacket(thirteen, 0x01020304);
    EXPECT_EQ(hexOf(thirteen), "59 13 12 51 0d 70 60 d0 99 d3 d2 11 e8");
}

TEST(PacketEncryptorTest, TheChainCarriesAChangeIntoEveryWordButNotTheTail) {
    const PacketEncryptor encryptor(testKeys());
    Bytes a = randomBytes(23, 1);
    Bytes b = a;
    b[0] ^= 0x80;
    encryptor.EncryptClientPacket(a, 99);
    encryptor.EncryptClientPacket(b, 99);
    // 23 bytes make five words and a tail of three. Flipping one bit in the first word changes all
    // five through the chain, while the tail from byte 20 depends only on its own bytes and the
    // key.
    for (int word = 0; word < 5; ++word)
        EXPECT_NE(PacketEncryptor::ToUInt32(a, 4 * word), PacketEncryptor::ToUInt32(b, 4 * word))
            << word;
    EXPECT_TRUE(std::equal(a.begin() + 20, a.end(), b.begin() + 20));
}

TEST(PacketEncryptorTest, GatewayInverseRestoresEveryPayloadLength) {
    const PacketEncryptor encryptor(testKeys());
    const Bytes source = randomBytes(65535, 2);
    Bytes work;
    // Covers each length a 16-bit size can hold, including the empty payload, with a key that
    // varies with the length. FAIL leaves the test at the first mismatch instead of reporting
    // thousands.
    for (std::size_t size = 0; size <= source.size(); ++size) {
        const auto key = static_cast<std::uint32_t>(size * 2654435761u);
        work.assign(source.begin(), source.begin() + size);
        encryptor.EncryptClientPacket(work, key);
        if (encryptor.DecryptClientPacket(work, key) !=
            Bytes(source.begin(), source.begin() + size)) {
            FAIL() << "payload of " << size << " bytes";
        }
    }
}

TEST(PacketEncryptorTest, CheckValueMatchesTheByteByByteDefinition) {
    const PacketEncryptor encryptor(testKeys());
    EXPECT_EQ(encryptor.CalcPacketDataVerify({}, 0), 0xEDCB);
    EXPECT_EQ(encryptor.CalcPacketDataVerify({}, 0xBEEF), 0x5324);
    // Worked through: the low byte is 34 ^ ff = cb, the high byte 12 ^ cb = d9, and the complement
    // of d9cb is 2634.
    EXPECT_EQ(encryptor.CalcPacketDataVerify(hex("ff"), 0), 0x2634);
    EXPECT_EQ(encryptor.CalcPacketDataVerify(hex("01 02 03 04 05 06 07 08 09"), 0x1234), 0xC2FE);
    for (std::size_t size = 0; size < 300; ++size) {
        const Bytes payload = randomBytes(size, static_cast<unsigned>(size));
        ASSERT_EQ(encryptor.CalcPacketDataVerify(payload, 0x5A5A), referenceCheck(payload, 0x5A5A))
            << size;
    }
}

TEST(PacketEncryptorTest, IndexWordAndItsInverse) {
    const PacketEncryptor encryptor(testKeys());
    // The index is XORed with indexMask and with the size above the key, 0x0009BEEF, giving
    // 0xA5AC4EE5. The low byte e5 is then XORed into the three bytes above it, giving 0x4049ABE5.
    EXPECT_EQ(encryptor.EncrpytPacketIndex(5, 0xBEEF, 9), 0x4049ABE5u);
    EXPECT_EQ(encryptor.EncrpytPacketIndex(0xDEADBEEF, 0x1234, 300), 0xAEF088D4u);
    // Only the low 16 bits of the size travel.
    EXPECT_EQ(encryptor.EncrpytPacketIndex(5, 0xBEEF, 9 + 65536), 0x4049ABE5u);

    std::mt19937 gen(3);
    for (int i = 0; i < 1000; ++i) {
        const std::uint32_t index = gen();
        const auto key = static_cast<std::uint16_t>(gen());
        const auto size = static_cast<std::uint16_t>(gen());
        ASSERT_EQ(
            encryptor.DecrpytPacketIndex(encryptor.EncrpytPacketIndex(index, key, size), key, size),
            index);
    }
}

TEST(PacketEncryptorTest, GatePayloadUnscrambling) {
    const PacketEncryptor encryptor(testKeys());
    const std::uint32_t key = encryptor.DecrpytGateKey(0x5A, 3);
    EXPECT_EQ(key, 0xFFFCAA56u);
    Bytes payload = hex("01 02 03");
    encryptor.DecryptGatePacket(payload, key);
    // Each byte is XORed with 95, which is the key's low byte 56 ^ gateByte c3, so 01 becomes 94.
    // Doing it twice restores the input.
    EXPECT_EQ(hexOf(payload), "94 97 96");
    // The gateway scrambles with the same operation.
    encryptor.DecryptGatePacket(payload, key);
    EXPECT_EQ(hexOf(payload), "01 02 03");
}

TEST(PacketEncryptorTest, PacketIndicesStepByOneToThree) {
    PacketEncryptor encryptor(testKeys());
    int steps[4] = {};
    std::uint32_t last = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::uint32_t next = encryptor.GetPacketIndex();
        const std::uint32_t step = next - last;
        ASSERT_GE(step, 1u);
        ASSERT_LE(step, 3u);
        ++steps[step];
        last = next;
    }
    // Step 1 takes half the draws, 2 and 3 a quarter each.
    EXPECT_NEAR(steps[1], 10000, 600);
    EXPECT_NEAR(steps[2], 5000, 500);
    EXPECT_NEAR(steps[3], 5000, 500);
}

TEST(PacketEncryptorTest, DefaultConstantsComeFromTheSettingsEntry) {
    Bytes viaEntry = hex("01 02 03 04 05 06");
    Bytes viaKeys = viaEntry;
    ProtocolSettings::set(testKeys());
    const PacketEncryptor fromEntry;
    // The entry is reset before the first use of fromEntry, so the comparison also shows that an
    // encryptor keeps the constants it was built with.
    ProtocolSettings::reset();
    fromEntry.EncryptClientPacket(viaEntry, 42);
    PacketEncryptor(testKeys()).EncryptClientPacket(viaKeys, 42);
    EXPECT_EQ(viaEntry, viaKeys);
    EXPECT_EQ(fromEntry.CalcPacketDataVerify({}, 0), 0xEDCB);

    Bytes withDefaults = hex("01 02 03 04 05 06");
    PacketEncryptor().EncryptClientPacket(withDefaults, 42);
    EXPECT_NE(withDefaults, viaKeys);
}

TEST(PacketEncryptorTest, WordHelpersStayInsideTheBuffer) {
    Bytes buffer(6);
    PacketEncryptor::GetBytes(buffer, 0x04030201, 2);
    EXPECT_EQ(hexOf(buffer), "00 00 01 02 03 04");
    EXPECT_EQ(PacketEncryptor::ToUInt32(buffer, 2), 0x04030201u);
    // Four bytes from offset 3 would need byte 6 of a six-byte buffer; offset 2 is the last that
    // fits. A negative offset must throw as well.
    EXPECT_THROW(PacketEncryptor::ToUInt32(buffer, 3), std::out_of_range);
    EXPECT_THROW(PacketEncryptor::GetBytes(buffer, 1, -1), std::out_of_range);
}
