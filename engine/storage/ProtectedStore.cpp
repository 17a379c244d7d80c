/*
 * Keeps named secrets in a map behind one mutex and moves them to and from a sealed file. The
 * first access loads: the file is decrypted with the key from the key file, parsed as JSON and
 * copied into the map. Setters and deletes change the map alone. save() turns the map into JSON,
 * seals it, making a key if there is none, and replaces the file; reload() drops the map and any
 * unsaved changes.
 */
#include "engine/storage/ProtectedStore.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <map>
#include <memory>
#include <mutex>

#include "engine/codec/JsonReader.h"
#include "engine/core/Bytes.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/FileSystem.h"
#include "engine/storage/StoredString.h"

namespace engine {
namespace {

constexpr std::string_view kMagic = "PST1";
constexpr std::size_t kKeySize = 32, kNonceSize = 12, kTagSize = 16;
using Key = std::array<std::uint8_t, kKeySize>;

struct Store {
    std::mutex mutex;
    bool loaded = false;
    // std::less<> lets find take a string_view without building a string.
    std::map<std::string, std::string, std::less<>> entries;
};

Store& store() {
    static Store s;
    return s;
}

std::filesystem::path dataPath() {
    return Application::storageFolder() / ProtectedStore::kFileName;
}
std::filesystem::path keyPath() {
    return Application::storageFolder() / ProtectedStore::kKeyFileName;
}

// The key of the key file; with create set, a fresh one in a new owner-only file when there is
// none. A key file that others may read is narrowed to the owner.
std::optional<Key> readKey(bool create) {
    auto path = keyPath();
    Key key{};
    if (!FileSystem::exists(path)) {
        // Loading must not make a key: a fresh one could not open a file sealed earlier.
        if (!create) return std::nullopt;
        if (RAND_bytes(key.data(), kKeySize) != 1) {
            Log::error("protected store: no random key");
            return std::nullopt;
        }
        FileSystem::makeDirectories(path.parent_path());
        // O_EXCL makes this fail if the file has appeared since the check, so a key just written
        // by another process is not overwritten. The mode applies from creation, so others cannot
        // read the file even briefly.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        bool written = fd >= 0 && ::write(fd, key.data(), kKeySize) == kKeySize;
        // Synced before the key is used, because data sealed under a key lost in a crash could not
        // be opened again.
        written = fd >= 0 && ::fsync(fd) == 0 && written;
        if (fd >= 0) ::close(fd);
        if (!written) {
            Log::error("protected store: cannot write its key file " + path.string());
            return std::nullopt;
        }
        return key;
    }
    struct stat info {};
    // 077 covers the group and other bits: 0644 leaves 044 and is narrowed, 0600 leaves 0 and
    // passes.
    if (::stat(path.c_str(), &info) == 0 && (info.st_mode & 077) != 0) {
        Log::warning("protected store: key file readable by others, narrowed to the owner");
        ::chmod(path.c_str(), 0600);
    }
    auto bytes = FileSystem::readAllBytes(path);
    // A wrong length is an error even with create set. Only a missing file leads to a new key, so
    // save() fails here and the sealed file stays as it is.
    if (!bytes || bytes->size() != kKeySize) {
        Log::error("protected store: key file " + path.string() + " is damaged");
        return std::nullopt;
    }
    std::copy(bytes->begin(), bytes->end(), key.begin());
    return key;
}

struct CipherFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

// Lays out the magic (4 bytes), nonce (12), ciphertext and tag (16). GCM output is as long as its
// input, so an empty store, "{}", seals to 4 + 12 + 2 + 16 = 34 bytes. Gives nullopt when the
// random source or a cipher step fails.
std::optional<Bytes> seal(const Key& key, std::string_view plain) {
    Bytes out(kMagic.begin(), kMagic.end());
    // Fresh for each seal: the key stays the same from save to save, and GCM loses its protection
    // when a nonce repeats under one key.
    std::array<std::uint8_t, kNonceSize> nonce{};
    if (RAND_bytes(nonce.data(), kNonceSize) != 1) return std::nullopt;
    out.insert(out.end(), nonce.begin(), nonce.end());
    Cipher ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    std::size_t at = out.size();
    out.resize(at + plain.size() + kTagSize);
    auto plainBytes = asBytes(plain);
    // The && chain skips the remaining steps once one fails, or when there is no context. Twelve
    // bytes is the default GCM nonce length, so it need not be set.
    bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(),
                                        nonce.data()) == 1;
    // With no output buffer the magic goes in as associated data: it stays readable but is covered
    // by the tag. open() must feed in the same bytes at the same point.
    ok = ok && EVP_EncryptUpdate(ctx.get(), nullptr, &length,
                                 reinterpret_cast<const unsigned char*>(kMagic.data()),
                                 static_cast<int>(kMagic.size())) == 1;
    ok = ok && EVP_EncryptUpdate(ctx.get(), out.data() + at, &length, plainBytes.data(),
                                 static_cast<int>(plainBytes.size())) == 1;
    // Final adds no bytes in GCM but completes the tag, which can be fetched only afterwards.
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), out.data() + at + length, &length) == 1;
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize,
                                   out.data() + at + plain.size()) == 1;
    if (!ok) return std::nullopt;
    return out;
}

