/*
 * Registers constructors for the exception types and the properties scripts read from them. A loop
 * over the error kinds gives each type the same basic constructors, with extra ones for the
 * argument errors. They all build a shared, constant HostException through one helper, which fills
 * in a standard message where none was given. The property methods later unwrap that same object
 * from the target.
 */
#include "interp/host/classlib/ClassLibrary.h"
#include "interp/host/classlib/Library.h"
#include "interp/runtime/NativeTypes.h"

using namespace classlib;

namespace {

using Args = std::vector<HostObject>;

// The reference points into the exception that self holds, so self must outlive its use. A missing
// or null exception throws, and the final line is not reached.
const HostException& error(const HostObject& self) {
    const auto* e = self.get<std::shared_ptr<const HostException>>();
    if (!e || !*e) nullReference();
    return **e;
}

// A null inner argument holds no exception and becomes a null pointer, which means there is no
// cause.
std::shared_ptr<const HostException> innerOf(const HostObject& inner) {
    const auto* e = inner.get<std::shared_ptr<const HostException>>();
    return e ? *e : nullptr;
}

std::string defaultMessage(HostErrorKind kind) {
    switch (kind) {
        case HostErrorKind::ArgumentNull:
            return "Value cannot be null.";
        case HostErrorKind::ArgumentOutOfRange:
            return "Specified argument was out of the range of valid values.";
        case HostErrorKind::NotSupported:
            return "Specified method is not supported.";
        case HostErrorKind::NotImplemented:
            return "The method or operation is not implemented.";
        case HostErrorKind::DivideByZero:
            return "Attempted to divide by zero.";
        case HostErrorKind::InvalidOperation:
            return "Operation is not valid due to the current state of the object.";
        default:
            return "Exception of type '" + std::string(HostException::typeName(kind)) +
                   "' was thrown.";
    }
}

HostObject made(HostErrorKind kind, std::string message,
                std::shared_ptr<const HostException> inner = nullptr, std::string param = {}) {
    return HostObject(
        std::make_shared<const HostException>(kind, message, std::move(inner), std::move(param)));
}

// Null alone selects the default message; an empty text is kept as the caller gave it.
std::string messageOf(const HostObject& m, HostErrorKind kind) {
    return m.isNull() ? defaultMessage(kind) : *m.textValue();
}

}  // namespace

void ClassLibrary::addExceptions() {
    const NativeType* s = &text();
    const NativeType& root = types().exception(HostErrorKind::Exception);
    // The loop relies on the kinds being numbered without gaps from 0 to InvalidProgram. A kind
    // placed after InvalidProgram would get no constructors here.
    for (int k = 0; k <= static_cast<int>(HostErrorKind::InvalidProgram); ++k) {
        auto kind = static_cast<HostErrorKind>(k);
        const NativeType& type = types().exception(kind);
        constructor(type, {},
                    [kind](const HostObject&, Args&) { return made(kind, defaultMessage(kind)); });
        // These two kinds take the parameter name before the message, so a single text such as
        // "index" becomes the parameter name and the message stays the default.
        bool paramFirst =
            kind == HostErrorKind::ArgumentNull || kind == HostErrorKind::ArgumentOutOfRange;
        // ArgumentNullException("name") and ArgumentOutOfRangeException("name") name the parameter.
        constructor(type, {s}, [kind, paramFirst](const HostObject&, Args& a) {
            if (paramFirst)
                return made(kind, defaultMessage(kind), nullptr,
                            a[0].isNull() ? "" : *a[0].textValue());
            return made(kind, messageOf(a[0], kind));
        });
        constructor(type, {s, &root}, [kind](const HostObject&, Args& a) {
            return made(kind, messageOf(a[0], kind), innerOf(a[1]));
        });
        // The two-text constructors differ in order: Argument takes message then parameter name,
        // while the paramFirst kinds take the name then the message. Swapping the indexes would
        // compile and mix the two up.
        if (kind == HostErrorKind::Argument)
            constructor(type, {s, s}, [kind](const HostObject&, Args& a) {
                return made(kind, messageOf(a[0], kind), nullptr,
                            a[1].isNull() ? "" : *a[1].textValue());
            });
        if (paramFirst)
            constructor(type, {s, s}, [kind](const HostObject&, Args& a) {
                return made(kind, messageOf(a[1], kind), nullptr,
                            a[0].isNull() ? "" : *a[0].textValue());
            });
    }
    method(root, "get_Message", {}, s,
           [](const HostObject& self, Args&) { return HostObject::text(error(self).message()); });
    method(root, "get_InnerException", {}, &root, [](const HostObject& self, Args&) {
        const auto& inner = error(self).inner();
        // A null pointer is turned into an empty object, so that a null test on the result works.
        return inner ? HostObject(inner) : HostObject();
    });
    method(root, "ToString", {}, s,
           [](const HostObject& self, Args&) { return HostObject::text(error(self).toText()); });
    method(types().exception(HostErrorKind::Argument), "get_ParamName", {}, s,
           [](const HostObject& self, Args&) {
               const std::string& name = error(self).paramName();
               // HostException marks an absent parameter name with an empty string, which reads
               // back as null.
               return name.empty() ? HostObject() : HostObject::text(name);
           });
}
