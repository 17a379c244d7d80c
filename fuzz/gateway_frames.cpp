#include "fuzz/FuzzInput.h"
#include "net/GameConnection.h"
#include "net/NetworkManager.h"
#include "net/PacketEncryptor.h"

// One socket receive through the frame parser and the main thread's drain, then the scrambler's
// inverses over the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::refusedCleanly([&] {
        GameConnection connection;
        connection.dispatchPackets(fuzz::bytes(data, size));
        NetworkManager::processEvents();
        NetworkManager::reset();
        if (size < 4) return;
        const PacketEncryptor encryptor;
        const std::uint32_t key = PacketEncryptor::ToUInt32(fuzz::bytes(data, size), 0);
        std::vector<std::uint8_t> body(data + 4, data + size);
        const auto length = static_cast<std::uint16_t>(body.size());
        encryptor.DecryptGatePacket(body, encryptor.DecrpytGateKey(data[0], length));
        encryptor.DecryptClientPacket(body, key);
        encryptor.DecrpytPacketIndex(key, static_cast<std::uint16_t>(key >> 16), length);
    });
}
