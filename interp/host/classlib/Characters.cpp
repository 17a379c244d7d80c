/*
 * Classifies UTF-16 code units, maps their case, and publishes both to interpreted code as static
 * members of the character type. The case tests and the case mappings share one table of ranges,
 * searched from the upper-case side by upperRange and from the lower-case side by lowerRange.
 * addCharacters wraps these functions in callbacks that unpack HostObject arguments and box the
 * result, and the overloads taking a string and an index read their character through at. A
 * function sees one code unit at a time, so the two halves of a surrogate pair are judged
 * separately.
 */
#include "interp/host/classlib/ClassLibrary.h"
#include "interp/host/classlib/Library.h"
#include "interp/runtime/NativeTypes.h"

namespace classlib {
namespace {

// Case pairs: an upper-case range and the distance to its lower-case letters.
struct CaseRange {
    char16_t first, last;
    int offset;
    bool alternating;  // upper and lower alternate, upper on even code points
};

// The gaps are deliberate: 0xD7 and its counterpart 0xF7 are the multiplication and division
// signs, not letters. An alternating range must start on an upper-case letter, because the parity
// test counts from first.
constexpr CaseRange cases[] = {
    {u'A', u'Z', 32, false},   {0xC0, 0xD6, 32, false},   {0xD8, 0xDE, 32, false},
    {0x100, 0x12F, 1, true},   {0x132, 0x137, 1, true},   {0x14A, 0x177, 1, true},
    {0x391, 0x3A1, 32, false}, {0x3A3, 0x3AB, 32, false}, {0x410, 0x42F, 32, false},
    {0x400, 0x40F, 80, false}, {0x460, 0x481, 1, true},   {0x48A, 0x4BF, 1, true},
    {0x1E00, 0x1E95, 1, true}, {0x1EA0, 0x1EFF, 1, true}, {0xFF21, 0xFF3A, 32, false},
};

const CaseRange* upperRange(char16_t c) {
    for (const CaseRange& r : cases)
        if (c >= r.first && c <= r.last && (!r.alternating || (c - r.first) % 2 == 0)) return &r;
    return nullptr;
}

const CaseRange* lowerRange(char16_t c) {
    for (const CaseRange& r : cases) {
        // Computed as int, so a small c gives a negative number that matches no range instead of
        // wrapping round. For 'a', 97 - 32 = 65 lies in A to Z; for 0x101, 0x101 - 1 = 0x100 is an
        // even distance from first.
        int u = c - r.offset;
        if (u >= r.first && u <= r.last && (!r.alternating || (u - r.first) % 2 == 0)) return &r;
    }
    return nullptr;
}

}  // namespace

bool isUpper(char16_t c) {
    return upperRange(c) != nullptr;
}

bool isLower(char16_t c) {
    // These lower-case characters have no partner in the table, so lowerRange cannot find them.
    return lowerRange(c) != nullptr || c == 0xDF || c == 0xFF || c == 0xAA || c == 0xB5 ||
           c == 0xBA;
}

char16_t toUpper(char16_t c) {
    const CaseRange* r = lowerRange(c);
    // The partner of 0xFF is 0x178, far from the offset of 32 used by its neighbours, so the pair
    // is handled outside the table here and in toLower.
    if (c == 0xFF) return 0x178;
    return r ? static_cast<char16_t>(c - r->offset) : c;
}

char16_t toLower(char16_t c) {
    const CaseRange* r = upperRange(c);
    if (c == 0x178) return 0xFF;
    return r ? static_cast<char16_t>(c + r->offset) : c;
}

bool isLetter(char16_t c) {
    if (isUpper(c) || isLower(c)) return true;
    // Covers letters without case as well; the exclusions inside the Greek and Cyrillic blocks are
    // signs and combining marks.
    return (c >= 0x100 && c <= 0x2AF) || (c >= 0x370 && c <= 0x3FF && c != 0x37E && c != 0x387) ||
           (c >= 0x400 && c <= 0x52F && !(c >= 0x482 && c <= 0x489)) ||
           (c >= 0x5D0 && c <= 0x5EA) || (c >= 0x620 && c <= 0x64A) ||
           (c >= 0x3041 && c <= 0x3096) || (c >= 0x30A1 && c <= 0x30FA) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF);
}

