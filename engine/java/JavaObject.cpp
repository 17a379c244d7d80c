/*
 * Turns typed calls on a handle into calls to the installed Java side. Each one checks the target,
 * asks JavaBridge for the side at that moment, and unpacks the returned variant into the kind
 * wanted.
 */
#include "engine/java/JavaObject.h"

#include "engine/java/JavaBridge.h"
#include "engine/java/JavaException.h"
#include "engine/java/JavaSide.h"

namespace engine {
namespace {

template <typename T>
T resultAs(JavaValue value, std::string_view method, const char* kind) {
    // The kind must match exactly: a std::int64_t result does not pass for callInt, even when its
    // value would fit an int.
    if (auto* typed = std::get_if<T>(&value)) return std::move(*typed);
    throw JavaException(std::string(method) + " did not answer " + kind);
}

}  // namespace

JavaObject JavaObject::forClass(std::string className) {
    // A class has identifier 0 like a null reference; isClass_ tells them apart, so requireTarget
    // lets static calls through.
    JavaObject object(JavaRef{std::move(className), 0});
    object.isClass_ = true;
    return object;
}

void JavaObject::requireTarget(std::string_view what) const {
    // Checked here, before the side is asked, so a null object fails in the same way whichever
    // side is installed.
    if (isNull()) throw JavaException("java.lang.NullPointerException: " + std::string(what));
}

JavaValue JavaObject::invoke(std::string_view method, const JavaArgs& args) const {
    requireTarget(method);
    return JavaBridge::side().call(ref_, ref_.className, method, args);
}

void JavaObject::call(std::string_view method, const JavaArgs& args) const {
    // The result is dropped unchecked, so this also suits methods that return something.
    invoke(method, args);
}

bool JavaObject::callBool(std::string_view method, const JavaArgs& args) const {
    return resultAs<bool>(invoke(method, args), method, "a boolean");
}

int JavaObject::callInt(std::string_view method, const JavaArgs& args) const {
    return resultAs<int>(invoke(method, args), method, "an integer");
}

std::optional<std::string> JavaObject::callString(std::string_view method,
                                                  const JavaArgs& args) const {
    JavaValue result = invoke(method, args);
    // Java null is tested first because resultAs would reject monostate as a wrong kind. An empty
    // text is still a text.
    if (std::holds_alternative<std::monostate>(result)) return std::nullopt;
    return resultAs<std::string>(std::move(result), method, "a text");
}

JavaObject JavaObject::callObject(std::string_view method, const JavaArgs& args) const {
    JavaValue result = invoke(method, args);
    if (std::holds_alternative<std::monostate>(result)) return {};
    return JavaObject(resultAs<JavaRef>(std::move(result), method, "an object"));
}

std::int64_t JavaObject::methodId(std::string_view method) const {
    requireTarget(method);
    return JavaBridge::side().methodId(ref_.className, method);
}

JavaValue JavaObject::getField(std::string_view field) const {
    requireTarget(field);
    return JavaBridge::side().getField(ref_, ref_.className, field);
}

JavaObject JavaObject::getObjectField(std::string_view field) const {
    JavaValue value = getField(field);
    // A null field gives a null object; a field holding something other than an object throws.
    if (std::holds_alternative<std::monostate>(value)) return {};
    return JavaObject(resultAs<JavaRef>(std::move(value), field, "an object"));
}

void JavaObject::setField(std::string_view field, const JavaValue& value) const {
    requireTarget(field);
    JavaBridge::side().setField(ref_, ref_.className, field, value);
}

}  // namespace engine
