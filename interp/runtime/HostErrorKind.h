#pragma once

// The host exception classes that interpreted and native code raise to each other.
enum class HostErrorKind {
    Exception,
    SystemException,
    Arithmetic,
    Overflow,
    InvalidCast,
    Format,
    InvalidOperation,
    IndexOutOfRange,
    NullReference,
    Argument,
    NotImplemented,
    MissingMember,
    ArgumentOutOfRange,
    KeyNotFound,
    NotSupported,
    ArgumentNull,
    DivideByZero,
    ArrayTypeMismatch,
    InvalidProgram,
};
