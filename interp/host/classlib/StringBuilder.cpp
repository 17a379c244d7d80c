/*
 * Registers System.Text.StringBuilder as a library class whose objects are Builder instances
 * holding mutable UTF-16 text. Arguments are turned into UTF-16 by piece, positions are checked by
 * position or by a range test in the lambda, and the text is then changed in place. The editing
 * methods return the receiver itself, so chained calls all work on one object. Text is converted
 * to UTF-8 when it leaves as a string.
 */
#include "interp/host/classlib/ClassLibrary.h"
#include "interp/host/classlib/Library.h"
#include "interp/host/classlib/TextFormat.h"
#include "interp/runtime/HostArray.h"
#include "interp/runtime/NativeTypes.h"

using namespace classlib;

namespace {

using Args = std::vector<HostObject>;

// The builder's text is kept in UTF-16 so that its indexer and lengths count characters.
class Builder : public LibraryObject {
  public:
    // The capacity is a number to report and nothing more: the text grows past it freely and no
    // method reserves memory from it.
    explicit Builder(const NativeType& type, std::u16string text = {}, int32_t capacity = 16)
        : LibraryObject(type), text(std::move(text)), capacity(capacity) {}
    std::string toText() const override { return utf8(text); }
    std::u16string text;
    int32_t capacity;
};

// The reference points into the object that self holds, so changes made through it are seen by
// every holder of that builder.
Builder& builder(const HostObject& self) {
    return as<Builder>(self);
}

// The limit itself is accepted, because inserting at the end of the text is valid. Callers that
// read or write a character must reject it themselves. The sign is tested before the cast to
// unsigned, where -1 would turn into a huge number.
std::size_t position(const HostObject& i, std::size_t limit, const char* param) {
    int64_t at = integer(i);
    if (at < 0 || static_cast<uint64_t>(at) > limit) outOfRange(param);
    return static_cast<std::size_t>(at);
}

// A null array, or a value that is no array, gives an empty text.
std::u16string charsOf(const HostObject& array) {
    std::u16string out;
    if (auto* a = array.get<std::shared_ptr<HostArray>>(); a && *a)
        for (const HostObject& c : (*a)->values()) out += static_cast<char16_t>(integer(c));
    return out;
}

// A value appended or inserted: characters are themselves, everything else its text.
std::u16string piece(const HostObject& value) {
    // Characters and arrays are picked out by the type the value holds, not by the overload
    // called, so a character passed as an object is still added as that character.
    if (const char16_t* c = value.get<char16_t>()) return std::u16string(1, *c);
    if (value.is<std::shared_ptr<HostArray>>()) return charsOf(value);
    return utf16(textOf(value));
}

}  // namespace

