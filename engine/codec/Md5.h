#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Bytes.h"

namespace engine {

// MD5 digests through OpenSSL's EVP interface; hex texts in lower case unless asked.
class Md5 {
  public:
    using Digest = std::array<std::uint8_t, 16>;

    Md5();
    ~Md5();
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;

    void update(ByteView data);
    Digest finish();

    static Digest digest(ByteView data);
    static std::string hex(ByteView data, bool upperCase = false);
    static std::string toHex(const Digest& digest, bool upperCase = false);
    // Streams the file; nullopt (logged) when it cannot be read.
    static std::optional<std::string> fileHex(const std::filesystem::path& path,
                                              bool upperCase = false);

  private:
    struct Context;
    std::unique_ptr<Context> context_;
};

}  // namespace engine
