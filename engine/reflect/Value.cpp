/*
 * Holds the rules of a value that the variant alone cannot give: when it counts as null and when
 * two values are equal, the second resting on the first.
 */
#include "engine/reflect/Value.h"

namespace engine {

const char* valueKindName(ValueKind kind) {
    switch (kind) {
        case ValueKind::Null:
            return "null";
        case ValueKind::Bool:
            return "bool";
        case ValueKind::Int:
            return "int";
        case ValueKind::Float:
            return "float";
        case ValueKind::Text:
            return "text";
        case ValueKind::Object:
            return "object";
        case ValueKind::Array:
            return "array";
        case ValueKind::Function:
            return "function";
    }
    return "?";
}

// A null pointer leaves the variant empty, so the kind is Null and not a Function without a
// target.
Value::Value(std::shared_ptr<Callable> f) {
    if (f) data_ = std::move(f);
}

bool Value::isNull() const {
    if (kind() == ValueKind::Object) return asObject().expired();
    return kind() == ValueKind::Null;
}

bool Value::operator==(const Value& other) const {
    // A handle whose object is gone therefore equals null.
    if (isNull() || other.isNull()) return isNull() && other.isNull();
    // An Int and a Float compare as doubles, so 3 equals 3.0; a Bool is no number here, so true
    // differs from 1.
    bool numbers = (kind() == ValueKind::Int || kind() == ValueKind::Float) &&
                   (other.kind() == ValueKind::Int || other.kind() == ValueKind::Float);
    if (numbers && kind() != other.kind()) return asFloat() == other.asFloat();
    if (kind() == ValueKind::Function && other.kind() == ValueKind::Function)
        return asFunction()->key() == other.asFunction()->key();
    return data_ == other.data_;
}

}  // namespace engine
