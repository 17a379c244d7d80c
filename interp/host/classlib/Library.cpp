/*
 * Supplies the shared helpers of the class library: raising host errors, reading numbers and
 * texts, converting between UTF-8 and UTF-16, comparing and hashing values, and calling a member
 * by name. Most value helpers first unwrap a VBox, so that boxed and plain values behave alike.
 * Comparison handles null, text and numbers itself and passes other objects to their own CompareTo
 * through callMember. That call looks in interpreted code first, then in a native base object,
 * then in the methods of a native type.
 */
#include "interp/host/classlib/Library.h"

#include <algorithm>
#include <cmath>

#include "interp/runtime/CrossBindProxy.h"
#include "interp/runtime/HostDictionary.h"
#include "interp/runtime/ICLRType_Sharp.h"
#include "interp/runtime/IKestrum_Environment.h"
#include "interp/runtime/IMethod.h"
#include "interp/runtime/Kestrum_Instance.h"
#include "interp/runtime/MethodParamList.h"
#include "interp/runtime/NativeMethod.h"
#include "interp/runtime/NativeType.h"
#include "interp/runtime/NativeTypes.h"
#include "interp/runtime/ThreadContext.h"
#include "interp/runtime/VBox.h"
#include "interp/runtime/ValueOnStack.h"

namespace classlib {

// Always throws, so callers may use a value right after the check that leads here.
void fail(HostErrorKind kind, const std::string& message, const std::string& paramName) {
    throw HostException(kind, message, nullptr, paramName);
}

void nullReference() {
    fail(HostErrorKind::NullReference, "Object reference not set to an instance of an object.");
}

void outOfRange(const std::string& paramName) {
    fail(HostErrorKind::ArgumentOutOfRange,
         "Specified argument was out of the range of valid values.", paramName);
}

// An enumeration gives its stored value directly. Other values go through a VBox set up as INT64,
// and the result is read from its v64 field.
int64_t integer(const HostObject& value) {
    if (const HostEnum* e = value.get<HostEnum>()) return e->value;
    VBox reading(NumberOnStack::Int64, NumberType::INT64);
    reading.SetDirect(value);
    return reading.v64;
}

double real(const HostObject& value) {
    if (const double* d = value.get<double>()) return *d;
    if (const float* f = value.get<float>()) return *f;
    // Unsigned 64-bit values are handled before the integer fallback, because a signed reading
    // would make those from 2^63 upward negative.
    if (const uint64_t* u = value.get<uint64_t>()) return static_cast<double>(*u);
    if (VBox* box = value.box()) return real(box->BoxDefine());
    return static_cast<double>(integer(value));
}

// Returns a reference into the value, without a copy, so the value must outlive it.
const std::string& text(const HostObject& value, const char* paramName) {
    const std::string* t = value.textValue();
    if (!t) fail(HostErrorKind::ArgumentNull, "Value cannot be null.", paramName);
    return *t;
}

std::string textOf(const HostObject& value) {
    if (value.isNull()) return {};
    if (VBox* box = value.box()) return box->BoxDefine().toText();
    return value.toText();
}

std::u16string utf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        char32_t cp = c;
        // The lead byte tells how many bytes follow, and the shifted mask strips its marker bits.
        // For C3 A9, extra is 1, the mask is 1F, C3 leaves 3, and (3 << 6) | 29 gives E9 in
        // hexadecimal.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra) cp = c & (0x3F >> extra);
        ++i;
        // The test on i stops a sequence cut off by the end of the text from reading past it.
        for (int k = 0; k < extra && i < s.size(); ++k, ++i)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
        if (cp >= 0x10000) {
            // Code points above FFFF need a surrogate pair. 1F600 less 10000 is F600, whose upper
            // bits 3D give D83D and whose lower ten bits 200 give DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string utf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        // A high surrogate is joined with the next unit only if that is a low one, and ++i
        // consumes it. A lone surrogate falls through and is written as three bytes.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] < 0xE000)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            // 20AC splits into 2, 02 and 2C, giving the bytes E2 82 AC.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

namespace {

HostObject plain(const HostObject& value) {
    VBox* box = value.box();
    return box ? box->BoxDefine() : value;
}

// Folds ASCII letters alone; other characters compare by their code unit.
char16_t folded(char16_t c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c + 32) : c;
}

template <typename T>
int order(T a, T b) {
    // Comparing avoids the overflow a subtraction could cause, and also works for unsigned sizes.
    return a < b ? -1 : b < a ? 1 : 0;
}

}  // namespace

bool equal(const HostObject& a, const HostObject& b) {
    HostObject left = plain(a), right = plain(b);
    if (left.isNull() || right.isNull()) return left.isNull() && right.isNull();
    // NaN equals itself under Equals, unlike under ==.
    const double* x = left.get<double>();
    const double* y = right.get<double>();
    if (x && y && std::isnan(*x) && std::isnan(*y)) return true;
    const float* f = left.get<float>();
    const float* g = right.get<float>();
    if (f && g && std::isnan(*f) && std::isnan(*g)) return true;
    // Numbers, texts and objects use the dictionary's own key equality, so equal agrees with key
    // lookup apart from the NaN cases above.
    return HostDictionary::KeyEqual()(left, right);
}

int32_t hashOf(const HostObject& value) {
    HostObject v = plain(value);
    if (v.isNull()) return 0;
    // A 32-bit integer is its own hash, and an interpreted object supplies its own.
    if (const int32_t* i = v.get<int32_t>()) return *i;
    if (auto* instance = v.get<std::shared_ptr<Kestrum_Instance>>()) return (*instance)->HashCode();
    return static_cast<int32_t>(HostDictionary::KeyHash()(v));
}

// Decides in three steps: letters without case, then length, then case. So "ab" comes before "ABC"
// by length, and "a" before "A" by the last step, which ignoreCase leaves out.
int compareText(std::u16string_view a, std::u16string_view b, bool ignoreCase) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (folded(a[i]) != folded(b[i])) return order(folded(a[i]), folded(b[i]));
    if (a.size() != b.size()) return order(a.size(), b.size());
    if (ignoreCase) return 0;
    // Alike but for case: the lower-case letter sorts first.
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return a[i] > b[i] ? -1 : 1;
    return 0;
}

