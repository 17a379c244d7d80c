/*
 * Gives a host value its text, null test, value-type test, copy and identity, each chosen by the
 * alternative its variant holds. toText hands the variant to TextVisitor, which formats simple
 * values itself and asks arrays, enumerations, engine objects and interpreted instances for
 * theirs. An engine object is held by a handle that can expire, so the methods check for that
 * before they use its type. The dictionary's key hashing and equality build on textValue and
 * sameAs.
 */
#include "interp/runtime/HostObject.h"

#include "engine/reflect/TypeInfo.h"
#include "interp/runtime/CrossBindProxy.h"
#include "interp/runtime/HostArray.h"
#include "interp/runtime/HostDictionary.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/HostLayer.h"
#include "interp/runtime/HostList.h"
#include "interp/runtime/ICLRType_Sharp.h"
#include "interp/runtime/Kestrum_Instance.h"
#include "interp/runtime/LibraryObject.h"
#include "interp/runtime/NativeField.h"
#include "interp/runtime/NativeType.h"

namespace {

// Encodes one UTF-16 unit by itself as one to three bytes: U+0041 stays 41, U+00E9 becomes C3 A9
// and U+20AC becomes E2 82 AC.
std::string utf8Of(char16_t unit) {
    std::string out;
    if (unit < 0x80) {
        out += static_cast<char>(unit);
    } else if (unit < 0x800) {
        out += static_cast<char>(0xC0 | (unit >> 6));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (unit >> 12));
        out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    }
    return out;
}

// The name of the value among the enumeration's constants (its static fields of its own type).
std::string enumText(const HostEnum& e) {
    // e.type must be set. The first constant with the value wins where several share it, and a
    // value without a constant, such as a combination of flags, reads as its decimal number.
    for (const auto& field : e.type->fields()) {
        if (!field->isStatic() || &field->fieldType() != e.type) continue;
        HostObject value = field->get(HostObject());
        if (const HostEnum* named = value.get<HostEnum>(); named && named->value == e.value)
            return field->name();
    }
    return std::to_string(e.value);
}

// The handle must be live, which TextVisitor checks first. Only a ToString without parameters that
// returns text is called; a type with none reads as its qualified name.
std::string objectText(const engine::ObjectHandle& handle) {
    const engine::TypeInfo* type = handle.type();
    for (const engine::MethodInfo* m : type->findMethods("ToString"))
        if (m->params.empty() && m->result.kind == engine::ParamKind::Text)
            return m->invoke(engine::Value(handle), {}).asText();
    return type->qualifiedName();
}

// The alternatives without an overload of their own fall to the template at the end, so a new
// alternative that std::to_string cannot take needs an overload here. The null checks turn an
// empty pointer into empty text before it is followed.
struct TextVisitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(bool b) const { return b ? "True" : "False"; }
    std::string operator()(char16_t c) const { return utf8Of(c); }
    // A float gets 7 significant digits and a double 15, so digits beyond the precision of the
    // type do not show.
    std::string operator()(float f) const { return hostlayer::realText(f, 7); }
    std::string operator()(double d) const { return hostlayer::realText(d, 15); }
    std::string operator()(const HostObject::Text& t) const { return t ? *t : std::string(); }
    std::string operator()(const std::shared_ptr<HostArray>& a) const {
        return a ? a->elementType().fullName() + "[]" : std::string();
    }
    std::string operator()(const std::shared_ptr<HostList>& l) const {
        return l ? l->type().fullName() : std::string();
    }
    std::string operator()(const std::shared_ptr<HostDictionary>& d) const {
        return d ? d->type().fullName() : std::string();
    }
    std::string operator()(const engine::ObjectHandle& h) const {
        return h.expired() ? std::string() : objectText(h);
    }
    std::string operator()(const HostEnum& e) const { return enumText(e); }
    std::string operator()(const std::shared_ptr<VBox>&) const { return "VBox"; }
    std::string operator()(const std::shared_ptr<RefObj>&) const { return "RefObj"; }
    std::string operator()(const std::shared_ptr<RefFunc>&) const { return "RefFunc"; }
    std::string operator()(const std::shared_ptr<const HostException>& e) const {
        return e ? e->toText() : std::string();
    }
    std::string operator()(const std::shared_ptr<CrossBindProxy>& p) const {
        return p ? p->interfaceType().fullName() : std::string();
    }
    std::string operator()(const std::shared_ptr<engine::Callable>&) const {
        return "System.Delegate";
    }
    std::string operator()(const std::shared_ptr<LibraryObject>& o) const {
        return o ? o->toText() : std::string();
    }
    std::string operator()(ICLRType* t) const { return t ? t->FullName() : std::string(); }
    std::string operator()(const std::shared_ptr<IField>&) const {
        return "System.RuntimeFieldHandle";
    }
    std::string operator()(const std::shared_ptr<Kestrum_Instance>& i) const {
        return i ? i->ToText() : std::string();
    }
    template <typename I>
    std::string operator()(I i) const {
        // Byte-sized integers are promoted to int here, so they read as digits and not as
        // characters.
        return std::to_string(i);
    }
};

}  // namespace

HostObject HostObject::text(std::string value) {
    return HostObject(std::make_shared<const std::string>(std::move(value)));
}

// An expired engine handle counts as null although the variant still holds it. Numbers and
// enumerations cannot be compared with nullptr and fall through to false.
bool HostObject::isNull() const {
    return std::visit(
        [](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) return true;
            if constexpr (std::is_same_v<T, engine::ObjectHandle>) return v.expired();
            if constexpr (requires { v == nullptr; }) return v == nullptr;
            return false;
        },
        data_);
}

// Null both for another kind of value and for a null text. The string belongs to the shared text,
// so the pointer is good only while something holds that text.
const std::string* HostObject::textValue() const {
    const Text* t = get<Text>();
    return t && *t ? t->get() : nullptr;
}

bool HostObject::isValueType() const {
    if (isBoxedPrimitive() || is<HostEnum>()) return true;
    const engine::ObjectHandle* h = get<engine::ObjectHandle>();
    return h && !h->expired() && h->type()->isValueType();
}

// Only a live engine object of a value type goes through copyValue. Everything else comes back as
// *this, so a copied array or list value still refers to the same array or list.
HostObject HostObject::memberwiseCopy() const {
    const engine::ObjectHandle* h = get<engine::ObjectHandle>();
    if (!h || h->expired() || !h->type()->isValueType()) return *this;
    return h->type()->copyValue(engine::Value(*h)).asObject();
}

// The kinds must match first: an int32 5 and an int64 5 are not the same. Numbers then compare by
// value and shared pointers by address, so two separately made texts with equal content differ
// here.
bool HostObject::sameAs(const HostObject& other) const {
    if (data_.index() != other.data_.index()) return false;
    // Handles are compared by the object they lock, so two expired ones count as the same.
    if (const auto* h = get<engine::ObjectHandle>())
        return h->lock() == other.get<engine::ObjectHandle>()->lock();
    return data_ == other.data_;
}

std::string HostObject::toText() const {
    return std::visit(TextVisitor{}, data_);
}
