/*
 * Holds the table of native types that interpreted code sees, and translates values on their way
 * to and from registered native members. The constructor adds the core types and then their
 * members; registered types, arrays, by-reference types and generic instances are made on first
 * request and cached, even from const methods. Each is made once, so types are compared by
 * address. Names go through find, which strips assembly, array, by-reference and generic parts
 * until a plain name is left. Values leave through toValue and return through fromValue, which
 * uses the declared type to restore what engine::Value does not carry.
 */
#include "interp/NativeTypes.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>

#include "engine/reflect/TypeInfo.h"
#include "interp/CrossBindProxy.h"
#include "interp/HostArray.h"
#include "interp/HostDictionary.h"
#include "interp/HostException.h"
#include "interp/HostList.h"
#include "interp/ICLRType.h"
#include "interp/NativeField.h"
#include "interp/NativeMethod.h"
#include "interp/VBox.h"

namespace {

using Kind = NativeType::Kind;
using Args = std::vector<HostObject>;

// Pairs a name in the System namespace with the number type its native type reports.
struct PrimitiveRow {
    const char* name;
    NumberType number;
};

// A number type without a row here has no native type, and number() gives null for it.
constexpr PrimitiveRow primitives[] = {
    {"Boolean", NumberType::BOOL},    {"Char", NumberType::CHAR},
    {"SByte", NumberType::SBYTE},     {"Byte", NumberType::BYTE},
    {"Int16", NumberType::INT16},     {"UInt16", NumberType::UINT16},
    {"Int32", NumberType::INT32},     {"UInt32", NumberType::UINT32},
    {"Int64", NumberType::INT64},     {"UInt64", NumberType::UINT64},
    {"Single", NumberType::FLOAT},    {"Double", NumberType::DOUBLE},
    {"IntPtr", NumberType::INTPTR},   {"UIntPtr", NumberType::UINTPTR},
    {"Decimal", NumberType::DECIMAL},
};

// Order matters: addCoreTypes looks up each kind's base while adding it, so a base must stand
// before the kinds derived from it.
constexpr HostErrorKind errorKinds[] = {
    HostErrorKind::Exception,          HostErrorKind::SystemException, HostErrorKind::Arithmetic,
    HostErrorKind::Overflow,           HostErrorKind::InvalidCast,     HostErrorKind::Format,
    HostErrorKind::InvalidOperation,   HostErrorKind::IndexOutOfRange, HostErrorKind::NullReference,
    HostErrorKind::Argument,           HostErrorKind::NotImplemented,  HostErrorKind::MissingMember,
    HostErrorKind::ArgumentOutOfRange, HostErrorKind::KeyNotFound,
};

// Splits "T, Assembly" at the first comma outside brackets.
std::pair<std::string_view, std::string_view> splitAssembly(std::string_view name) {
    // The depth count skips commas inside generic arguments. "Dictionary`2[[A, x],[B, y]],
    // mscorlib, Culture=neutral" splits into the part up to "]]" and "mscorlib".
    int depth = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '[') ++depth;
        if (name[i] == ']') --depth;
        if (name[i] == ',' && depth == 0) {
            std::string_view rest = name.substr(i + 1);
            while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
            // Further parts after the assembly's simple name are cut off, as findIn compares the
            // simple name alone.
            return {name.substr(0, i), rest.substr(0, rest.find(','))};
        }
    }
    return {name, {}};
}

// The core library's integer reading: optional blanks and sign, decimal digits only.
bool parseInt32(const std::string* text, int32_t& out, HostErrorKind& failure) {
    // Format is the default failure; the paths below change it only for null text and for
    // overflow.
    failure = HostErrorKind::Format;
    if (!text) {
        failure = HostErrorKind::Argument;
        return false;
    }
    std::string_view s = *text;
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    // std::from_chars accepts a minus sign but not a plus, so the plus is removed first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), out);
    // Unread characters are tested before the range error, so "99999999999x" is a format failure
    // while "99999999999" is an overflow.
    if (end != s.data() + s.size()) return false;
    if (error == std::errc::result_out_of_range) failure = HostErrorKind::Overflow;
    return error == std::errc();
}

// Skipping nulls means that "a", null, "b" gives "ab".
std::string concatOf(std::span<const HostObject> parts) {
    std::string out;
    for (const HostObject& p : parts)
        if (!p.isNull()) out += p.toText();
    return out;
}

[[noreturn]] void badFormat() {
    throw HostException(HostErrorKind::Format, "Input string was not in a correct format.");
}

// Composite formatting of "{index[,alignment]}" items, braces doubled to stand for themselves;
// a value's text is its ToString, an interpreted override included.
std::string formatted(const std::string& format, std::span<const HostObject> values) {
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        // A closing brace met here is outside an item, so it is valid only when doubled.
        if (c == '}') {
            if (i + 1 >= format.size() || format[i + 1] != '}') badFormat();
            out += format[++i];
            continue;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        // "{{0}}" comes out as the text "{0}": both pairs collapse and the digit between them is
        // copied like other text.
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += format[++i];
            continue;
        }
        // From here on the brace opens an item, which runs to the next closing brace and cannot
        // contain one.
        std::size_t close = format.find('}', i);
        if (close == std::string::npos) badFormat();
        std::string_view item(format.data() + i + 1, close - i - 1);
        if (item.find(':') != std::string_view::npos)
            throw HostException(HostErrorKind::NotImplemented,
                                "format strings inside items are not supported");
        std::size_t comma = item.find(',');
        int index = 0;
        int width = 0;
        // Without an alignment comma is npos, and substr then takes the whole item.
        std::string_view indexText = item.substr(0, comma);
        auto parsed = std::from_chars(indexText.data(), indexText.data() + indexText.size(), index);
        // The number must fill its part completely, so "{}", "{ 0}" and "{0x}" are format
        // failures.
        if (indexText.empty() || parsed.ptr != indexText.data() + indexText.size()) badFormat();
        if (comma != std::string_view::npos) {
            std::string_view widthText = item.substr(comma + 1);
            auto w = std::from_chars(widthText.data(), widthText.data() + widthText.size(), width);
            if (widthText.empty() || w.ptr != widthText.data() + widthText.size()) badFormat();
        }
        // This check has to come before values is indexed: with two values, "{2}" fails.
        if (index < 0 || static_cast<std::size_t>(index) >= values.size())
            throw HostException(HostErrorKind::Format,
                                "Index (zero based) must be greater than or equal to zero and "
                                "less than the size of the argument list.");
        const HostObject& value = values[index];
        std::string text = value.isNull() ? std::string() : value.toText();
        // A positive width pads on the left and a negative one on the right. "{0,5}|{1,-4}|" with
        // 42 and "ab" gives "   42|ab  |". Text longer than the width is kept whole.
        std::size_t pad = static_cast<std::size_t>(std::abs(width));
        if (text.size() < pad && width > 0) out.append(pad - text.size(), ' ');
        out += text;
        if (text.size() < pad && width < 0) out.append(pad - text.size(), ' ');
        // The loop's own increment then steps past the closing brace.
        i = close;
    }
    return out;
}

