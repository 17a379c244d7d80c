#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "interp/runtime/HostException.h"
#include "interp/runtime/HostObject.h"
#include "interp/runtime/LibraryObject.h"

class NativeType;

// What the class-library members share: reading their arguments and receivers, raising the
// library's failures, and calling members of objects whatever side they live on.
namespace classlib {

[[noreturn]] void fail(HostErrorKind kind, const std::string& message,
                       const std::string& paramName = {});
[[noreturn]] void nullReference();
[[noreturn]] void outOfRange(const std::string& paramName);

// The receiver held as shared_ptr<T> (a list, a dictionary); null is a null-reference failure.
template <typename T>
T& held(const HostObject& self) {
    const std::shared_ptr<T>* p = self.get<std::shared_ptr<T>>();
    if (!p || !*p) nullReference();
    return **p;
}

// A library object of class T.
template <typename T>
T& as(const HostObject& value) {
    const auto* p = value.get<std::shared_ptr<LibraryObject>>();
    T* typed = p && *p ? dynamic_cast<T*>(p->get()) : nullptr;
    if (!typed) nullReference();
    return *typed;
}

template <typename T>
T* objectOrNull(const HostObject& value) {
    const auto* p = value.get<std::shared_ptr<LibraryObject>>();
    return p && *p ? dynamic_cast<T*>(p->get()) : nullptr;
}

template <typename T, typename... A>
HostObject make(A&&... args) {
    return HostObject(
        std::shared_ptr<LibraryObject>(std::make_shared<T>(std::forward<A>(args)...)));
}

// Numbers of any kind (interpreter boxes and enumeration values included).
int64_t integer(const HostObject& value);
double real(const HostObject& value);
// A text argument; null is an argument-null failure naming the parameter.
const std::string& text(const HostObject& value, const char* paramName);
// The text a value shows in concatenation and formatting; empty for null.
std::string textOf(const HostObject& value);

std::u16string utf16(std::string_view text);
std::string utf8(std::u16string_view text);
bool isAscii(std::string_view text);

// Object.Equals and the default comparer, an interpreted override included.
bool equal(const HostObject& a, const HostObject& b);
int32_t hashOf(const HostObject& value);
int compare(const HostObject& a, const HostObject& b);
// The culture-invariant text comparison: letters alike regardless of case first.
int compareText(std::u16string_view a, std::u16string_view b, bool ignoreCase);

// A public member of the object's own class by name and number of arguments: an interpreted
// method, a delegate's Invoke or a native method. Absent is a missing-member failure.
HostObject callMember(const HostObject& target, std::string_view name,
                      std::vector<HostObject> args);
// The same, leaving by-reference results in the arguments.
HostObject callMemberWith(const HostObject& target, std::string_view name,
                          std::vector<HostObject>& args);

}  // namespace classlib

// Character classes and case of the invariant culture over the scripts a game text uses
// (Latin, Greek, Cyrillic, CJK, kana, Hangul).
namespace classlib {

bool isLetter(char16_t c);
bool isDigit(char16_t c);
bool isWhiteSpace(char16_t c);
bool isUpper(char16_t c);
bool isLower(char16_t c);
bool isPunctuation(char16_t c);
char16_t toUpper(char16_t c);
char16_t toLower(char16_t c);

}  // namespace classlib

namespace classlib {

// Whether the value is a delegate of the core library's delegate types (called by Invoke).
bool callableByInvoke(const HostObject& value);
// A boolean result of interpreted or native code.
bool truth(const HostObject& value);
// A delegate's call; a null delegate is an argument-null failure naming the parameter.
HostObject invokeFunction(const HostObject& function, std::vector<HostObject> args,
                          const char* paramName);
// By a comparer object, a comparison delegate or, when null, the default order.
int compareWith(const HostObject& comparer, const HostObject& a, const HostObject& b);
// Every element of an array, a list or any other enumerable object.
std::vector<HostObject> elementsOf(const HostObject& source);

}  // namespace classlib
