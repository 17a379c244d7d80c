#pragma once

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "interp/runtime/HostErrorKind.h"

// A failure of the host runtime as interpreted code sees it: a class, a message and the failure
// that caused it. Interpreted code catches these; native code throws them across the wrappers.
class HostException : public std::runtime_error {
  public:
    HostException(HostErrorKind kind, const std::string& message,
                  std::shared_ptr<const HostException> inner = nullptr, std::string paramName = {});

    HostErrorKind kind() const { return kind_; }
    const std::shared_ptr<const HostException>& inner() const { return inner_; }
    // The argument an argument failure names; empty for the others.
    const std::string& paramName() const { return paramName_; }
    // The message as the class reads it: an argument failure adds the parameter's name.
    std::string message() const;
    // The class's full name, "System.OverflowException".
    const char* typeName() const { return typeName(kind_); }
    static const char* typeName(HostErrorKind kind);
    // The class's base class; Exception is the root.
    static HostErrorKind baseOf(HostErrorKind kind);
    // Whether this failure is of the class or one derived from it.
    bool isA(HostErrorKind kind) const;
    // "System.OverflowException: message".
    std::string toText() const;

    // A copy of any caught failure as a host failure (a host failure keeps its class).
    static std::shared_ptr<const HostException> from(const std::exception& error);

  private:
    HostErrorKind kind_;
    std::shared_ptr<const HostException> inner_;
    std::string paramName_;
};