int compare(const HostObject& a, const HostObject& b) {
    HostObject left = plain(a), right = plain(b);
    // Null sorts before everything else, and two nulls are equal.
    if (left.isNull() || right.isNull()) return left.isNull() ? (right.isNull() ? 0 : -1) : 1;
    const std::string* lt = left.textValue();
    const std::string* rt = right.textValue();
    if (lt && rt) return compareText(utf16(*lt), utf16(*rt), false);
    if (left.isBoxedPrimitive() || left.is<HostEnum>()) {
        if (left.is<double>() || left.is<float>()) {
            double x = real(left), y = real(right);
            // NaN sorts before other numbers and equals itself. Without this, order would return 0
            // for NaN against any number, and sorting would lose a consistent order.
            if (std::isnan(x) || std::isnan(y)) return std::isnan(x) ? (std::isnan(y) ? 0 : -1) : 1;
            return order(x, y);
        }
        // Compared as unsigned, since a signed reading would put values from 2^63 upward below
        // zero.
        if (left.is<uint64_t>())
            return order(*left.get<uint64_t>(), static_cast<uint64_t>(integer(right)));
        return order(integer(left), integer(right));
    }
    HostObject result = callMember(left, "CompareTo", {right});
    return static_cast<int>(integer(result));
}

namespace {

// Matches by name and parameter count, not by parameter types, so the first overload with the
// right count wins. A method with the plain name is preferred to an explicit implementation such
// as "System.IComparable.CompareTo".
std::shared_ptr<IMethod> interpretedMember(ICLRType& type, std::string_view name,
                                           std::size_t count) {
    for (auto& m : type.GetMethods(std::string(name)))
        if (!m->isStatic() && m->ParamList().Count() == count) return m;
    // An explicit implementation carries the interface's name before its own.
    std::string suffix = "." + std::string(name);
    for (auto& m : type.GetAllMethods())
        if (!m->isStatic() && m->Name().ends_with(suffix) && m->ParamList().Count() == count)
            return m;
    return nullptr;
}

}  // namespace

// Takes the arguments by value, so changes made to the vector during the call stay here.
// callMemberWith works on the caller's own vector instead.
HostObject callMember(const HostObject& target, std::string_view name,
                      std::vector<HostObject> args) {
    return callMemberWith(target, name, args);
}

HostObject callMemberWith(const HostObject& target, std::string_view name,
                          std::vector<HostObject>& args) {
    HostObject self = plain(target);
    if (self.isNull()) nullReference();
    // A native proxy of an interpreted object answers for it under any interface.
    if (const auto* proxy = self.get<std::shared_ptr<CrossBindProxy>>(); proxy && *proxy)
        self = HostObject((*proxy)->instPointer());
    if (auto* instance = self.get<std::shared_ptr<Kestrum_Instance>>()) {
        ICLRType* type = (*instance)->type();
        std::shared_ptr<IMethod> method =
            type ? interpretedMember(*type, name, args.size()) : nullptr;
        if (method) {
            HostObject result = method->Invoke(ThreadContext::activeContext(), self, args);
            // The plain value is taken before UnUseResult gives up the raw result, as the box may
            // depend on it.
            HostObject out = plain(result);
            ValueOnStack::UnUseResult(result);
            return out;
        }
        // An interpreted object without a matching method passes the call to its native base
        // object, if it has one, with the same arguments.
        if (HostObject base = (*instance)->system_base(); !base.isNull())
            return callMemberWith(base, name, args);
    }
    // A library object knows its own type. For other values the active context is asked, so
    // without a context the type stays null and the call ends in MissingMember.
    const NativeType* type = nullptr;
    if (const auto* library = self.get<std::shared_ptr<LibraryObject>>())
        type = &(*library)->type();
    // Registry-backed objects, numbers and texts: the reflection service knows their type.
    if (ThreadContext* context = ThreadContext::activeContext(); !type && context)
        type = context->environment().nativeTypes().typeOf(self);
    if (type)
        for (const auto& m : type->methods())
            if (m->name() == name && !m->isStatic() && m->parameters().size() == args.size())
                return m->invoke(self, args);
    fail(HostErrorKind::MissingMember, "Method not found: " + std::string(name));
}

}  // namespace classlib