// Reverses seal(). The plain text is returned only after the tag has matched, so a changed byte or
// another key gives nullopt, not altered text.
std::optional<std::string> open(const Key& key, ByteView sealed) {
    std::size_t header = kMagic.size() + kNonceSize;
    // The least accepted is 4 + 12 + 16 = 32 bytes, an empty body. A shorter input would make the
    // body length below wrap around.
    if (sealed.size() < header + kTagSize || asText(sealed.first(kMagic.size())) != kMagic) {
        return std::nullopt;
    }
    auto nonce = sealed.subspan(kMagic.size(), kNonceSize);
    auto body = sealed.subspan(header, sealed.size() - header - kTagSize);
    // Copied because the ctrl call takes a pointer to non-const data.
    Bytes tag(sealed.end() - kTagSize, sealed.end());
    std::string plain(body.size(), '\0');
    Cipher ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(),
                                        nonce.data()) == 1;
    ok = ok && EVP_DecryptUpdate(ctx.get(), nullptr, &length,
                                 reinterpret_cast<const unsigned char*>(kMagic.data()),
                                 static_cast<int>(kMagic.size())) == 1;
    ok = ok && EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &length,
                                 body.data(), static_cast<int>(body.size())) == 1;
    // The expected tag has to be set before Final, which does the comparison.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1;
    ok =
        ok && EVP_DecryptFinal_ex(
                  ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + length, &length) == 1;
    if (!ok) return std::nullopt;
    return plain;
}

// Runs with the lock held. The flag is set first, so a file that cannot be opened is reported once
// and then reads as empty, rather than being tried at each access; reload() allows another try.
void load(Store& s) {
    if (s.loaded) return;
    s.loaded = true;
    s.entries.clear();
    // A missing file is the normal first run: no error line, and no look at the key.
    if (!FileSystem::exists(dataPath())) return;
    auto sealed = FileSystem::readAllBytes(dataPath());
    if (!sealed) return;
    auto key = readKey(false);
    auto plain = key ? open(*key, *sealed) : std::nullopt;
    auto json = plain ? JsonReader::parse(*plain) : std::nullopt;
    if (!json || !json->is_object()) {
        Log::error("protected store: " + dataPath().string() + " cannot be opened; read as empty");
        return;
    }
    for (const auto& [name, value] : json->items()) {
        // A value in neither stored form is skipped, so the next save leaves it out of the file.
        if (auto text = StoredString::read(value)) s.entries[name] = std::move(*text);
    }
}

// Locks, loads if needed, then runs fn on the map. fn must not call the store again, since the
// mutex is not recursive. Results come back by value, so nothing points into the map once the lock
// is gone.
template <typename Fn>
auto locked(Fn fn) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    load(s);
    return fn(s.entries);
}

}  // namespace

std::optional<std::string> ProtectedStore::getString(std::string_view name) {
    return locked([name](auto& entries) -> std::optional<std::string> {
        auto found = entries.find(name);
        if (found == entries.end()) return std::nullopt;
        return found->second;
    });
}

void ProtectedStore::setString(std::string_view name, std::string_view value) {
    // Names are names in the JSON text, which only holds UTF-8.
    if (!StoredString::isUtf8(name)) {
        Log::error("protected store: a name that is not UTF-8 text is refused; nothing stored");
        return;
    }
    locked([&](auto& entries) { entries[std::string(name)] = std::string(value); });
}

bool ProtectedStore::hasKey(std::string_view name) {
    return locked([name](auto& entries) { return entries.find(name) != entries.end(); });
}

void ProtectedStore::deleteKey(std::string_view name) {
    locked([name](auto& entries) {
        auto found = entries.find(name);
        if (found != entries.end()) entries.erase(found);
    });
}

bool ProtectedStore::save() {
    // Only the copy into JSON needs the lock; sealing and writing run without it. A value set
    // meanwhile is kept in memory for the next save.
    auto plain = locked([](auto& entries) {
        Json json = Json::object();
        for (const auto& [name, value] : entries) json[name] = StoredString::write(value);
        return json.dump();
    });
    auto key = readKey(true);
    auto sealed = key ? seal(*key, plain) : std::nullopt;
    if (!sealed || !AtomicFile::replace(dataPath(), ByteView(*sealed))) {
        Log::error("protected store: cannot write " + dataPath().string());
        return false;
    }
    return true;
}

void ProtectedStore::reload() {
    auto& s = store();
    // Locked by hand, since locked() would load the file first.
    std::lock_guard lock(s.mutex);
    s.loaded = false;
    s.entries.clear();
}

}  // namespace engine
