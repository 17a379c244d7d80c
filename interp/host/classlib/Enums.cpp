/*
 * Implements the System.Enum members for native and interpreted enumerations alike, working on
 * 64-bit integers. The static methods first turn their type argument into an ICLRType and reject
 * anything that is not an enumeration. They then list its constants by reading the static fields,
 * and search that list by name or by value. Parse goes one step further and packs the number it
 * found back into the boxed form that suits the enumeration. The instance methods need no such
 * list and work from the value itself through the shared helpers.
 */
#include "interp/host/classlib/ClassLibrary.h"
#include "interp/host/classlib/Library.h"
#include "interp/runtime/ICLRType.h"
#include "interp/runtime/IField.h"
#include "interp/runtime/NativeTypes.h"
#include "interp/runtime/VBox.h"

using namespace classlib;

namespace {

using Args = std::vector<HostObject>;

struct Constant {
    std::string name;
    int64_t value;
};

// Both an object that holds no type and a held null pointer count as a null argument. The
// reference returned is to the type itself, not to something inside the argument.
ICLRType& typeArgument(const HostObject& type) {
    ICLRType* const* held = type.get<ICLRType*>();
    if (!held || !*held) fail(HostErrorKind::ArgumentNull, "Value cannot be null.", "enumType");
    if (!(*held)->IsEnum())
        fail(HostErrorKind::Argument, "Type provided must be an Enum.", "enumType");
    return **held;
}

// The constants of an interpreted or native enumeration: its static fields of its own values.
std::vector<Constant> constantsOf(ICLRType& type) {
    std::vector<Constant> out;
    for (const std::string& name : type.GetFieldNames()) {
        std::shared_ptr<IField> field = type.GetField(name);
        // Instance fields are not constants, and reading one would need a target, while Get is
        // given an empty object here.
        if (!field || !field->isStatic()) continue;
        HostObject value = field->Get(HostObject());
        // Interpreted fields can come back boxed, so the plain value is taken before the null test
        // and the conversion to an integer.
        if (VBox* box = value.box()) value = box->BoxDefine();
        if (value.isNull()) continue;
        out.push_back({name, integer(value)});
    }
    return out;
}

// The value as the enumeration's boxed form: a native enumeration's value, or the integer
// that boxes an interpreted one.
HostObject valueOf(ICLRType& type, int64_t value) {
    if (const NativeType* native = type.TypeForSystem(); native && native->isEnum())
        return native->enumValue(value);
    return HostObject(static_cast<int32_t>(value));
}

// Accepts a number, a name, or names joined by commas. Spaces are dropped wherever they stand, so
// "A, B" is searched as "A,B", and text made of spaces alone is rejected as empty.
HostObject parse(ICLRType& type, const std::string& text, bool ignoreCase) {
    std::string wanted;
    for (char c : text)
        if (c != ' ') wanted += c;
    if (wanted.empty())
        fail(HostErrorKind::Argument, "Must specify valid information for parsing in the string.");
    // A name cannot begin with a digit or a sign, so the first character is enough to choose the
    // numeric path. The number need not belong to a declared constant.
    if (std::isdigit(static_cast<unsigned char>(wanted[0])) || wanted[0] == '-' || wanted[0] == '+')
        return valueOf(type, std::stoll(wanted));
    auto same = [ignoreCase](const std::string& a, const std::string& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (ignoreCase ? std::tolower(static_cast<unsigned char>(a[i])) !=
                                 std::tolower(static_cast<unsigned char>(b[i]))
                           : a[i] != b[i])
                return false;
        return true;
    };
    int64_t value = 0;
    // Constants are read once, before the loop, because listing them reads each field again.
    std::vector<Constant> constants = constantsOf(type);
    // "A, B" names the flags together.
    for (std::size_t start = 0; start <= wanted.size();) {
        std::size_t comma = wanted.find(',', start);
        std::string part =
            wanted.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        auto it = std::find_if(constants.begin(), constants.end(),
                               [&](const Constant& c) { return same(c.name, part); });
        if (it == constants.end())
            fail(HostErrorKind::Argument, "Requested value '" + part + "' was not found.");
        // With A = 1 and B = 4, "A,B" gives 1 | 4 = 5. A single name simply keeps its own value.
        value |= it->value;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return valueOf(type, value);
}

}  // namespace

void ClassLibrary::addEnums() {
    const NativeType& enumType = core("System.Enum");
    const NativeType& type = core("System.Type");
    const NativeType* s = &text();
    method(enumType, "HasFlag", {&enumType}, &boolean(), [](const HostObject& self, Args& a) {
        if (a[0].isNull()) fail(HostErrorKind::ArgumentNull, "Value cannot be null.", "flag");
        int64_t flag = integer(a[0]);
        // The flag's bits must all be present: 6 has flag 2, but not flag 3, since 6 & 3 is 2. A
        // flag of 0 is present in every value.
        return HostObject((integer(self) & flag) == flag);
    });
    method(enumType, "ToString", {}, s,
           [](const HostObject& self, Args&) { return HostObject::text(textOf(self)); });
    method(enumType, "GetHashCode", {}, &int32(), [](const HostObject& self, Args&) {
        return HostObject(static_cast<int32_t>(integer(self)));
    });
    method(enumType, "Equals", {&object()}, &boolean(),
           [](const HostObject& self, Args& a) { return HostObject(equal(self, a[0])); });
    method(enumType, "CompareTo", {&object()}, &int32(), [](const HostObject& self, Args& a) {
        return HostObject(static_cast<int32_t>(compare(self, a[0])));
    });
    staticMethod(enumType, "Parse", {&type, s}, &object(), [](const HostObject&, Args& a) {
        return parse(typeArgument(a[0]), classlib::text(a[1], "value"), false);
    });
    staticMethod(
        enumType, "Parse", {&type, s, &boolean()}, &object(), [](const HostObject&, Args& a) {
            return parse(typeArgument(a[0]), classlib::text(a[1], "value"), *a[2].get<bool>());
        });
    staticMethod(
        enumType, "IsDefined", {&type, &object()}, &boolean(), [](const HostObject&, Args& a) {
            ICLRType& t = typeArgument(a[0]);
            // A text argument is matched against names, with case counting, and another argument
            // against values. Combined flags such as 5 are not defined unless a constant has
            // exactly that value.
            for (const Constant& c : constantsOf(t))
                if (a[1].textValue() ? c.name == *a[1].textValue() : c.value == integer(a[1]))
                    return HostObject(true);
            return HostObject(false);
        });
    staticMethod(enumType, "GetName", {&type, &object()}, s, [](const HostObject&, Args& a) {
        // When several constants share a value, the first in field order gives the name. A value
        // without a constant yields null, not an error.
        for (const Constant& c : constantsOf(typeArgument(a[0])))
            if (c.value == integer(a[1])) return HostObject::text(c.name);
        return HostObject();
    });
    defineEnum("System", "DayOfWeek",
               {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"});
}