void ClassLibrary::addStringBuilder() {
    const NativeType& type = define(Kind::Class, "System.Text", "StringBuilder", &object());
    const NativeType* s = &text();
    const NativeType& int32 = this->int32();
    const NativeType& character = number(NumberType::CHAR);
    const NativeType* self = &type;
    // The captured self is the StringBuilder type, whereas in the methods below the lambda
    // parameter self is the builder object.
    constructor(type, {}, [self](const HostObject&, Args&) { return make<Builder>(*self); });
    constructor(type, {&int32}, [self](const HostObject&, Args& a) {
        if (integer(a[0]) < 0) outOfRange("capacity");
        return make<Builder>(*self, std::u16string(), static_cast<int32_t>(integer(a[0])));
    });
    constructor(type, {s}, [self](const HostObject&, Args& a) {
        // A null text starts an empty builder. The test must come before textValue is
        // dereferenced.
        return make<Builder>(*self, a[0].isNull() ? std::u16string() : utf16(*a[0].textValue()));
    });
    constructor(type, {s, &int32}, [self](const HostObject&, Args& a) {
        return make<Builder>(*self, a[0].isNull() ? std::u16string() : utf16(*a[0].textValue()),
                             static_cast<int32_t>(integer(a[1])));
    });
    Params appended{&object(), s, &character, &arrayOf(character), &boolean()};
    for (NumberType n : {NumberType::SBYTE, NumberType::BYTE, NumberType::INT16, NumberType::UINT16,
                         NumberType::INT32, NumberType::UINT32, NumberType::INT64,
                         NumberType::UINT64, NumberType::FLOAT, NumberType::DOUBLE})
        appended.push_back(&number(n));
    // Each of these fifteen parameter types gets an Append and an Insert overload with the same
    // bodies; piece sorts out the differences when called.
    for (const NativeType* p : appended) {
        method(type, "Append", {p}, self, [](const HostObject& self, Args& a) {
            builder(self).text += piece(a[0]);
            return self;
        });
        method(type, "Insert", {&int32, p}, self, [](const HostObject& self, Args& a) {
            Builder& b = builder(self);
            // An index equal to the length appends. For "abc", 3 is accepted and 4 is out of
            // range.
            b.text.insert(position(a[0], b.text.size(), "index"), piece(a[1]));
            return self;
        });
    }
    method(type, "Append", {&character, &int32}, self, [](const HostObject& self, Args& a) {
        // Tested before the cast to size_t, which would turn a negative count into an enormous
        // one.
        if (integer(a[1]) < 0) outOfRange("repeatCount");
        builder(self).text.append(static_cast<std::size_t>(integer(a[1])),
                                  static_cast<char16_t>(integer(a[0])));
        return self;
    });
    method(type, "Append", {s, &int32, &int32}, self, [](const HostObject& self, Args& a) {
        std::u16string t = piece(a[0]);
        int64_t from = integer(a[1]), count = integer(a[2]);
        // The sum is formed in 64 bits, so two large 32-bit arguments cannot wrap round and pass.
        // With "abcd", start 1 and count 3 reach 4 and are accepted; start 2 and count 3 reach 5
        // and fail.
        if (from < 0 || count < 0 || static_cast<std::size_t>(from + count) > t.size())
            outOfRange("count");
        builder(self).text += t.substr(from, count);
        return self;
    });
    method(type, "AppendLine", {}, self, [](const HostObject& self, Args&) {
        // The line end is a single line feed on every platform.
        builder(self).text += u'\n';
        return self;
    });
    method(type, "AppendLine", {s}, self, [](const HostObject& self, Args& a) {
        builder(self).text += piece(a[0]) + u'\n';
        return self;
    });
    const NativeType& objects = arrayOf(object());
    for (Params params : std::vector<Params>{{s, &object()},
                                             {s, &object(), &object()},
                                             {s, &object(), &object(), &object()},
                                             {s, &objects}})
        method(type, "AppendFormat", params, self, [](const HostObject& self, Args& a) {
            // The first argument is the format; the ones after it fill the placeholders. When
            // there is just one and it is an array, its elements replace it as the values. An
            // array among several arguments remains one value.
            std::vector<HostObject> values(a.begin() + 1, a.end());
            if (a.size() == 2)
                if (auto* array = a[1].get<std::shared_ptr<HostArray>>(); array && *array)
                    values = (*array)->values();
            builder(self).text += utf16(composite(classlib::text(a[0], "format"), values));
            return self;
        });
    method(type, "Remove", {&int32, &int32}, self, [](const HostObject& self, Args& a) {
        Builder& b = builder(self);
        int64_t from = integer(a[0]), count = integer(a[1]);
        // A range that ends exactly at the end of the text is valid, and so is an empty range
        // there.
        if (from < 0 || count < 0 || static_cast<std::size_t>(from + count) > b.text.size())
            outOfRange("length");
        b.text.erase(from, count);
        return self;
    });
    method(type, "Replace", {s, s}, self, [](const HostObject& self, Args& a) {
        Builder& b = builder(self);
        std::u16string from = utf16(classlib::text(a[0], "oldValue")), to = piece(a[1]);
        // An empty search text would match at every position without moving at forward, so the
        // loop below would not end.
        if (from.empty())
            fail(HostErrorKind::Argument, "String cannot be of zero length.", "oldValue");
        std::u16string out;
        std::size_t at = 0;
        // Matches are sought from left to right in the old text, and the search goes on behind
        // each match, so inserted text is not searched again. Replacing "aa" by "b" in "aaa"
        // copies "b", moves at to 2, finds nothing more and adds the remaining "a", giving "ba".
        for (std::size_t next; (next = b.text.find(from, at)) != std::u16string::npos;
             at = next + from.size())
            out += b.text.substr(at, next - at) + to;
        b.text = out + b.text.substr(at);
        return self;
    });
    method(type, "Replace", {&character, &character}, self, [](const HostObject& self, Args& a) {
        // One unit replaces one unit, so this can work in place and the length stays the same.
        for (char16_t& c : builder(self).text)
            if (c == static_cast<char16_t>(integer(a[0]))) c = static_cast<char16_t>(integer(a[1]));
        return self;
    });
    method(type, "Clear", {}, self, [](const HostObject& self, Args&) {
        builder(self).text.clear();
        return self;
    });
    method(type, "get_Length", {}, &int32, [](const HostObject& self, Args&) {
        // Counts UTF-16 units, so a character outside the basic plane counts as two.
        return HostObject(static_cast<int32_t>(builder(self).text.size()));
    });
    method(type, "set_Length", {&int32}, &none(), [](const HostObject& self, Args& a) {
        if (integer(a[0]) < 0) outOfRange("value");
        // A smaller length cuts the text off; a larger one fills it up with NUL characters.
        builder(self).text.resize(static_cast<std::size_t>(integer(a[0])), u'\0');
        return HostObject();
    });
    method(type, "get_Capacity", {}, &int32, [](const HostObject& self, Args&) {
        Builder& b = builder(self);
        // The reported capacity is at least the length: a builder made with 16 that holds 20
        // characters reports 20.
        return HostObject(std::max(b.capacity, static_cast<int32_t>(b.text.size())));
    });
    method(type, "get_Chars", {&int32}, &character, [](const HostObject& self, Args& a) {
        Builder& b = builder(self);
        std::size_t at = position(a[0], b.text.size(), "index");
        // The check in position lets the length through, but no character stands there to be read.
        if (at == b.text.size())
            fail(HostErrorKind::IndexOutOfRange, "Index was outside the bounds of the array.");
        return HostObject(b.text[at]);
    });
    method(type, "set_Chars", {&int32, &character}, &none(), [](const HostObject& self, Args& a) {
        Builder& b = builder(self);
        std::size_t at = position(a[0], b.text.size(), "index");
        // Writing cannot extend the text, so the position just past the last character is refused
        // here.
        if (at == b.text.size()) outOfRange("index");
        b.text[at] = static_cast<char16_t>(integer(a[1]));
        return HostObject();
    });
    method(type, "ToString", {}, s,
           [](const HostObject& self, Args&) { return HostObject::text(builder(self).toText()); });
    method(type, "ToString", {&int32, &int32}, s, [](const HostObject& self, Args& a) {
        Builder& b = builder(self);
        int64_t from = integer(a[0]), count = integer(a[1]);
        if (from < 0 || count < 0 || static_cast<std::size_t>(from + count) > b.text.size())
            outOfRange("length");
        // The range is cut out in UTF-16 before the conversion, because offsets in UTF-8 would
        // count bytes.
        return HostObject::text(utf8(b.text.substr(from, count)));
    });
}
