/*
 * Holds a packet's head and body through shared pointers that start at common static arrays and
 * are redirected by the setters. Until then, a write through getHead or getBody shows in every
 * instance still on those arrays.
 */
#include "net/QOR_ByteCode.h"

#include <stdexcept>

#include "net/LittleEndian.h"

QOR_ByteCode::QOR_ByteCode(int) : _body(baseBody()), _head(baseHead()) {}

std::shared_ptr<QOR_ByteCode::Bytes> QOR_ByteCode::baseHead() {
    static const auto head = std::make_shared<Bytes>(8);
    return head;
}

std::shared_ptr<QOR_ByteCode::Bytes> QOR_ByteCode::baseBody() {
    static const auto body = std::make_shared<Bytes>(1024);
    return body;
}

std::int32_t QOR_ByteCode::headWord(std::size_t at) const {
    // The word at 4 needs a head of at least 8 bytes.
    if (_head->size() < at + 4) throw std::out_of_range("QOR_ByteCode: head too short");
    return littleendian::load<std::int32_t>(_head->data() + at);
}

std::int32_t QOR_ByteCode::getTypeId() const {
    return headWord(0);
}

std::int32_t QOR_ByteCode::getErrorCode() const {
    return headWord(4);
}

int QOR_ByteCode::getLength() const {
    return static_cast<int>(_head->size() + _body->size());
}

void QOR_ByteCode::setHead(Bytes value) {
    // Only this instance's pointer changes; the shared head keeps its bytes.
    _head = std::make_shared<Bytes>(std::move(value));
}

void QOR_ByteCode::setBody(Bytes value) {
    _body = std::make_shared<Bytes>(std::move(value));
}
