#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "net/QOR_ByteArray.h"

// Head-and-body packet holder. Until replaced, every instance works on the one shared static
// head (8 bytes) and body (1,024 bytes).
class QOR_ByteCode {
  public:
    using Bytes = std::vector<std::uint8_t>;

    // The body length is not used.
    explicit QOR_ByteCode(int bodyLength = 0);

    // Signed 32-bit values at head bytes 0..3 and 4..7; std::out_of_range for a shorter head.
    std::int32_t getTypeId() const;
    std::int32_t getErrorCode() const;
    int getLength() const;

    Bytes& getHead() { return *_head; }
    void setHead(Bytes value);
    Bytes& getBody() { return *_body; }
    void setBody(Bytes value);

    // A new reader over a copy of the body.
    QOR_ByteArray buffer() const { return QOR_ByteArray(*_body); }

  private:
    std::int32_t headWord(std::size_t at) const;

    static std::shared_ptr<Bytes> baseHead();
    static std::shared_ptr<Bytes> baseBody();

    std::shared_ptr<Bytes> _body;
    std::shared_ptr<Bytes> _head;
};
