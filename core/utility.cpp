/*
 * Reads and writes custom packs, digests files, walks the object tree and resizes UI rectangles.
 * For reading, the bytes are inflated and a PackReader goes through the payload once: a four-byte
 * count, then for each entry a name length, the name, a four-byte data length and the data.
 * compressCustomPack writes that same layout, so a change to one side has to be made to the other.
 * The scene helpers answer a null object with an empty result or no action.
 */
#include "core/utility.h"

#include <stdexcept>

#include "data/ZipUtils.h"
#include "engine/codec/Md5.h"
#include "engine/codec/Zlib.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"

namespace {

// Reads the inflated payload of a custom pack front to back.
class PackReader {
  public:
    // Holds a view, so the payload must outlive the reader and the views that take hands out.
    explicit PackReader(engine::ByteView payload) : payload_(payload) {}

    std::size_t remaining() const { return payload_.size() - at_; }

    std::int32_t readInt32(const char* what) {
        need(4, what);
        std::uint32_t value = 0;
        // Least significant byte first: 2C 01 00 00 gives 300. It is built unsigned so that a set
        // top bit shifts without overflow; the cast then turns FF FF FF FF into -1.
        for (int i = 0; i < 4; ++i) value |= std::uint32_t{payload_[at_ + i]} << (8 * i);
        at_ += 4;
        return static_cast<std::int32_t>(value);
    }

    // Seven bits a byte, least significant first; at most five bytes.
    std::uint32_t readVarint() {
        std::uint32_t value = 0;
        for (int i = 0; i < 5; ++i) {
            need(1, "name length");
            const std::uint8_t byte = payload_[at_++];
            // AC 02 gives 300: 2C is 44, and 2 shifted by 7 adds 256. The high bit of a byte
            // announces another one.
            value |= std::uint32_t{byte & 0x7Fu} << (7 * i);
            if (!(byte & 0x80)) return value;
        }
        throw std::runtime_error("custom pack: malformed name length");
    }

    engine::ByteView take(std::size_t count, const char* what) {
        need(count, what);
        engine::ByteView bytes = payload_.subspan(at_, count);
        at_ += count;
        return bytes;
    }

  private:
    void need(std::size_t count, const char* what) const {
        // Compared with what is left rather than as at_ + count, a sum that could overflow.
        if (count > remaining()) {
            throw std::runtime_error(std::string("custom pack: ") + what + " past the end");
        }
    }

    engine::ByteView payload_;
    std::size_t at_ = 0;
};

// A name length byte and a four-byte data length: the least an entry takes.
constexpr std::size_t kSmallestEntry = 5;

}  // namespace

utility::CustomPack utility::uncompressCustomPack(engine::ByteView bytes) {
    // A pack whose zlib stream simply stops early keeps what inflated; its entries are then
    // checked against what is there like those of any other payload.
    std::string cut;
    std::optional<engine::Bytes> inflated =
        engine::Zlib::inflate(bytes, &cut, engine::Zlib::CutShort::KeepsWhatInflated);
    if (!inflated) throw std::runtime_error(cut);
    if (!cut.empty()) engine::Log::warning("custom pack: " + cut);
    const engine::Bytes payload = std::move(*inflated);
    engine::Log::info("资源包 size:" + std::to_string(payload.size()));
    PackReader reader(payload);
    const std::int32_t count = reader.readInt32("count");
    engine::Log::info("文件数 filecount:" + std::to_string(count));
    CustomPack entries;
    if (count <= 0) return entries;
    // Dividing avoids an overflowing product: with 100 bytes left at most 20 entries fit, so a
    // count of 21 is refused before the first entry is read.
    if (static_cast<std::size_t>(count) > reader.remaining() / kSmallestEntry) {
        throw std::runtime_error("custom pack: count " + std::to_string(count) + " past the end");
    }
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint32_t nameLength = reader.readVarint();
        std::string name(engine::asText(reader.take(nameLength, "name")));
        const std::int32_t length = reader.readInt32("data length");
        if (length < 0) throw std::runtime_error("custom pack: negative data length");
        const engine::ByteView data = reader.take(static_cast<std::size_t>(length), "data");
        // Copied, since payload is gone when the function returns.
        entries[std::move(name)] = engine::Bytes(data.begin(), data.end());
    }
    return entries;
}