HostObject formatCall(const HostObject&, Args& args) {
    if (!args[0].textValue())
        throw HostException(HostErrorKind::Argument,
                            "Value cannot be null.\nParameter name: format");
    // The first argument is the format itself, so item {0} refers to args[1].
    std::span<const HostObject> values(args.begin() + 1, args.end());
    // A single array argument is spread, so "{0}-{1}" with an array of 3 and 4 gives "3-4".
    if (args.size() == 2)
        if (auto* array = args[1].get<std::shared_ptr<HostArray>>(); array && *array)
            values = (*array)->items();
    return HostObject::text(formatted(*args[0].textValue(), values));
}

// The library's own Concat: nulls add nothing, an array argument joins its elements.
HostObject concatCall(const HostObject&, Args& args) {
    // The overloads with several parameters share this function, and only a lone argument is
    // opened as an array.
    if (args.size() == 1)
        if (auto* array = args[0].get<std::shared_ptr<HostArray>>(); array && *array)
            return HostObject::text(concatOf((*array)->items()));
    return HostObject::text(concatOf(args));
}

// Turns each kind of value a HostObject can hold into an engine::Value. The plain overloads win
// over the template, which takes the remaining integer types and refuses what is left.
struct ValueVisitor {
    const NativeTypes& types;
    engine::Value operator()(std::monostate) const { return {}; }
    // Needs its own overload: bool is an integral type, and the template would turn it into an
    // integer.
    engine::Value operator()(bool b) const { return b; }
    // A character crosses as its code, so 'A' becomes 65; fromValue needs a declared Char to make
    // it a character again.
    engine::Value operator()(char16_t c) const { return static_cast<int64_t>(c); }
    engine::Value operator()(float f) const { return f; }
    engine::Value operator()(double d) const { return d; }
    engine::Value operator()(const HostObject::Text& t) const {
        return t ? engine::Value(*t) : engine::Value();
    }
    // Items are converted one by one through toValue, so a nested array becomes a nested engine
    // array, and one item that cannot cross fails the whole conversion.
    engine::Value operator()(const std::shared_ptr<HostArray>& a) const {
        if (!a) return {};
        engine::Value::Array out;
        for (const HostObject& item : a->items()) out.push_back(types.toValue(item));
        return out;
    }
    engine::Value operator()(const engine::ObjectHandle& h) const { return h; }
    // The enum's type is dropped; fromValue restores it from the declared type.
    engine::Value operator()(const HostEnum& e) const { return e.value; }
    engine::Value operator()(const std::shared_ptr<engine::Callable>& f) const { return f; }
    // A box is unwrapped to its native number, which then goes through this visitor again.
    engine::Value operator()(const std::shared_ptr<VBox>& b) const {
        return b ? types.toValue(b->BoxDefine()) : engine::Value();
    }
    template <typename T>
    engine::Value operator()(const T& other) const {
        // The cast keeps the bits of a 64-bit unsigned value, so 18446744073709551615 crosses as
        // -1.
        if constexpr (std::is_integral_v<T>) {
            return static_cast<int64_t>(other);
        } else {
            // Lists, dictionaries, interpreted instances, types and exceptions end up here, as
            // engine::Value has no form for them.
            throw HostException(HostErrorKind::InvalidCast,
                                "this value cannot be passed to a registered native member");
        }
    }
};

// Gives the list or dictionary behind self for the member functions below. A null and a value of
// another kind fail alike, as a null reference.
template <typename T>
T& selfOf(const HostObject& self) {
    const std::shared_ptr<T>* held = self.get<std::shared_ptr<T>>();
    if (!held || !*held)
        throw HostException(HostErrorKind::NullReference,
                            "Object reference not set to an instance of an object.");
    return **held;
}

std::size_t listIndex(HostList& list, const HostObject& index, bool insertAllowed = false) {
    // Reading through an Int64 box puts the index in v64 as a signed number, so a negative index
    // is still visible to the check below.
    VBox reading(NumberOnStack::Int64, NumberType::INT64);
    reading.SetDirect(index);
    int64_t i = reading.v64;
    // With three items the valid indexes are 0 to 2, or 0 to 3 when inserting, where 3 means the
    // end.
    std::size_t limit = list.items().size() + (insertAllowed ? 1 : 0);
    if (i < 0 || static_cast<std::size_t>(i) >= limit)
        throw HostException(HostErrorKind::ArgumentOutOfRange,
                            "Index was out of range. Must be non-negative and less than the size "
                            "of the collection.");
    return static_cast<std::size_t>(i);
}

