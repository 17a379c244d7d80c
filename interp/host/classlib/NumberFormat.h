#pragma once

#include <string>
#include <string_view>

#include "interp/runtime/HostObject.h"

// Numbers as the core library writes them with the invariant culture: the standard formats
// (D, X, N, F, E, G, P, R) and simple custom ones ("0.00", "#,##0"), and reading them back.
namespace classlib {

// The text of a value under a format; an empty format is the value's own text. Values that
// are not numbers ignore the format.
std::string formatted(const HostObject& value, std::string_view format);
// The general text of a double (15 significant digits) and of a float (7).
std::string realText(double value, int precision);

// Integer and floating text as Parse reads it; false when the text is not such a number,
// with overflow set when it is one out of range.
bool parseInteger(std::string_view text, long double min, long double max, long double& out,
                  bool& overflow);
bool parseReal(std::string_view text, double& out);

}  // namespace classlib
