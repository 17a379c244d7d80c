/*
 * Turns a finished download into a bundle, choosing the way by its first bytes. Ordinary data goes
 * straight to the engine; for scrambled data open has unscramble build a readable copy and opens
 * that from memory, so the request's own bytes stay unchanged.
 */
#include "resources/BundleOpeningRule.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "resources/GameConfigParams.h"

bool BundleOpeningRule::isScrambled(engine::ByteView bytes) {
    if (engine::Application::platform() != engine::Platform::IPhone) return false;
    // More than 64 bytes are required, so the whole head can be rewritten without running past the
    // end.
    return bytes.size() > kScrambledHead && bytes[0] == 'G' && bytes[1] == 'W' && bytes[2] == 'B';
}

engine::Bytes BundleOpeningRule::unscramble(engine::ByteView bytes) {
    engine::Bytes copy(bytes.begin(), bytes.end());
    const std::string key = GameConfigParams::getParam(GameConfigParams::KEY_PLATFORM);
    if (key.empty() || copy.size() <= kScrambledHead) return copy;
    for (std::size_t p = 0; p < 3; ++p) {
        copy[p] = static_cast<std::uint8_t>(engine::Bundle::kSignature[p]);
    }
    // The key index follows the position in the file, not the step of this loop: with a key of 5
    // letters, byte 3 uses key[3] and byte 5 uses key[0].
    for (std::size_t p = 3; p < kScrambledHead; ++p) {
        copy[p] ^= static_cast<std::uint8_t>(key[p % key.size()]);
    }
    return copy;
}

std::shared_ptr<engine::Bundle> BundleOpeningRule::open(const engine::WebRequest& request,
                                                        std::string_view openingText,
                                                        std::string_view failureText) {
    if (!request.isDone() || request.hasError()) return nullptr;
    const engine::Bytes& bytes = request.bytes();
    if (!isScrambled(bytes)) return engine::Bundle::openRequest(request);
    engine::Log::info(std::string(openingText) + request.url());
    auto bundle = engine::Bundle::openMemory(unscramble(bytes));
    if (!bundle) {
        engine::Log::error(std::string(failureText) + request.url());
        return nullptr;
    }
    engine::Log::info(bundle->name());
    return bundle;
}