// The dictionary members pass their keys through here, so a null key is refused on lookup and
// removal as well as on insertion.
const HostObject& checkedKey(const HostObject& key) {
    if (key.isNull()) throw HostException(HostErrorKind::Argument, "Value cannot be null.");
    return key;
}

// The generic arguments of "Name`2[[A, asm],[B, asm]]", each with its assembly part.
std::vector<std::string_view> genericArgumentNames(std::string_view inner) {
    std::vector<std::string_view> out;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        // Only the outermost brackets delimit an argument; inner ones just change the depth. "[A,
        // asm],[B, asm]" yields "A, asm" and "B, asm", while a nested generic argument stays in
        // one piece.
        if (inner[i] == '[' && depth++ == 0) start = i + 1;
        if (inner[i] == ']' && --depth == 0) out.push_back(inner.substr(start, i - start));
    }
    return out;
}

}  // namespace

// The steps depend on each other: the cached pointers need the core types, and addCoreMembers
// reads those pointers through object(), string() and voidType().
NativeTypes::NativeTypes(const engine::TypeRegistry& registry) : registry_(&registry) {
    addCoreTypes();
    object_ = &core("System.Object");
    string_ = &core("System.String");
    void_ = &core("System.Void");
    delegate_ = &core("System.MulticastDelegate");
    kestrumInstance_ = &core("Kestrum.Kestrum_Instance");
    addCoreMembers();
}

// The new type is owned through a unique_ptr, so the returned reference and the pointer in
// coreByName_ stay valid while coreTypes_ grows.
NativeType& NativeTypes::addCore(Kind kind, std::string ns, std::string name,
                                 const NativeType* base) {
    auto type =
        std::make_unique<NativeType>(*this, kind, std::move(ns), std::move(name), coreAssembly);
    type->base_ = base;
    // Core members are added by hand in this class, so there is nothing to load for them later.
    type->membersLoaded_ = true;
    NativeType& added = *type;
    coreByName_.emplace(added.fullName(), &added);
    coreTypes_.push_back(std::move(type));
    return added;
}

// Each base is added before the types that point to it. The object_ pointer is not set yet at this
// stage, so the local references are used in place of object().
void NativeTypes::addCoreTypes() {
    const NativeType& object = addCore(Kind::Class, "System", "Object", nullptr);
    const NativeType& valueType = addCore(Kind::Class, "System", "ValueType", &object);
    addCore(Kind::Class, "System", "Enum", &valueType);
    addCore(Kind::ValueType, "System", "Void", &valueType);
    // One slot for each number type up to ENUM, indexed by the enum's value; those without a
    // primitive row stay null.
    numbers_.assign(static_cast<int>(NumberType::ENUM) + 1, nullptr);
    for (const PrimitiveRow& row : primitives) {
        NativeType& t = addCore(Kind::ValueType, "System", row.name, &valueType);
        t.number_ = row.number;
        numbers_[static_cast<int>(row.number)] = &t;
    }
    addCore(Kind::Class, "System", "String", &object);
    // The inner call runs first, so MemberInfo exists by the time Type takes it as its base.
    addCore(Kind::Class, "System", "Type",
            &addCore(Kind::Class, "System.Reflection", "MemberInfo", &object));
    addCore(Kind::Class, "System", "Array", &object);
    const NativeType& delegate = addCore(Kind::Class, "System", "Delegate", &object);
    addCore(Kind::Class, "System", "MulticastDelegate", &delegate);
    addCore(Kind::Class, "System.Runtime.CompilerServices", "RuntimeHelpers", &object);
    addCore(Kind::ValueType, "System", "RuntimeFieldHandle", &valueType);
    addCore(Kind::ValueType, "System", "RuntimeTypeHandle", &valueType);
    // This type belongs to the client assembly, and findIn must see that name when code refers to
    // it with its assembly.
    addCore(Kind::Class, "Kestrum", "Kestrum_Instance", &object).assembly_ = clientAssembly;
    addCore(Kind::Interface, "System", "IDisposable", nullptr);
    addCore(Kind::Interface, "System.Collections", "IEnumerable", nullptr);
    addCore(Kind::Interface, "System.Collections", "IEnumerator", nullptr);
    for (HostErrorKind kind : errorKinds) {
        std::string full = HostException::typeName(kind);
        // The last dot separates the namespace from the type name.
        std::size_t dot = full.rfind('.');
        // exception() does not check that the type exists, so the base kind must already have been
        // added by an earlier round.
        const NativeType* base =
            kind == HostErrorKind::Exception ? &object : &exception(HostException::baseOf(kind));
        NativeType& t = addCore(Kind::Class, full.substr(0, dot), full.substr(dot + 1), base);
        t.isException_ = true;
        t.errorKind_ = kind;
    }
    const NativeType* enumerable = &core("System.Collections.IEnumerable");
    // The open definitions carry only their arity and interfaces. instantiate copies the
    // interfaces and adds the members to each closed type.
    for (auto [name, arity] : {std::pair{"List`1", 1}, std::pair{"Dictionary`2", 2}}) {
        NativeType& definition = addCore(Kind::Class, "System.Collections.Generic", name, &object);
        definition.genericArity_ = arity;
        definition.interfaces_ = {enumerable};
    }
    // String and Array were added before IEnumerable existed, so their interface is filled in at
    // the end.
    for (const char* name : {"System.String", "System.Array"})
        coreByName_.find(name)->second->interfaces_ = {enumerable};
}

