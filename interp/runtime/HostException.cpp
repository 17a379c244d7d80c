/*
 * Carries a failure as a class, a message and an optional cause, and answers questions about its
 * class from two switches over HostErrorKind. typeName gives the class's name, and baseOf gives
 * its parent, which isA follows upward to decide whether a handler's class matches. A new kind
 * needs a name in typeName, and a case in baseOf unless it derives directly from SystemException.
 */
#include "interp/runtime/HostException.h"

HostException::HostException(HostErrorKind kind, const std::string& message,
                             std::shared_ptr<const HostException> inner, std::string paramName)
    : std::runtime_error(message),
      kind_(kind),
      inner_(std::move(inner)),
      paramName_(std::move(paramName)) {}

// With the text "Bad value" and paramName "index" this reads "Bad value", a line break, then
// "Parameter name: index".
std::string HostException::message() const {
    if (paramName_.empty()) return what();
    return std::string(what()) + "\nParameter name: " + paramName_;
}

// The names are string literals, so the pointer stays valid without an owner.
const char* HostException::typeName(HostErrorKind kind) {
    switch (kind) {
        case HostErrorKind::Exception:
            return "System.Exception";
        case HostErrorKind::SystemException:
            return "System.SystemException";
        case HostErrorKind::Arithmetic:
            return "System.ArithmeticException";
        case HostErrorKind::Overflow:
            return "System.OverflowException";
        case HostErrorKind::InvalidCast:
            return "System.InvalidCastException";
        case HostErrorKind::Format:
            return "System.FormatException";
        case HostErrorKind::InvalidOperation:
            return "System.InvalidOperationException";
        case HostErrorKind::IndexOutOfRange:
            return "System.IndexOutOfRangeException";
        case HostErrorKind::NullReference:
            return "System.NullReferenceException";
        case HostErrorKind::Argument:
            return "System.ArgumentException";
        case HostErrorKind::NotImplemented:
            return "System.NotImplementedException";
        case HostErrorKind::MissingMember:
            return "System.MissingMemberException";
        case HostErrorKind::ArgumentOutOfRange:
            return "System.ArgumentOutOfRangeException";
        case HostErrorKind::KeyNotFound:
            return "System.Collections.Generic.KeyNotFoundException";
        case HostErrorKind::NotSupported:
            return "System.NotSupportedException";
        case HostErrorKind::ArgumentNull:
            return "System.ArgumentNullException";
        case HostErrorKind::DivideByZero:
            return "System.DivideByZeroException";
        case HostErrorKind::ArrayTypeMismatch:
            return "System.ArrayTypeMismatchException";
        case HostErrorKind::InvalidProgram:
            return "System.InvalidProgramException";
    }
    // Reached only by a value outside the enumerators, which reads as the root class.
    return "System.Exception";
}

HostErrorKind HostException::baseOf(HostErrorKind kind) {
    switch (kind) {
        case HostErrorKind::Exception:
        case HostErrorKind::SystemException:
            // The root is its own base, so a walk up the classes has to stop at Exception itself.
            return HostErrorKind::Exception;
        case HostErrorKind::Overflow:
        case HostErrorKind::DivideByZero:
            return HostErrorKind::Arithmetic;
        case HostErrorKind::ArgumentOutOfRange:
        case HostErrorKind::ArgumentNull:
            return HostErrorKind::Argument;
        default:
            return HostErrorKind::SystemException;
    }
}

bool HostException::isA(HostErrorKind kind) const {
    // The match is tested before the root, so isA(Exception) holds for every failure. An Overflow
    // asked for Arithmetic matches at the second step; asked for Argument it passes Arithmetic and
    // SystemException and ends at Exception with false.
    for (HostErrorKind k = kind_;; k = baseOf(k)) {
        if (k == kind) return true;
        if (k == HostErrorKind::Exception) return false;
    }
}

std::string HostException::toText() const {
    return std::string(typeName()) + ": " + what();
}

std::shared_ptr<const HostException> HostException::from(const std::exception& error) {
    // The copy outlives the handler that caught the error and shares its inner failure. A class
    // derived from HostException is cut down to the HostException part.
    if (auto* host = dynamic_cast<const HostException*>(&error))
        return std::make_shared<HostException>(*host);
    // Any other C++ exception keeps only its text and becomes the root class, with no cause or
    // parameter name.
    return std::make_shared<HostException>(HostErrorKind::Exception, error.what());
}
