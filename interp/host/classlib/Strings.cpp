/*
 * Registers System.String, the enums StringComparison and StringSplitOptions, and StringComparer.
 * Strings are held as UTF-8 while interpreted code indexes them in UTF-16 units, so members that
 * deal in positions decode with chars, work on a U16 and encode again with out. Members that need
 * no positions, such as Contains, Concat and Join, stay on the UTF-8 text. The helpers hold the
 * algorithms; the lambdas in addStrings unpack arguments and choose flags. Ordering goes through
 * compared, and equality without a comparison argument through sameText.
 */
#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "interp/host/classlib/ClassLibrary.h"
#include "interp/host/classlib/Library.h"
#include "interp/host/classlib/NumberFormat.h"
#include "interp/host/classlib/TextFormat.h"
#include "interp/runtime/HostArray.h"
#include "interp/runtime/HostList.h"
#include "interp/runtime/NativeTypes.h"

using namespace classlib;

namespace {

using Args = std::vector<HostObject>;
using U16 = std::u16string;

// Gives the receiver's text and fails as a null reference if the value holds none. The reference
// points into s and is valid only as long as that value is.
const std::string& self(const HostObject& s) {
    const std::string* t = s.textValue();
    if (!t) nullReference();
    return *t;
}

// Decodes the whole text on each call, so callers keep the result in a local instead of calling
// again.
U16 chars(const HostObject& s) {
    return utf16(self(s));
}

HostObject out(const U16& s) {
    return HostObject::text(utf8(s));
}

char16_t charOf(const HostObject& c) {
    return static_cast<char16_t>(integer(c));
}

// The null test comes first so that the failure names the argument; elementsOf then takes the
// elements out of the sequence.
std::vector<HostObject> itemsOf(const HostObject& value) {
    if (value.isNull()) fail(HostErrorKind::ArgumentNull, "Value cannot be null.", "values");
    return elementsOf(value);
}

// Null and an empty array both give an empty set, which trimmed and split take to mean white
// space.
U16 charSet(const HostObject& array) {
    U16 set;
    if (auto* a = array.get<std::shared_ptr<HostArray>>(); a && *a)
        for (const HostObject& c : (*a)->values()) set += charOf(c);
    return set;
}

bool isSpace(char16_t c) {
    return isWhiteSpace(c);
}

// Trim: which ends, and the characters (blanks when none are given).
U16 trimmed(const U16& s, const U16& set, bool start, bool end) {
    // The set is captured by reference, which is enough because strip does not outlive the call.
    auto strip = [&set](char16_t c) { return set.empty() ? isSpace(c) : set.find(c) != U16::npos; };
    // The kept part is the half-open range from a to b, and both loops stop when the ends meet, so
    // a text of nothing but stripped characters gives an empty result. For "xxabx" with the set
    // "x", a becomes 2 and b becomes 4, leaving "ab".
    std::size_t a = 0, b = s.size();
    while (start && a < b && strip(s[a])) ++a;
    while (end && b > a && strip(s[b - 1])) --b;
    return s.substr(a, b - a);
}

char16_t lower(char16_t c) {
    return toLower(c);
}

char16_t upper(char16_t c) {
    return toUpper(c);
}

// Takes its own copy and changes it unit by unit. The length stays the same, so a position found
// in a mapped text is also valid in the original.
U16 mapped(U16 s, char16_t (*f)(char16_t)) {
    for (char16_t& c : s) c = f(c);
    return s;
}

// StringComparison: 0..3 culture and invariant (case, ignore case), 4 ordinal, 5 ordinal ignoring
// case.
bool ignoresCase(const HostObject& comparison) {
    // The odd values are the ones that ignore case: 5 % 2 is 1, while 4 % 2 is 0.
    return integer(comparison) % 2 == 1;
}

// Ignoring case, both texts are mapped to lower case and then searched unit by unit. The result is
// a position in s itself, since mapping keeps lengths.
std::size_t find(const U16& s, const U16& what, std::size_t from, bool ignoreCase) {
    if (!ignoreCase) return s.find(what, from);
    return mapped(s, lower).find(mapped(what, lower), from);
}

// The range may end exactly at size. For size 5, start 3 with length 2 passes, start 3 with length
// 3 fails, and start 5 with length 0 passes. The sum is made in 64 bits, so 32-bit arguments
// cannot overflow it, and the sign tests come before the cast to unsigned.
void checkRange(int64_t start, int64_t length, std::size_t size, const char* param) {
    if (start < 0 || length < 0 || static_cast<std::size_t>(start + length) > size)
        outOfRange(param);
}

HostObject indexOf(const HostObject& s, const U16& what, int64_t from, int64_t count,
                   bool ignoreCase) {
    U16 text = chars(s);
    // A start equal to the length is allowed and leaves an empty stretch to search.
    if (from < 0 || from > static_cast<int64_t>(text.size())) outOfRange("startIndex");
    // A negative count stands for the rest of the text; overloads without a count pass -1.
    if (count < 0) count = static_cast<int64_t>(text.size()) - from;
    checkRange(from, count, text.size(), "count");
    // The text is cut at the end of the window but not at its start, so a match must lie wholly
    // inside and the result still counts from the beginning. Searching "hello" for "lo" from 0
    // over 4 characters looks at "hell" and gives -1.
    std::size_t at = find(text.substr(0, from + count), what, from, ignoreCase);
    return HostObject(at == U16::npos ? -1 : static_cast<int32_t>(at));
}

// Here from is the last character a match may cover, not the last place it may begin; a negative
// value stands for the end of the text. An empty text gives -1 before the start is looked at.
HostObject lastIndexOf(const HostObject& s, const U16& what, int64_t from) {
    U16 text = chars(s);
    if (text.empty()) return HostObject(-1);
    if (from < 0) from = static_cast<int64_t>(text.size()) - 1;
    if (from >= static_cast<int64_t>(text.size())) outOfRange("startIndex");
    // Turns the last covered character into the last possible beginning. For "ababab", "ab" and
    // from 4, the limit is 5 - 2 = 3, and the match found begins at 2. The min keeps the
    // subtraction from going below zero when the sought text is longer than the stretch.
    std::size_t limit =
        what.size() == 1 ? from : from + 1 - std::min<int64_t>(from + 1, what.size());
    std::size_t at = text.rfind(what, what.size() == 1 ? from : limit);
    // Needed when the limit was held at zero: searching "abc" for "abc" from 1 finds a match at 0,
    // but it ends beyond character 1, so the result is -1.
    if (at != U16::npos && at + what.size() > static_cast<std::size_t>(from) + 1) at = U16::npos;
    return HostObject(at == U16::npos ? -1 : static_cast<int32_t>(at));
}

U16 replaced(const U16& s, const U16& from, const U16& to) {
    // An empty search text would match without at ever advancing, and the loop below would run
    // forever.
    if (from.empty()) fail(HostErrorKind::Argument, "String cannot be of zero length.", "oldValue");
    U16 out;
    std::size_t at = 0;
    // The search resumes behind each match in the unchanged source, so replacements are not
    // themselves replaced. In "aaa", "aa" by "b" gives "ba".
    for (std::size_t next; (next = s.find(from, at)) != U16::npos; at = next + from.size())
        out += s.substr(at, next - at) + to;
    return out + s.substr(at);
}

HostObject split(const HostObject& s, const U16& separators, bool removeEmpty,
                 const NativeType& array) {
    U16 text = chars(s);
    std::vector<U16> parts;
    U16 current;
    for (char16_t c : text) {
        // With no separators given, white space separates.
        bool separates = separators.empty() ? isSpace(c) : separators.find(c) != U16::npos;
        if (!separates) {
            current += c;
            continue;
        }
        parts.push_back(current);
        current.clear();
    }
    // The part after the last separator is added even if empty, so n separators make n + 1 parts:
    // "a,,b" gives "a", "" and "b", and an empty text gives one empty part.
    parts.push_back(current);
    // Runs after splitting, so it drops empty parts at the ends as well as in the middle. If no
    // part is left, the result is an array of length zero.
    if (removeEmpty) std::erase_if(parts, [](const U16& p) { return p.empty(); });
    // The element type is taken from the array type handed in, so the result has the type the
    // method was registered to return.
    auto result = std::make_shared<HostArray>(*array.element(), parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) result->put(i, out(parts[i]));
    return result;
}

// Does not check the range: start + count must be at most the number of items, and callers with
// arguments from outside have to run checkRange first. A null separator counts as empty.
HostObject join(const HostObject& separator, const std::vector<HostObject>& items,
                std::size_t start, std::size_t count) {
    std::string sep = separator.isNull() ? std::string() : self(separator);
    std::string joined;
    for (std::size_t i = start; i < start + count; ++i) {
        // Compared with start rather than 0, so joining a part of the list does not begin with a
        // separator.
        if (i > start) joined += sep;
        joined += textOf(items[i]);
    }
    return HostObject::text(joined);
}

HostObject padded(const HostObject& s, const HostObject& width, char16_t with, bool left) {
    int64_t w = integer(width);
    if (w < 0) outOfRange("totalWidth");
    U16 text = chars(s);
    // A text that is already wide enough is returned as the same value. This also keeps the
    // subtraction below from wrapping round.
    if (static_cast<int64_t>(text.size()) >= w) return s;
    // The width is the total, not the amount added: "abc" padded to 5 gets two characters.
    U16 pad(static_cast<std::size_t>(w) - text.size(), with);
    return out(left ? pad + text : text + pad);
}

// Reduces a comparison result to -1, 0 or 1, for members that should not expose a raw difference.
int sign(int v) {
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

int ordinal(const U16& a, const U16& b) {
    std::size_t n = std::min(a.size(), b.size());
    // The first unequal unit decides, and its difference is the result: "abc" against "abd" gives
    // -1. The units are promoted to int before subtraction, so the result can be negative. If one
    // text begins with the other, the difference in length decides: "ab" against "abcd" gives -2.
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return a[i] - b[i];
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

int compared(const HostObject& a, const HostObject& b, bool ignoreCase, bool isOrdinal) {
    // Null sorts before any text and equals null. This must be settled first, because chars fails
    // on null.
    if (a.isNull() || b.isNull()) return a.isNull() ? (b.isNull() ? 0 : -1) : 1;
    U16 x = chars(a), y = chars(b);
    // Case is folded to upper here, and the choice affects the order: '_' lies between 'Z' and
    // 'a', so "a" sorts before "_" when folded to upper and would sort after it when folded to
    // lower.
    if (isOrdinal) return ignoreCase ? ordinal(mapped(x, upper), mapped(y, upper)) : ordinal(x, y);
    return compareText(x, y, ignoreCase);
}

// Compares the stored UTF-8 directly, without decoding. Two nulls are equal; a text and a value
// that is no text are not, which is what Equals with an object argument relies on.
bool sameText(const HostObject& a, const HostObject& b) {
    const std::string* l = a.textValue();
    const std::string* r = b.textValue();
    return l && r ? *l == *r : a.isNull() && b.isNull();
}

// StringComparer.Ordinal and its kin: the comparison they stand for.
class TextComparer : public LibraryObject {
  public:
    TextComparer(const NativeType& type, bool ignoreCase, bool isOrdinal)
        : LibraryObject(type), ignoreCase(ignoreCase), isOrdinal(isOrdinal) {}
    // Constant because one comparer object is handed out again and again by its getter.
    const bool ignoreCase, isOrdinal;
};

}  // namespace

void ClassLibrary::addStrings() {
    const NativeType& string = text();
    const NativeType& object = this->object();
    const NativeType& boolean = this->boolean();
    const NativeType& int32 = this->int32();
    const NativeType& character = number(NumberType::CHAR);
    // This local hides the helper function chars, so the lambdas below write ::chars to reach it.
    // In the same way the parameter self hides the helper ::self.
    const NativeType& chars = arrayOf(character);
    const NativeType& strings = arrayOf(string);
    const NativeType& objects = arrayOf(object);
    const NativeType& comparison =
        defineEnum("System", "StringComparison",
                   {"CurrentCulture", "CurrentCultureIgnoreCase", "InvariantCulture",
                    "InvariantCultureIgnoreCase", "Ordinal", "OrdinalIgnoreCase"});
    const NativeType& options =
        defineEnum("System", "StringSplitOptions", {"None", "RemoveEmptyEntries"});
    const NativeType* s = &string;

    staticField(string, "Empty", string, [](const HostObject&) { return HostObject::text(""); });
    // String constructors return the finished value instead of filling in the receiver. A null
    // array makes an empty string.
    constructor(string, {&chars}, [](const HostObject&, Args& a) {
        return a[0].isNull() ? HostObject::text("") : out(charSet(a[0]));
    });
    constructor(string, {&chars, &int32, &int32}, [](const HostObject&, Args& a) {
        U16 all = charSet(a[0]);
        // A null array has become an empty text by now, so only start 0 with length 0 passes for
        // it.
        checkRange(integer(a[1]), integer(a[2]), all.size(), "startIndex");
        return out(all.substr(integer(a[1]), integer(a[2])));
    });
    constructor(string, {&character, &int32}, [](const HostObject&, Args& a) {
        // Has to precede the cast to size_t, where a negative count would become a huge length.
        if (integer(a[1]) < 0) outOfRange("count");
        return out(U16(static_cast<std::size_t>(integer(a[1])), charOf(a[0])));
    });

    method(string, "get_Length", {}, &int32, [](const HostObject& self, Args&) {
        const std::string& t = ::self(self);
        // For ASCII text, bytes and UTF-16 units are equal in number, so decoding can be skipped.
        // Otherwise the text has to be decoded: "é" takes two bytes but has length 1.
        return HostObject(static_cast<int32_t>(isAscii(t) ? t.size() : utf16(t).size()));
    });
    method(string, "get_Chars", {&int32}, &character, [](const HostObject& self, Args& a) {
        const std::string& t = ::self(self);
        int64_t i = integer(a[0]);
        // ASCII text can be indexed by byte, which spares decoding the whole string for every
        // character read. Both branches must fail in the same way for a bad index.
        if (isAscii(t)) {
            if (i < 0 || i >= static_cast<int64_t>(t.size()))
                fail(HostErrorKind::IndexOutOfRange, "Index was outside the bounds of the array.");
            return HostObject(static_cast<char16_t>(t[i]));
        }
        U16 u = utf16(t);
        if (i < 0 || i >= static_cast<int64_t>(u.size()))
            fail(HostErrorKind::IndexOutOfRange, "Index was outside the bounds of the array.");
        return HostObject(u[i]);
    });

    // Concat: nulls add nothing, an array argument joins its elements.
    auto concat = [](const HostObject&, Args& a) {
        std::vector<HostObject> parts = a;
        // Only a lone argument is opened up as a list of parts. A lone null must not get there,
        // since itemsOf fails on null; it stays as a single part.
        if (a.size() == 1 && !a[0].isNull()) parts = itemsOf(a[0]);
        std::string joined;
        for (const HostObject& p : parts) joined += textOf(p);
        return HostObject::text(joined);
    };
    for (Params params : std::vector<Params>{{&object},
                                             {&object, &object},
                                             {&object, &object, &object},
                                             {&object, &object, &object, &object},
                                             {s, s},
                                             {s, s, s},
                                             {s, s, s, s},
                                             {&objects},
                                             {&strings}})
        staticMethod(string, "Concat", params, s, concat);
    for (Params params : std::vector<Params>{
             {s, &object}, {s, &object, &object}, {s, &object, &object, &object}, {s, &objects}})
        staticMethod(string, "Format", params, s, [](const HostObject&, Args& a) {
            std::vector<HostObject> values(a.begin() + 1, a.end());
            // A lone array supplies the values for the placeholders; next to other arguments an
            // array would count as one value.
            if (a.size() == 2 && a[1].is<std::shared_ptr<HostArray>>()) values = itemsOf(a[1]);
            return HostObject::text(composite(classlib::text(a[0], "format"), values));
        });
    staticMethod(string, "Join", {s, &strings}, s, [](const HostObject&, Args& a) {
        auto items = itemsOf(a[1]);
        return join(a[0], items, 0, items.size());
    });
    staticMethod(string, "Join", {s, &objects}, s, [](const HostObject&, Args& a) {
        auto items = itemsOf(a[1]);
        return join(a[0], items, 0, items.size());
    });
    staticMethod(string, "Join", {s, &strings, &int32, &int32}, s, [](const HostObject&, Args& a) {
        auto items = itemsOf(a[1]);
        // join indexes the items without checking, so the range has to be verified here.
        checkRange(integer(a[2]), integer(a[3]), items.size(), "startIndex");
        return join(a[0], items, integer(a[2]), integer(a[3]));
    });
    genericMethod(string, "Join", true, 1, 2, [&string](std::span<const NativeType* const> t) {
        // Runs with the type argument in t and builds the parameter type from it, so that a call
        // with int gets a parameter of type IEnumerable of int. The generic definition must
        // already be registered at that point, because the result of find is dereferenced
        // directly.
        const NativeType& sequence = string.types().instantiate(
            *string.types().find("System.Collections.Generic.IEnumerable`1"), {t[0]});
        return std::make_shared<const NativeMethod>(string, "Join", true,
                                                    Params{&string, &sequence}, &string,
                                                    [](const HostObject&, Args& a) {
                                                        auto items = itemsOf(a[1]);
                                                        return join(a[0], items, 0, items.size());
                                                    });
    });
    // A separate overload for sequences of strings, which needs no type argument; the work is the
    // same as in the generic one.
    staticMethod(string, "Join", {s, &generic("System.Collections.Generic.IEnumerable`1", {s})}, s,
                 [](const HostObject&, Args& a) {
                     auto items = itemsOf(a[1]);
                     return join(a[0], items, 0, items.size());
                 });

    // The captured reference names the NativeType itself and not the local, so it remains usable
    // after addStrings returns, as long as the type exists.
    method(string, "Split", {&chars}, &strings, [&strings](const HostObject& self, Args& a) {
        return split(self, charSet(a[0]), false, strings);
    });
    method(string, "Split", {&chars, &options}, &strings,
           [&strings](const HostObject& self, Args& a) {
               // The value 1 is RemoveEmptyEntries, the second name of the options enum.
               return split(self, charSet(a[0]), integer(a[1]) == 1, strings);
           });
    method(string, "Split", {&character, &options}, &strings,
           [&strings](const HostObject& self, Args& a) {
               // A set of one character is never empty, so this overload does not fall back to
               // white space.
               return split(self, U16(1, charOf(a[0])), integer(a[1]) == 1, strings);
           });
    method(string, "Substring", {&int32}, s, [](const HostObject& self, Args& a) {
        U16 t = ::chars(self);
        int64_t from = integer(a[0]);
        // A start equal to the length is valid and gives an empty string.
        if (from < 0 || from > static_cast<int64_t>(t.size())) outOfRange("startIndex");
        return out(t.substr(from));
    });
    method(string, "Substring", {&int32, &int32}, s, [](const HostObject& self, Args& a) {
        U16 t = ::chars(self);
        checkRange(integer(a[0]), integer(a[1]), t.size(), "length");
        return out(t.substr(integer(a[0]), integer(a[1])));
    });

    // IndexOf and LastIndexOf of characters and texts, from a position and over a count.
    auto needle = [](const HostObject& v) {
        // Tells the argument apart by what it holds, so one set of lambdas serves both the
        // character and the text overloads. The U16 after fail gives that branch the same type as
        // the others.
        return v.textValue() ? utf16(*v.textValue())
               : v.isNull()
                   ? (fail(HostErrorKind::ArgumentNull, "Value cannot be null.", "value"), U16())
                   : U16(1, charOf(v));
    };
    // Registers each search once for a character and once for a text. The -1 passed as count or
    // start asks the helper for its default, the rest or the end of the text.
    for (const NativeType* what : {&character, s}) {
        method(string, "IndexOf", {what}, &int32, [needle](const HostObject& self, Args& a) {
            return indexOf(self, needle(a[0]), 0, -1, false);
        });
        method(string, "IndexOf", {what, &int32}, &int32,
               [needle](const HostObject& self, Args& a) {
                   return indexOf(self, needle(a[0]), integer(a[1]), -1, false);
               });
        method(string, "IndexOf", {what, &int32, &int32}, &int32,
               [needle](const HostObject& self, Args& a) {
                   return indexOf(self, needle(a[0]), integer(a[1]), integer(a[2]), false);
               });
        method(string, "LastIndexOf", {what}, &int32, [needle](const HostObject& self, Args& a) {
            return lastIndexOf(self, needle(a[0]), -1);
        });
        method(string, "LastIndexOf", {what, &int32}, &int32,
               [needle](const HostObject& self, Args& a) {
                   return lastIndexOf(self, needle(a[0]), integer(a[1]));
               });
    }
    method(string, "IndexOf", {s, &comparison}, &int32, [needle](const HostObject& self, Args& a) {
        // Of the comparison only the case flag is used; the search itself goes unit by unit for
        // all six values.
        return indexOf(self, needle(a[0]), 0, -1, ignoresCase(a[1]));
    });
    method(string, "IndexOf", {s, &int32, &comparison}, &int32,
           [needle](const HostObject& self, Args& a) {
               return indexOf(self, needle(a[0]), integer(a[1]), -1, ignoresCase(a[2]));
           });
    method(string, "IndexOfAny", {&chars}, &int32, [](const HostObject& self, Args& a) {
        // A null or empty set matches nothing, so the result is -1.
        std::size_t at = ::chars(self).find_first_of(charSet(a[0]));
        return HostObject(at == U16::npos ? -1 : static_cast<int32_t>(at));
    });
    method(string, "LastIndexOfAny", {&chars}, &int32, [](const HostObject& self, Args& a) {
        std::size_t at = ::chars(self).find_last_of(charSet(a[0]));
        return HostObject(at == U16::npos ? -1 : static_cast<int32_t>(at));
    });
    method(string, "Contains", {s}, &boolean, [](const HostObject& self, Args& a) {
        // Searching the bytes is enough as no position is returned, and in valid UTF-8 a match
        // cannot begin in the middle of a character.
        return HostObject(::self(self).find(classlib::text(a[0], "value")) != std::string::npos);
    });
    method(string, "StartsWith", {s}, &boolean, [](const HostObject& self, Args& a) {
        return HostObject(::self(self).starts_with(classlib::text(a[0], "value")));
    });
    method(string, "EndsWith", {s}, &boolean, [](const HostObject& self, Args& a) {
        return HostObject(::self(self).ends_with(classlib::text(a[0], "value")));
    });
    method(string, "StartsWith", {s, &comparison}, &boolean, [](const HostObject& self, Args& a) {
        U16 t = ::chars(self), p = utf16(classlib::text(a[0], "value"));
        // The length test must come first: a shorter text cannot match. The comparison is always
        // ordinal, with only the case flag taken from the argument.
        return HostObject(t.size() >= p.size() && compared(out(t.substr(0, p.size())), out(p),
                                                           ignoresCase(a[1]), true) == 0);
    });
    method(string, "EndsWith", {s, &comparison}, &boolean, [](const HostObject& self, Args& a) {
        U16 t = ::chars(self), p = utf16(classlib::text(a[0], "value"));
        // Without the length test the subtraction would wrap round for a suffix longer than the
        // text: 2 - 3 becomes a huge start, and substr would throw.
        return HostObject(t.size() >= p.size() && compared(out(t.substr(t.size() - p.size())),
                                                           out(p), ignoresCase(a[1]), true) == 0);
    });
    method(string, "Replace", {s, s}, s, [](const HostObject& self, Args& a) {
        // A null replacement deletes the matches.
        return out(replaced(::chars(self), utf16(classlib::text(a[0], "oldValue")),
                            a[1].isNull() ? U16() : utf16(*a[1].textValue())));
    });
    method(string, "Replace", {&character, &character}, s, [](const HostObject& self, Args& a) {
        U16 t = ::chars(self);
        std::replace(t.begin(), t.end(), charOf(a[0]), charOf(a[1]));
        return out(t);
    });
    method(string, "Insert", {&int32, s}, s, [](const HostObject& self, Args& a) {
        U16 t = ::chars(self);
        int64_t at = integer(a[0]);
        // Inserting at the length is allowed and appends.
        if (at < 0 || at > static_cast<int64_t>(t.size())) outOfRange("startIndex");
        return out(t.insert(at, utf16(classlib::text(a[1], "value"))));
    });
    method(string, "Remove", {&int32}, s, [](const HostObject& self, Args& a) {
        U16 t = ::chars(self);
        int64_t at = integer(a[0]);
        // Stricter than Substring: a start equal to the length is refused, as there is no
        // character to remove.
        if (at < 0 || at >= static_cast<int64_t>(t.size())) outOfRange("startIndex");
        return out(t.substr(0, at));
    });
    method(string, "Remove", {&int32, &int32}, s, [](const HostObject& self, Args& a) {
        U16 t = ::chars(self);
        checkRange(integer(a[0]), integer(a[1]), t.size(), "count");
        return out(t.erase(integer(a[0]), integer(a[1])));
    });
    // Says which ends a trimming method works on, so that one loop can register all three names
    // with their overloads.
    struct TrimRow {
        const char* name;
        bool start, end;
    };
    for (TrimRow row : {TrimRow{"Trim", true, true}, TrimRow{"TrimStart", true, false},
                        TrimRow{"TrimEnd", false, true}}) {
        method(string, row.name, {}, s, [row](const HostObject& self, Args&) {
            // The empty set makes trimmed strip white space; a null or empty array in the next
            // overload ends up the same way.
            return out(trimmed(::chars(self), {}, row.start, row.end));
        });
        method(string, row.name, {&chars}, s, [row](const HostObject& self, Args& a) {
            return out(trimmed(::chars(self), charSet(a[0]), row.start, row.end));
        });
        method(string, row.name, {&character}, s, [row](const HostObject& self, Args& a) {
            return out(trimmed(::chars(self), U16(1, charOf(a[0])), row.start, row.end));
        });
    }
    method(string, "PadLeft", {&int32}, s,
           [](const HostObject& self, Args& a) { return padded(self, a[0], ' ', true); });
    method(string, "PadLeft", {&int32, &character}, s,
           [](const HostObject& self, Args& a) { return padded(self, a[0], charOf(a[1]), true); });
    method(string, "PadRight", {&int32}, s,
           [](const HostObject& self, Args& a) { return padded(self, a[0], ' ', false); });
    method(string, "PadRight", {&int32, &character}, s,
           [](const HostObject& self, Args& a) { return padded(self, a[0], charOf(a[1]), false); });
    // Both names get the same mapping, so the result does not depend on a culture.
    for (const char* name : {"ToUpper", "ToUpperInvariant"})
        method(string, name, {}, s,
               [](const HostObject& self, Args&) { return out(mapped(::chars(self), upper)); });
    for (const char* name : {"ToLower", "ToLowerInvariant"})
        method(string, name, {}, s,
               [](const HostObject& self, Args&) { return out(mapped(::chars(self), lower)); });
    method(string, "ToCharArray", {}, &chars, [&character](const HostObject& self, Args&) {
        U16 t = ::chars(self);
        auto array = std::make_shared<HostArray>(character, t.size());
        // The array is filled from a decoded copy, so writing to it later does not touch the
        // string.
        for (std::size_t i = 0; i < t.size(); ++i) array->put(i, t[i]);
        return HostObject(array);
    });
    method(string, "ToString", {}, s, [](const HostObject& self, Args&) { return self; });
    method(string, "GetHashCode", {}, &int32,
           [](const HostObject& self, Args&) { return HostObject(hashOf(self)); });

    staticMethod(string, "Compare", {s, s}, &int32, [](const HostObject&, Args& a) {
        // The comparison may return other magnitudes, so sign brings it to -1, 0 or 1.
        return HostObject(sign(compared(a[0], a[1], false, false)));
    });
    staticMethod(string, "Compare", {s, s, &boolean}, &int32, [](const HostObject&, Args& a) {
        // The third argument must hold a bool, as it is dereferenced without a test.
        return HostObject(sign(compared(a[0], a[1], *a[2].get<bool>(), false)));
    });
    staticMethod(string, "Compare", {s, s, &comparison}, &int32, [](const HostObject&, Args& a) {
        // Values 4 and 5 are the ordinal ones; the four below them compare by the rules of
        // compareText.
        return HostObject(sign(compared(a[0], a[1], ignoresCase(a[2]), integer(a[2]) >= 4)));
    });
    staticMethod(string, "CompareOrdinal", {s, s}, &int32, [](const HostObject&, Args& a) {
        // Returns the raw difference and not just its sign: "a" against "d" gives -3.
        return HostObject(compared(a[0], a[1], false, true));
    });
    method(string, "CompareTo", {s}, &int32, [](const HostObject& self, Args& a) {
        return HostObject(sign(compared(self, a[0], false, false)));
    });
    method(string, "CompareTo", {&object}, &int32, [](const HostObject& self, Args& a) {
        return HostObject(sign(compared(self, a[0], false, false)));
    });
    method(string, "Equals", {s}, &boolean,
           [](const HostObject& self, Args& a) { return HostObject(sameText(self, a[0])); });
    method(string, "Equals", {&object}, &boolean,
           [](const HostObject& self, Args& a) { return HostObject(sameText(self, a[0])); });
    method(string, "Equals", {s, &comparison}, &boolean, [](const HostObject& self, Args& a) {
        // Null is ruled out first, so no text equals null. Passing true for ordinal means that
        // culture values also compare unit by unit here, with only case folding left to the
        // argument.
        return HostObject(!a[0].isNull() && compared(self, a[0], ignoresCase(a[1]), true) == 0);
    });
    staticMethod(string, "Equals", {s, s}, &boolean,
                 [](const HostObject&, Args& a) { return HostObject(sameText(a[0], a[1])); });
    staticMethod(string, "Equals", {s, s, &comparison}, &boolean, [](const HostObject&, Args& a) {
        if (a[0].isNull() || a[1].isNull()) return HostObject(a[0].isNull() && a[1].isNull());
        return HostObject(compared(a[0], a[1], ignoresCase(a[2]), true) == 0);
    });
    staticMethod(string, "op_Equality", {s, s}, &boolean,
                 [](const HostObject&, Args& a) { return HostObject(sameText(a[0], a[1])); });
    staticMethod(string, "op_Inequality", {s, s}, &boolean,
                 [](const HostObject&, Args& a) { return HostObject(!sameText(a[0], a[1])); });
    staticMethod(string, "IsNullOrEmpty", {s}, &boolean, [](const HostObject&, Args& a) {
        // The null test has to stand first, since a null has no text to ask for its length.
        return HostObject(a[0].isNull() || a[0].textValue()->empty());
    });
    const NativeType& comparer = define(Kind::Class, "System", "StringComparer", &object);
    // With both interfaces on the string type, one comparer object can serve for ordering as well
    // as for equality and hashing.
    setInterfaces(comparer, {&generic("System.Collections.Generic.IComparer`1", {s}),
                             &generic("System.Collections.Generic.IEqualityComparer`1", {s})});
    // This local struct hides the Kind that define takes, so it must stay below the call that uses
    // Kind::Class.
    struct Kind {
        const char* name;
        bool ignoreCase, isOrdinal;
    };
    for (Kind k :
         {Kind{"Ordinal", false, true}, Kind{"OrdinalIgnoreCase", true, true},
          Kind{"InvariantCulture", false, false}, Kind{"InvariantCultureIgnoreCase", true, false},
          Kind{"CurrentCulture", false, false}, Kind{"CurrentCultureIgnoreCase", true, false}}) {
        // Created once at registration and captured by the getter, so repeated reads of the
        // property give the same object.
        HostObject shared = make<TextComparer>(comparer, k.ignoreCase, k.isOrdinal);
        staticMethod(comparer, std::string("get_") + k.name, {}, &comparer,
                     [shared](const HostObject&, Args&) { return shared; });
    }
    method(comparer, "Compare", {s, s}, &int32, [](const HostObject& self, Args& a) {
        const TextComparer& c = as<TextComparer>(self);
        int v = compared(a[0], a[1], c.ignoreCase, c.isOrdinal);
        // Ordinal comparers give the raw difference, like CompareOrdinal; the others give only the
        // sign.
        return HostObject(c.isOrdinal ? v : sign(v));
    });
    method(comparer, "Equals", {s, s}, &boolean, [](const HostObject& self, Args& a) {
        const TextComparer& c = as<TextComparer>(self);
        // Equality is ordinal even for the culture comparers, which keeps it in line with
        // GetHashCode: texts that are equal here also hash the same.
        return HostObject(compared(a[0], a[1], c.ignoreCase, true) == 0);
    });
    method(comparer, "GetHashCode", {s}, &int32, [](const HostObject& self, Args& a) {
        const TextComparer& c = as<TextComparer>(self);
        // Must fold with upper, as compared does when it ignores case. With another folding, two
        // texts could be equal and still have different hashes, and hashed lookups would miss
        // them.
        return HostObject(hashOf(c.ignoreCase ? out(mapped(::chars(a[0]), upper)) : a[0]));
    });
    staticMethod(string, "IsNullOrWhiteSpace", {s}, &boolean, [](const HostObject&, Args& a) {
        if (a[0].isNull()) return HostObject(true);
        U16 t = ::chars(a[0]);
        // An empty string counts as white space too, since all_of is true for an empty range.
        return HostObject(std::all_of(t.begin(), t.end(), isSpace));
    });
}