// Registers the members of the core types as native functions. Several of these functions read
// their arguments without checks and rely on NativeMethod::invoke having compared the argument
// count.
void NativeTypes::addCoreMembers() {
    const NativeType& object = this->object();
    const NativeType& text = string();
    const NativeType& boolean = *number(NumberType::BOOL);
    const NativeType& int32 = *number(NumberType::INT32);
    // The declaring type is passed twice: it receives the method, and the method records it as its
    // declaring type.
    auto add = [](const NativeType& on, std::string name, bool isStatic,
                  std::vector<const NativeType*> params, const NativeType* result,
                  NativeMethod::Call call) {
        on.addMethod(std::make_shared<NativeMethod>(on, std::move(name), isStatic,
                                                    std::move(params), result, std::move(call)));
    };
    // Interpreted constructors chain to this one; it has nothing to do.
    add(object, ".ctor", false, {}, nullptr, [](const HostObject& self, Args&) { return self; });
    add(object, "ToString", false, {}, &text,
        [](const HostObject& self, Args&) { return HostObject::text(self.toText()); });
    // Equal texts must give equal hashes, so a text hashes by content; other values give 0, which
    // keeps the same rule for them.
    add(object, "GetHashCode", false, {}, &int32, [](const HostObject& self, Args&) {
        const std::string* text = self.textValue();
        return HostObject(static_cast<int32_t>(text ? std::hash<std::string>{}(*text) : 0));
    });
    add(object, "Equals", false, {&object}, &boolean, [](const HostObject& self, Args& a) {
        const std::string* left = self.textValue();
        const std::string* right = a[0].textValue();
        // Two texts are equal by content even when they are separate objects; other pairs are left
        // to sameAs.
        if (left && right) return HostObject(*left == *right);
        return HostObject(self.sameAs(a[0]));
    });

    const NativeType* objects = &arrayOf(object);
    const NativeType* texts = &arrayOf(text);
    // The object and text overloads are registered separately so that a call resolves by its exact
    // parameter types, though one function serves them all.
    for (auto params : std::vector<std::vector<const NativeType*>>{{&object},
                                                                   {&object, &object},
                                                                   {&object, &object, &object},
                                                                   {&text, &text},
                                                                   {&text, &text, &text},
                                                                   {objects},
                                                                   {texts}})
        add(text, "Concat", true, params, &text, concatCall);
    for (auto params :
         std::vector<std::vector<const NativeType*>>{{&text, &object},
                                                     {&text, &object, &object},
                                                     {&text, &object, &object, &object},
                                                     {&text, objects}})
        add(text, "Format", true, params, &text, formatCall);
    auto textEquals = [](Args& a) {
        const std::string* left = a[0].textValue();
        const std::string* right = a[1].textValue();
        // Without two texts the result is true only if both sides are null, so a null and an empty
        // text differ.
        return left && right ? *left == *right : a[0].isNull() && a[1].isNull();
    };
    add(text, "op_Equality", true, {&text, &text}, &boolean,
        [textEquals](const HostObject&, Args& a) { return HostObject(textEquals(a)); });
    add(text, "op_Inequality", true, {&text, &text}, &boolean,
        [textEquals](const HostObject&, Args& a) { return HostObject(!textEquals(a)); });
    add(text, "get_Length", false, {}, &int32, [](const HostObject& self, Args&) {
        return HostObject(static_cast<int32_t>(self.textValue()->size()));
    });
    add(text, "IsNullOrEmpty", true, {&text}, &boolean, [](const HostObject&, Args& a) {
        // The null test must come first, because a null has no text to ask.
        return HostObject(a[0].isNull() || a[0].textValue()->empty());
    });

    addTypeMembers();

    const NativeType& array = core("System.Array");
    // Interpreted calls fill the array themselves; the member only has to resolve.
    add(core("System.Runtime.CompilerServices.RuntimeHelpers"), "InitializeArray", true,
        {&array, &core("System.RuntimeFieldHandle")}, &voidType(),
        [](const HostObject&, Args&) { return HostObject(); });
    // The open form exists to be found and instantiated; invoking it directly is refused.
    auto empty = std::make_shared<NativeMethod>(
        array, "Empty", true, std::vector<const NativeType*>{}, &array,
        [](const HostObject&, Args&) -> HostObject {
            throw HostException(HostErrorKind::InvalidOperation,
                                "Late bound operations cannot be performed on open generic "
                                "methods.");
        });
    // Closing the method over T gives a new method whose result type is T[] and which returns an
    // array of length 0.
    empty->makeGeneric(1, [this, &array](std::span<const NativeType* const> t) {
        const NativeType& element = *t[0];
        // The element type is captured by reference; it belongs to a type table that keeps its
        // address stable, and a copy would break comparison by address.
        return std::make_shared<const NativeMethod>(
            array, "Empty", true, std::vector<const NativeType*>{}, &arrayOf(element),
            [&element](const HostObject&, Args&) {
                return HostObject(std::make_shared<HostArray>(element, 0));
            });
    });
    array.addMethod(std::move(empty));

    // Null text, malformed text and a number out of range raise different errors, chosen by
    // parseInt32: "2147483648" is an overflow and "12a" a format failure.
    add(int32, "Parse", true, {&text}, &int32, [](const HostObject&, Args& a) {
        int32_t value = 0;
        HostErrorKind failure;
        if (!parseInt32(a[0].textValue(), value, failure))
            throw HostException(failure, "Input string was not a valid Int32.");
        return HostObject(value);
    });
    add(int32, "TryParse", true, {&text, &byRefOf(int32)}, &boolean,
        [](const HostObject&, Args& a) {
            int32_t value = 0;
            HostErrorKind failure;
            bool ok = parseInt32(a[0].textValue(), value, failure);
            // The by-reference argument is written on failure too, as 0, and the reason for the
            // failure is dropped.
            a[1] = ok ? value : 0;
            return HostObject(ok);
        });

    // The kind is captured by value, since the functions run long after this loop has ended.
    for (HostErrorKind kind : errorKinds) {
        const NativeType& type = exception(kind);
        // These constructors ignore self and return a new exception, so the caller must use the
        // returned value as the constructed object.
        add(type, ".ctor", false, {}, nullptr, [kind](const HostObject&, Args&) {
            return HostObject(std::make_shared<const HostException>(
                kind, "Exception of type '" + std::string(HostException::typeName(kind)) +
                          "' was thrown."));
        });
        add(type, ".ctor", false, {&text}, nullptr, [kind](const HostObject&, Args& a) {
            const std::string* message = a[0].textValue();
            // A null message becomes an empty text.
            return HostObject(std::make_shared<const HostException>(kind, message ? *message : ""));
        });
        // Added once, on System.Exception, which is the root of the other exception types.
        if (kind == HostErrorKind::Exception)
            add(type, "get_Message", false, {}, &text, [](const HostObject& self, Args&) {
                return HostObject::text(
                    (*self.get<std::shared_ptr<const HostException>>())->what());
            });
    }
}