bool isDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= 0x660 && c <= 0x669) || (c >= 0xFF10 && c <= 0xFF19);
}

bool isWhiteSpace(char16_t c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0xA0 || c == 0x85 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

bool isPunctuation(char16_t c) {
    if (c < 0x80) {
        // The ASCII characters $ + < = > ^ ` | ~ are left out because Unicode classes them as
        // symbols. The full-width dollar and plus signs are excluded below for the same reason.
        static constexpr std::u16string_view marks = u"!\"#%&'()*,-./:;?@[\\]_{}";
        return marks.find(c) != std::u16string_view::npos;
    }
    return c == 0xA1 || c == 0xA7 || c == 0xAB || c == 0xB6 || c == 0xB7 || c == 0xBB ||
           c == 0xBF || (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) ||
           (c >= 0x3001 && c <= 0x3003) || (c >= 0x3008 && c <= 0x3011) ||
           (c >= 0xFF01 && c <= 0xFF0F && c != 0xFF04 && c != 0xFF0B);
}

}  // namespace classlib

using namespace classlib;

namespace {

using Args = std::vector<HostObject>;

char16_t at(const HostObject& text, const HostObject& index) {
    // The parameter hides the function of the same name, hence the qualification. The index counts
    // UTF-16 units, so the text is converted before its length is checked.
    std::u16string t = utf16(classlib::text(text, "s"));
    int64_t i = integer(index);
    if (i < 0 || i >= static_cast<int64_t>(t.size())) outOfRange("index");
    return t[i];
}

}  // namespace

void ClassLibrary::addCharacters() {
    const NativeType& character = number(NumberType::CHAR);
    const NativeType* s = &text();
    struct Test {
        const char* name;
        bool (*test)(char16_t);
    };
    for (Test t :
         {Test{"IsLetter", isLetter}, Test{"IsDigit", isDigit}, Test{"IsWhiteSpace", isWhiteSpace},
          Test{"IsUpper", isUpper}, Test{"IsLower", isLower}, Test{"IsPunctuation", isPunctuation},
          Test{"IsLetterOrDigit", [](char16_t c) { return isLetter(c) || isDigit(c); }},
          Test{"IsNumber", isDigit}}) {
        // The callback outlives the loop, so it copies t instead of referring to it.
        staticMethod(character, t.name, {&character}, &boolean(), [t](const HostObject&, Args& a) {
            return HostObject(t.test(static_cast<char16_t>(integer(a[0]))));
        });
        staticMethod(character, t.name, {s, &int32()}, &boolean(), [t](const HostObject&, Args& a) {
            return HostObject(t.test(at(a[0], a[1])));
        });
    }
    // The case table knows no culture, so both names share one body.
    for (const char* name : {"ToUpper", "ToUpperInvariant"})
        staticMethod(character, name, {&character}, &character, [](const HostObject&, Args& a) {
            return HostObject(toUpper(static_cast<char16_t>(integer(a[0]))));
        });
    for (const char* name : {"ToLower", "ToLowerInvariant"})
        staticMethod(character, name, {&character}, &character, [](const HostObject&, Args& a) {
            return HostObject(toLower(static_cast<char16_t>(integer(a[0]))));
        });
    staticMethod(character, "Parse", {s}, &character, [](const HostObject&, Args& a) {
        std::u16string t = utf16(classlib::text(a[0], "s"));
        // Length is in UTF-16 units: empty text fails, and so does one character stored as a
        // surrogate pair.
        if (t.size() != 1)
            fail(HostErrorKind::Format, "String must be exactly one character long.");
        return HostObject(t[0]);
    });
    staticMethod(
        character, "GetNumericValue", {&character}, &number(NumberType::DOUBLE),
        [](const HostObject&, Args& a) {
            auto c = static_cast<char16_t>(integer(a[0]));
            // '7' gives 7.0; -1.0 marks a character outside '0' to '9'.
            return HostObject(c >= u'0' && c <= u'9' ? static_cast<double>(c - u'0') : -1.0);
        });
    staticMethod(character, "ToString", {&character}, s,
                 [](const HostObject&, Args& a) { return HostObject::text(textOf(a[0])); });
}
