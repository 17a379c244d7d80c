#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/reflect/Callable.h"
#include "engine/reflect/ObjectHandle.h"

namespace engine {

enum class ValueKind { Null, Bool, Int, Float, Text, Object, Array, Function };

const char* valueKindName(ValueKind kind);

// The one value that crosses reflected calls: scripts, the interpreter and native invokers all
// speak it. Text holds raw bytes, so byte strings travel as Text as well.
class Value {
  public:
    using Array = std::vector<Value>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : data_(b) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) Value(T i) : data_(static_cast<std::int64_t>(i)) {}
    Value(double d) : data_(d) {}
    Value(float f) : data_(static_cast<double>(f)) {}
    Value(std::string s) : data_(std::move(s)) {}
    Value(std::string_view s) : data_(std::string(s)) {}
    Value(const char* s) : data_(std::string(s)) {}
    Value(ObjectHandle h) : data_(std::move(h)) {}
    Value(Array a) : data_(std::move(a)) {}
    Value(std::shared_ptr<Callable> f);

    ValueKind kind() const { return static_cast<ValueKind>(data_.index()); }
    // Null, or an object handle whose object is gone.
    bool isNull() const;

    bool asBool() const { return std::get<bool>(data_); }
    std::int64_t asInt() const {
        if (kind() == ValueKind::Float) return static_cast<std::int64_t>(std::get<double>(data_));
        return std::get<std::int64_t>(data_);
    }
    // Integers read as floats too.
    double asFloat() const {
        if (kind() == ValueKind::Int) return static_cast<double>(std::get<std::int64_t>(data_));
        return std::get<double>(data_);
    }
    const std::string& asText() const { return std::get<std::string>(data_); }
    const ObjectHandle& asObject() const { return std::get<ObjectHandle>(data_); }
    const Array& asArray() const { return std::get<Array>(data_); }
    const std::shared_ptr<Callable>& asFunction() const {
        return std::get<std::shared_ptr<Callable>>(data_);
    }

    bool operator==(const Value& other) const;

  private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, ObjectHandle, Array,
                 std::shared_ptr<Callable>>
        data_;
};

}  // namespace engine