// For names known to be in the table: the lookup result is dereferenced unchecked. findCore is the
// form for names that may be missing.
const NativeType& NativeTypes::core(const std::string& fullName) const {
    return *coreByName_.find(fullName)->second;
}

// Gives null for a number type beyond the table or without a primitive row, so callers that
// dereference the result must pass one of the primitives.
const NativeType* NativeTypes::number(NumberType type) const {
    auto index = static_cast<std::size_t>(type);
    return index < numbers_.size() ? numbers_[index] : nullptr;
}

const NativeType& NativeTypes::exception(HostErrorKind kind) const {
    return core(HostException::typeName(kind));
}

const NativeType* NativeTypes::findCore(std::string_view name) const {
    auto it = coreByName_.find(name);
    return it == coreByName_.end() ? nullptr : it->second;
}

// A registered type gets its native type on the first lookup by name, through of().
const NativeType* NativeTypes::findClient(std::string_view name) const {
    const engine::TypeInfo* info = registry_->find(name);
    return info ? &of(*info) : nullptr;
}

// Resolves a name by peeling it from the outside and calling itself on the rest. "System.Int32[]&"
// is first a by-reference type, then an array, then the plain name. An unknown part makes the
// whole result null.
const NativeType* NativeTypes::find(std::string_view name) const {
    auto [plain, assembly] = splitAssembly(name);
    // The plain part has no comma left outside brackets, so the find call inside findIn does not
    // come back to this branch.
    if (!assembly.empty()) return findIn(plain, assembly);
    if (plain.ends_with("[]")) {
        const NativeType* element = find(plain.substr(0, plain.size() - 2));
        return element ? &arrayOf(*element) : nullptr;
    }
    if (plain.ends_with("&")) {
        const NativeType* element = find(plain.substr(0, plain.size() - 1));
        return element ? &byRefOf(*element) : nullptr;
    }
    // A plain name is looked up in the registry before the core table, so a registered type wins
    // over a core type of the same name.
    if (const NativeType* generic = findGeneric(plain)) return generic;
    if (const NativeType* client = findClient(plain)) return client;
    return findCore(plain);
}

// Resolves a closed generic name such as "System.Collections.Generic.List`1[[System.Int32,
// mscorlib]]". Null means that the name has another form, or that its definition or one of its
// arguments is unknown.
const NativeType* NativeTypes::findGeneric(std::string_view name) const {
    std::size_t open = name.find("[[");
    if (open == std::string_view::npos || !name.ends_with("]]")) return nullptr;
    const NativeType* definition = find(name.substr(0, open));
    if (!definition || definition->genericArity() == 0) return nullptr;
    std::vector<const NativeType*> arguments;
    // The outer pair of brackets is cut off, leaving "[A, asm],[B, asm]" for the splitter.
    for (std::string_view argument :
         genericArgumentNames(name.substr(open + 1, name.size() - open - 2))) {
        // Each argument may carry its own assembly and may itself be generic, so it goes through
        // the full lookup.
        const NativeType* type = find(argument);
        if (!type) return nullptr;
        arguments.push_back(type);
    }
    // Checked here so that a wrong count gives null; instantiate would throw for it.
    if (static_cast<int>(arguments.size()) != definition->genericArity()) return nullptr;
    return &instantiate(*definition, std::move(arguments));
}

const NativeType& NativeTypes::instantiate(const NativeType& definition,
                                           std::vector<const NativeType*> arguments) const {
    if (definition.genericArity() != static_cast<int>(arguments.size()))
        throw HostException(HostErrorKind::Argument, definition.fullName() + " takes " +
                                                         std::to_string(definition.genericArity()) +
                                                         " type arguments");
    // The key holds a copy of the arguments, so moving them into the type further down leaves it
    // intact. Equal arguments in the same order find the same type.
    auto& slot = generics_[{&definition, arguments}];
    if (slot) return *slot;
    slot = std::make_unique<NativeType>(*this, Kind::Class, definition.ns(), definition.name(),
                                        definition.assembly());
    // Builds the name in the form that findGeneric reads: each argument is assembly-qualified in
    // its own brackets, separated by commas, inside one outer pair.
    std::string full = definition.fullName() + "[";
    for (std::size_t i = 0; i < arguments.size(); ++i)
        full += (i ? ",[" : "[") + arguments[i]->assemblyQualifiedName() + "]";
    slot->fullName_ = full + "]";
    slot->base_ = &object();
    slot->interfaces_ = definition.interfaces_;
    slot->genericDefinition_ = &definition;
    slot->genericArguments_ = std::move(arguments);
    slot->membersLoaded_ = true;
    // Arity alone tells the two apart: a definition with one parameter is given list members and
    // any other dictionary members.
    if (definition.genericArity() == 1)
        addListMembers(*slot);
    else
        addDictionaryMembers(*slot);
    return *slot;
}

