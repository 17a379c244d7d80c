#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>

#include "engine/reflect/ObjectHandle.h"
#include "interp/runtime/HostEnum.h"

class CrossBindProxy;
class HostArray;
class HostDictionary;
class HostException;
class HostList;
class ICLRType;
class IField;
class Kestrum_Instance;
class LibraryObject;
class RefFunc;
class RefObj;
class VBox;
namespace engine {
class Callable;
}

// Any value that interpreted and native code exchange: null, a boxed native primitive, a text,
// an array, a generic list or dictionary, a native object (a value-type object included), an
// enumeration value, a host failure, a native delegate, or one of the interpreter's own values
// (number box, reference, method pointer, object of an interpreted class, native proxy of an
// interpreted object, the type or field that ldtoken names; a type is the environment's, which
// outlives every value), or an object of another core-library class.
class HostObject {
  public:
    using Text = std::shared_ptr<const std::string>;
    using Data =
        std::variant<std::monostate, bool, char16_t, int8_t, uint8_t, int16_t, uint16_t, int32_t,
                     uint32_t, int64_t, uint64_t, float, double, Text, std::shared_ptr<HostArray>,
                     std::shared_ptr<HostList>, std::shared_ptr<HostDictionary>,
                     engine::ObjectHandle, HostEnum, std::shared_ptr<VBox>, std::shared_ptr<RefObj>,
                     std::shared_ptr<RefFunc>, std::shared_ptr<const HostException>,
                     std::shared_ptr<Kestrum_Instance>, std::shared_ptr<CrossBindProxy>, ICLRType*,
                     std::shared_ptr<IField>, std::shared_ptr<engine::Callable>,
                     std::shared_ptr<LibraryObject>>;

    template <typename T, typename V>
    struct IsAlternative;
    template <typename T, typename... A>
    struct IsAlternative<T, std::variant<A...>> {
        static constexpr bool value = (std::is_same_v<T, A> || ...);
    };
    template <typename T>
    static constexpr bool holds = IsAlternative<std::decay_t<T>, Data>::value;

    HostObject() = default;
    HostObject(std::nullptr_t) {}
    // Only the exact alternatives, so that a literal never lands in a type it was not meant for.
    template <typename T>
    requires holds<T> HostObject(T&& value) : data_(std::forward<T>(value)) {}

    static HostObject text(std::string value);

    const Data& data() const { return data_; }
    // Null, an empty pointer, or a native object that is gone.
    bool isNull() const;
    template <typename T>
    bool is() const {
        return std::holds_alternative<T>(data_);
    }
    template <typename T>
    const T* get() const {
        return std::get_if<T>(&data_);
    }
    // The alternative to change in place, as a number array's element is; null for another.
    template <typename T>
    T* edit() {
        return std::get_if<T>(&data_);
    }
    const std::string* textValue() const;
    VBox* box() const {
        const std::shared_ptr<VBox>* b = boxPointer();
        return b ? b->get() : nullptr;
    }
    const std::shared_ptr<VBox>* boxPointer() const { return get<std::shared_ptr<VBox>>(); }
    // bool, char and the integer and floating types.
    bool isBoxedPrimitive() const { return data_.index() >= 1 && data_.index() <= 12; }
    // Boxed primitives, enumeration values and objects of native value types (not number boxes).
    bool isValueType() const;
    // A new value with the same contents for value types; the same value otherwise.
    HostObject memberwiseCopy() const;
    // The same object: equal values for primitives, the same instance for everything else.
    bool sameAs(const HostObject& other) const;
    // The value's text form as the core library writes it ("True", "1.5", "System.Int32[]").
    std::string toText() const;

  private:
    Data data_;
};
