/*
 * Computes MD5 digests with an OpenSSL context kept behind context_, so that the header needs no
 * OpenSSL. Data goes in through update() in pieces of any size, and finish() gives the digest of
 * them all; the static helpers do the same with an Md5 of their own.
 */
#include "engine/codec/Md5.h"

#include <openssl/evp.h>

#include <fstream>

#include "engine/core/Log.h"

namespace engine {

struct Md5::Context {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(ctx); }
};

Md5::Md5() : context_(std::make_unique<Context>()) {
    EVP_DigestInit_ex(context_->ctx, EVP_md5(), nullptr);
}

// Defined here because deleting a Context needs its full type.
Md5::~Md5() = default;

void Md5::update(ByteView data) {
    EVP_DigestUpdate(context_->ctx, data.data(), data.size());
}

Md5::Digest Md5::finish() {
    Digest digest{};
    unsigned int size = 0;
    EVP_DigestFinal_ex(context_->ctx, digest.data(), &size);
    // Starts afresh, so the object can take another message.
    EVP_DigestInit_ex(context_->ctx, EVP_md5(), nullptr);
    return digest;
}

Md5::Digest Md5::digest(ByteView data) {
    Md5 md5;
    md5.update(data);
    return md5.finish();
}

std::string Md5::hex(ByteView data, bool upperCase) {
    return toHex(digest(data), upperCase);
}

std::string Md5::toHex(const Digest& digest, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    text.reserve(32);
    for (auto byte : digest) {
        // High half first: 0x4a becomes "4a".
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

std::optional<std::string> Md5::fileHex(const std::filesystem::path& path, bool upperCase) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::error("md5: cannot open " + path.string());
        return std::nullopt;
    }
    Md5 md5;
    Bytes buffer(1 << 16);
    while (in) {
        in.read(reinterpret_cast<char*>(buffer.data()),
                static_cast<std::streamsize>(buffer.size()));
        // The last read usually falls short and ends the loop, but its gcount() bytes still belong
        // to the digest.
        md5.update(ByteView(buffer.data(), static_cast<std::size_t>(in.gcount())));
    }
    // Reaching the end sets other flags; bad() means a real read error, where the digest would
    // cover part of the file.
    if (in.bad()) {
        Log::error("md5: cannot read " + path.string());
        return std::nullopt;
    }
    return toHex(md5.finish(), upperCase);
}

}  // namespace engine