// Adds the members of System.Type, whose values are held as ICLRType pointers. addCoreMembers
// calls it once the core types exist.
void NativeTypes::addTypeMembers() {
    const NativeType& type = core("System.Type");
    const NativeType& text = string();
    const NativeType& boolean = *number(NumberType::BOOL);
    auto add = [](const NativeType& on, std::string name, bool isStatic,
                  std::vector<const NativeType*> params, const NativeType* result,
                  NativeMethod::Call call) {
        on.addMethod(std::make_shared<NativeMethod>(on, std::move(name), isStatic,
                                                    std::move(params), result, std::move(call)));
    };
    // Turns a missing or null type into a null-reference failure before it is dereferenced.
    auto typeOfSelf = [](const HostObject& self) -> ICLRType& {
        ICLRType* const* held = self.get<ICLRType*>();
        if (!held || !*held)
            throw HostException(HostErrorKind::NullReference,
                                "Object reference not set to an instance of an object.");
        return **held;
    };
    // Interpreted calls push the handle's type themselves; the member only has to resolve.
    add(type, "GetTypeFromHandle", true, {&core("System.RuntimeTypeHandle")}, &type,
        [](const HostObject&, Args& a) { return a[0]; });
    add(type, "get_FullName", false, {}, &text, [typeOfSelf](const HostObject& self, Args&) {
        return HostObject::text(typeOfSelf(self).FullName());
    });
    // The name belongs to MemberInfo, the base of Type, so it is declared there and not on Type.
    add(core("System.Reflection.MemberInfo"), "get_Name", false, {}, &text,
        [typeOfSelf](const HostObject& self, Args&) {
            return HostObject::text(typeOfSelf(self).Name());
        });
    // The operators are static, so a null operand does not go through the check in typeOfSelf.
    add(type, "op_Equality", true, {&type, &type}, &boolean,
        [](const HostObject&, Args& a) { return HostObject(a[0].sameAs(a[1])); });
    add(type, "op_Inequality", true, {&type, &type}, &boolean,
        [](const HostObject&, Args& a) { return HostObject(!a[0].sameAs(a[1])); });
}

// Gives one closed list type its members. The functions capture the list and item types by
// reference, which holds because the table owns both and keeps their addresses.
void NativeTypes::addListMembers(const NativeType& list) const {
    const NativeType& item = *list.genericArguments()[0];
    const NativeType& int32 = *number(NumberType::INT32);
    const NativeType& boolean = *number(NumberType::BOOL);
    const NativeType& none = voidType();
    auto add = [&list](std::string name, std::vector<const NativeType*> params,
                       const NativeType* result, NativeMethod::Call call) {
        list.addMethod(std::make_shared<NativeMethod>(list, std::move(name), false,
                                                      std::move(params), result, std::move(call)));
    };
    add(".ctor", {}, nullptr,
        [&list](const HostObject&, Args&) { return HostObject(std::make_shared<HostList>(list)); });
    add("Add", {&item}, &none, [&item](const HostObject& self, Args& a) {
        // Coercing on the way in keeps the items in the declared item type; set_Item does the
        // same.
        selfOf<HostList>(self).items().push_back(item.coerce(a[0]));
        return HostObject();
    });
    add("get_Count", {}, &int32, [](const HostObject& self, Args&) {
        return HostObject(static_cast<int32_t>(selfOf<HostList>(self).items().size()));
    });
    add("get_Item", {&int32}, &item, [](const HostObject& self, Args& a) {
        HostList& l = selfOf<HostList>(self);
        return l.items()[listIndex(l, a[0])];
    });
    add("set_Item", {&int32, &item}, &none, [&item](const HostObject& self, Args& a) {
        HostList& l = selfOf<HostList>(self);
        l.items()[listIndex(l, a[0])] = item.coerce(a[1]);
        return HostObject();
    });
    add("RemoveAt", {&int32}, &none, [](const HostObject& self, Args& a) {
        HostList& l = selfOf<HostList>(self);
        // listIndex refuses the end position, so erase is always given an existing item.
        l.items().erase(l.items().begin() + static_cast<std::ptrdiff_t>(listIndex(l, a[0])));
        return HostObject();
    });
    add("Contains", {&item}, &boolean, [](const HostObject& self, Args& a) {
        for (const HostObject& i : selfOf<HostList>(self).items())
            if (HostDictionary::KeyEqual()(i, a[0])) return HostObject(true);
        return HostObject(false);
    });
    add("Clear", {}, &none, [](const HostObject& self, Args&) {
        selfOf<HostList>(self).items().clear();
        return HostObject();
    });
}