engine::Bytes utility::compressCustomPack(const CustomPack& entries) {
    engine::Bytes payload;
    auto putInt32 = [&payload](std::uint32_t value) {
        for (int i = 0; i < 4; ++i) payload.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    putInt32(static_cast<std::uint32_t>(entries.size()));
    for (const auto& [name, data] : entries) {
        // The inverse of readVarint: 300 writes AC, then 02. The test sits behind the push so that
        // an empty name still writes its zero byte.
        for (auto length = static_cast<std::uint32_t>(name.size());; length >>= 7) {
            payload.push_back(static_cast<std::uint8_t>(length >= 0x80 ? (length | 0x80) : length));
            if (length < 0x80) break;
        }
        payload.insert(payload.end(), name.begin(), name.end());
        putInt32(static_cast<std::uint32_t>(data.size()));
        payload.insert(payload.end(), data.begin(), data.end());
    }
    return ZipUtils::Compress(payload);
}

std::string utility::Md5Sum(const std::string& fullpath) {
    std::optional<std::string> digest = engine::Md5::fileHex(fullpath, true);
    if (!digest) throw std::runtime_error("cannot read file for MD5: " + fullpath);
    return *digest;
}

std::string utility::GetHierarchy(engine::GameObject* obj) {
    if (!obj) return {};
    std::string path = obj->name();
    // Walking up, each parent goes in front: "Button", then "Panel\Button", then
    // "Canvas\Panel\Button".
    for (engine::Transform* at = obj->transform()->parent(); at; at = at->parent()) {
        path = at->gameObject()->name() + "\\" + path;
    }
    return path;
}

engine::Transform* utility::FindAllChildByName(engine::Transform* parent,
                                               std::string_view findname) {
    if (!parent) return nullptr;
    for (std::size_t i = 0; i < parent->childCount(); ++i) {
        engine::Transform* child = parent->child(i);
        // The child is tested before its subtree and the subtree before the next sibling, so a
        // deep match under the first child wins over the second child itself. Inactive objects are
        // searched too.
        if (child->gameObject()->name() == findname) return child;
        if (engine::Transform* found = FindAllChildByName(child, findname)) return found;
    }
    return nullptr;
}

void utility::ForEachActive(engine::GameObject* go,
                            const std::function<void(engine::GameObject*)>& visit) {
    if (!go) return;
    // The starting object gets no active test. The loop below reads the child count anew in every
    // round, so a visit that adds or removes children changes what it meets.
    visit(go);
    engine::Transform* transform = go->transform();
    for (std::size_t i = 0; i < transform->childCount(); ++i) {
        engine::GameObject* child = transform->child(i)->gameObject();
        if (child->activeInHierarchy()) ForEachActive(child, visit);
    }
}

// Unlike ForEachActive, this reaches inactive descendants as well.
void utility::SetLayer(engine::GameObject* go, int layer) {
    if (!go) return;
    go->setLayer(layer);
    engine::Transform* transform = go->transform();
    std::size_t count = transform->childCount();
    for (std::size_t i = 0; i < count; ++i) SetLayer(transform->child(i)->gameObject(), layer);
}

void utility::SetRectTransformSize(engine::RectTransform* trans, engine::Vector2 newSize) {
    if (!trans) return;
    engine::Rect current = trans->rect();
    // The lower-left corner moving by -d*pivot and the upper-right one by d*(1 - pivot) leaves
    // the pivot in place: only the size delta grows by d.
    engine::Vector2 d = newSize - engine::Vector2{current.width, current.height};
    // A rectangle 100 wide with size delta -20, asked for 160, gets d = 60 and size delta 40;
    // setting the delta to 160 would ignore the part that comes from the anchors.
    trans->setSizeDelta(trans->sizeDelta() + d);
}
