#pragma once

#include <memory>
#include <string_view>

#include "engine/assets/Bundle.h"
#include "engine/core/Bytes.h"
#include "engine/web/WebRequest.h"

// Opens the bundle of a finished download. iPhone packages may store bundles scrambled: a
// "GWB" tag, then the first 64 bytes XORed with the "platform" launch setting; such a bundle is
// unscrambled in a copy. Every other build opens the bytes as they are.
class BundleOpeningRule {
  public:
    static constexpr std::size_t kScrambledHead = 64;

    // Whether the bytes are a scrambled bundle on this build.
    static bool isScrambled(engine::ByteView bytes);
    // The unscrambled copy; the key is the "platform" setting, and an empty key leaves the
    // scrambled bytes unchanged (and so unreadable).
    static engine::Bytes unscramble(engine::ByteView bytes);
    // The bundle of the request: unscrambled from a copy when scrambled, logged with the
    // caller's texts ("解密文件1:"/"AB获取失败1:" or "解密文件2:"/"AB获取失败2:").
    static std::shared_ptr<engine::Bundle> open(const engine::WebRequest& request,
                                                std::string_view openingText,
                                                std::string_view failureText);
};