// Gives one closed dictionary type its members. As with lists, keys and values are coerced when
// stored, so the map holds values of the declared types.
void NativeTypes::addDictionaryMembers(const NativeType& dictionary) const {
    const NativeType& key = *dictionary.genericArguments()[0];
    const NativeType& value = *dictionary.genericArguments()[1];
    const NativeType& int32 = *number(NumberType::INT32);
    const NativeType& boolean = *number(NumberType::BOOL);
    const NativeType& none = voidType();
    auto add = [&dictionary](std::string name, std::vector<const NativeType*> params,
                             const NativeType* result, NativeMethod::Call call) {
        dictionary.addMethod(std::make_shared<NativeMethod>(
            dictionary, std::move(name), false, std::move(params), result, std::move(call)));
    };
    auto entries = [](const HostObject& self) -> HostDictionary::Map& {
        return selfOf<HostDictionary>(self).entries();
    };
    add(".ctor", {}, nullptr, [&dictionary](const HostObject&, Args&) {
        return HostObject(std::make_shared<HostDictionary>(dictionary));
    });
    // The types are named in the capture list because plain [=] would copy the type objects
    // themselves.
    add("Add", {&key, &value}, &none, [=, &key, &value](const HostObject& self, Args& a) {
        // emplace leaves an existing entry untouched and reports it, so a duplicate key fails
        // without changing the stored value.
        if (!entries(self).emplace(key.coerce(checkedKey(a[0])), value.coerce(a[1])).second)
            throw HostException(HostErrorKind::Argument,
                                "An item with the same key has already been added.");
        return HostObject();
    });
    add("get_Count", {}, &int32, [=](const HostObject& self, Args&) {
        return HostObject(static_cast<int32_t>(entries(self).size()));
    });
    add("get_Item", {&key}, &value, [=](const HostObject& self, Args& a) {
        auto& map = entries(self);
        // Uses find because operator[] would insert an empty entry for a missing key.
        auto it = map.find(checkedKey(a[0]));
        if (it == map.end())
            throw HostException(HostErrorKind::KeyNotFound,
                                "The given key was not present in the dictionary.");
        return it->second;
    });
    add("set_Item", {&key, &value}, &none, [=, &key, &value](const HostObject& self, Args& a) {
        // The right side is evaluated first, so a value that cannot be coerced throws before the
        // key is inserted. An existing entry is overwritten.
        entries(self)[key.coerce(checkedKey(a[0]))] = value.coerce(a[1]);
        return HostObject();
    });
    add("ContainsKey", {&key}, &boolean, [=](const HostObject& self, Args& a) {
        return HostObject(entries(self).count(checkedKey(a[0])) > 0);
    });
    add("Remove", {&key}, &boolean, [=](const HostObject& self, Args& a) {
        return HostObject(entries(self).erase(checkedKey(a[0])) > 0);
    });
    add("TryGetValue", {&key, &byRefOf(value)}, &boolean,
        [=, &value](const HostObject& self, Args& a) {
            auto& map = entries(self);
            auto it = map.find(checkedKey(a[0]));
            // The output is written in both cases; a missing key gives the value type's default,
            // such as 0 for Int32. A null key still throws.
            a[1] = it == map.end() ? value.defaultValue() : it->second;
            return HostObject(it != map.end());
        });
    add("Clear", {}, &none, [=](const HostObject& self, Args&) {
        entries(self).clear();
        return HostObject();
    });
}

// Looks the name up without its assembly and then accepts the type only if it belongs to the
// assembly asked for.
const NativeType* NativeTypes::findIn(std::string_view name, std::string_view assembly) const {
    const NativeType* type = find(name);
    // Arrays and by-reference types are judged by their innermost element: for "System.Int32[]&"
    // the assembly of System.Int32 counts, but the full type is returned.
    const NativeType* named = type;
    while (named && (named->isArray() || named->isByRef())) named = named->element();
    return named && named->assembly() == assembly ? type : nullptr;
}

// Lists core and registered types, making the latter where needed. Arrays, by-reference types and
// generic instances are left out, as they come into being on request.
std::vector<const NativeType*> NativeTypes::all() const {
    std::vector<const NativeType*> out;
    for (const auto& t : coreTypes_) out.push_back(t.get());
    for (const auto& info : registry_->types()) out.push_back(&of(*info));
    return out;
}

// Gives the one native type for a registered type. The cache is keyed by the address of the
// TypeInfo, which the native type also keeps, so the registry must outlive this table.
const NativeType& NativeTypes::of(const engine::TypeInfo& info) const {
    auto& slot = registered_[&info];
    if (slot) return *slot;
    // Enum and callback are tested before the value-type question, so they keep their own kind
    // whatever isValueType says.
    Kind kind = info.kind() == engine::TypeKind::Enum       ? Kind::Enum
                : info.kind() == engine::TypeKind::Callback ? Kind::Delegate
                : info.isValueType()                        ? Kind::ValueType
                                                            : Kind::Class;
    slot = std::make_unique<NativeType>(*this, kind, info.ns(), info.name(), clientAssembly);
    slot->info_ = &info;
    // The base follows the kind, so the chain runs through System.Enum, MulticastDelegate or
    // ValueType; registered classes get System.Object directly.
    slot->base_ = kind == Kind::Enum        ? &core("System.Enum")
                  : kind == Kind::Delegate  ? &delegate()
                  : kind == Kind::ValueType ? &core("System.ValueType")
                                            : &object();
    return *slot;
}

// Gives the array type over an element, the same object on each request. It takes its namespace
// and assembly from the element and its base from System.Array.
const NativeType& NativeTypes::arrayOf(const NativeType& element) const {
    auto& slot = arrays_[&element];
    if (!slot) {
        slot = std::make_unique<NativeType>(*this, Kind::Array, element.ns(), element.name() + "[]",
                                            element.assembly());
        slot->element_ = &element;
        slot->base_ = &core("System.Array");
        slot->membersLoaded_ = true;
    }
    return *slot;
}

// Works as arrayOf does, but a by-reference type gets no base.
const NativeType& NativeTypes::byRefOf(const NativeType& element) const {
    auto& slot = byRefs_[&element];
    if (!slot) {
        slot = std::make_unique<NativeType>(*this, Kind::ByRef, element.ns(), element.name() + "&",
                                            element.assembly());
        slot->element_ = &element;
        slot->membersLoaded_ = true;
    }
    return *slot;
}

// Maps the declared type of a registered native parameter or result to the type interpreted code
// sees. Delegate_Binder relies on it for callback signatures.
const NativeType& NativeTypes::ofParam(const engine::ParamType& param) const {
    using engine::ParamKind;
    switch (param.kind) {
        case ParamKind::Any:
            return object();
        case ParamKind::Bool:
            return *number(NumberType::BOOL);
        case ParamKind::Int: {
            // A registered type, such as an enum passed as an integer, takes precedence over the
            // bare number type.
            if (const engine::TypeInfo* e = registry_->find(param.cppType)) return of(*e);
            const std::type_index n = param.number;
            if (n == typeid(int8_t) || n == typeid(char)) return *number(NumberType::SBYTE);
            if (n == typeid(uint8_t)) return *number(NumberType::BYTE);
            if (n == typeid(int16_t)) return *number(NumberType::INT16);
            if (n == typeid(uint16_t)) return *number(NumberType::UINT16);
            if (n == typeid(char16_t)) return *number(NumberType::CHAR);
            if (n == typeid(int32_t)) return *number(NumberType::INT32);
            if (n == typeid(uint32_t)) return *number(NumberType::UINT32);
            // Both spellings are tested because uint64_t may be unsigned long, a distinct type
            // from unsigned long long. Integer types not listed here become Int64.
            if (n == typeid(uint64_t) || n == typeid(unsigned long long))
                return *number(NumberType::UINT64);
            return *number(NumberType::INT64);
        }
        case ParamKind::Float:
            return *number(param.number == typeid(float) ? NumberType::FLOAT : NumberType::DOUBLE);
        case ParamKind::Text:
            return string();
        case ParamKind::Object: {
            const engine::TypeInfo* info = registry_->find(param.cppType);
            // An object type that is not registered is still accepted, as System.Object.
            return info ? of(*info) : object();
        }
        case ParamKind::Array:
            // The parameter does not tell its element type here, so the array is one of objects.
            return arrayOf(object());
        case ParamKind::Function:
            return delegate();
        case ParamKind::Void:
            return voidType();
    }
    return object();
}

// Finds the type a value has at run time. Null gives no type, and neither does a kind that is not
// listed, so callers must expect a null pointer.
const NativeType* NativeTypes::typeOf(const HostObject& value) const {
    if (value.isNull()) return nullptr;
    const auto& data = value.data();
    if (value.isBoxedPrimitive()) {
        // Indexed by the position of the alternative in HostObject's variant, so the two orders
        // must match: alternative 7 must be the 32-bit integer. Changing the variant without this
        // table would give wrong types.
        static constexpr NumberType order[] = {
            NumberType::IsNotNumber, NumberType::BOOL,  NumberType::CHAR,   NumberType::SBYTE,
            NumberType::BYTE,        NumberType::INT16, NumberType::UINT16, NumberType::INT32,
            NumberType::UINT32,      NumberType::INT64, NumberType::UINT64, NumberType::FLOAT,
            NumberType::DOUBLE};
        return number(order[data.index()]);
    }
    if (value.textValue()) return &string();
    if (auto* array = value.get<std::shared_ptr<HostArray>>())
        return &arrayOf((*array)->elementType());
    if (auto* list = value.get<std::shared_ptr<HostList>>()) return &(*list)->type();
    if (auto* map = value.get<std::shared_ptr<HostDictionary>>()) return &(*map)->type();
    if (auto* handle = value.get<engine::ObjectHandle>()) return &of(*handle->type());
    if (auto* e = value.get<HostEnum>()) return e->type;
    if (auto* error = value.get<std::shared_ptr<const HostException>>())
        return &exception((*error)->kind());
    // An interpreted object is reported as Kestrum_Instance, not as its interpreted class.
    if (value.is<std::shared_ptr<Kestrum_Instance>>()) return &kestrumInstance();
    if (value.is<ICLRType*>()) return &core("System.Type");
    // A callback is reported as the general delegate type, since its own delegate type is not
    // looked up here.
    if (value.is<std::shared_ptr<engine::Callable>>()) return &delegate();
    if (value.is<std::shared_ptr<IField>>()) return &core("System.RuntimeFieldHandle");
    if (auto* proxy = value.get<std::shared_ptr<CrossBindProxy>>())
        return &(*proxy)->interfaceType();
    return nullptr;
}

engine::Value NativeTypes::toValue(const HostObject& value) const {
    return std::visit(ValueVisitor{*this}, value.data());
}

// Turns a native value into one for interpreted code. engine::Value knows just one integer and one
// floating kind, so the declared type decides the exact number type; bools and texts keep their
// kind whatever is declared.
HostObject NativeTypes::fromValue(const engine::Value& value, const NativeType& declared) const {
    using engine::ValueKind;
    switch (value.kind()) {
        case ValueKind::Null:
            return nullptr;
        case ValueKind::Bool:
            return value.asBool();
        case ValueKind::Int:
        case ValueKind::Float: {
            // Enums are handled before the number type is read, and a floating value is read as an
            // integer for them.
            if (declared.isEnum()) return declared.enumValue(value.asInt());
            NumberType target = declared.numberType();
            // Without a usable declared number type the value keeps its widest form: 7 declared as
            // System.Object becomes an Int64, while 7 declared as System.Byte becomes a byte.
            if (target == NumberType::IsNotNumber || target == NumberType::INTPTR ||
                target == NumberType::UINTPTR || target == NumberType::DECIMAL)
                target = value.kind() == ValueKind::Int ? NumberType::INT64 : NumberType::DOUBLE;
            VBox box(VBox::stackKindOf(target), target);
            if (value.kind() == ValueKind::Int)
                box.SetDirect(HostObject(value.asInt()));
            else
                box.SetDirect(HostObject(value.asFloat()));
            return box.BoxDefine();
        }
        case ValueKind::Text:
            return HostObject::text(value.asText());
        case ValueKind::Object:
            return value.asObject();
        case ValueKind::Array: {
            // When the declared type is not an array, such as System.Object, the result is an
            // array of objects.
            const NativeType& element = declared.isArray() ? *declared.element() : object();
            auto array = std::make_shared<HostArray>(element, value.asArray().size());
            // Items are written straight into the storage, past the conversion in HostArray::set,
            // because fromValue has already converted them to the element type.
            for (std::size_t i = 0; i < value.asArray().size(); ++i)
                array->items()[i] = fromValue(value.asArray()[i], element);
            return array;
        }
        case ValueKind::Function:
            // Leaves the switch for the throw below, so a function value is refused and not turned
            // into null.
            break;
    }
    throw HostException(HostErrorKind::NotImplemented,
                        "native functions do not enter interpreted code yet");
}
