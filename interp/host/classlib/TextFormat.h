#pragma once

#include <span>
#include <string>

#include "interp/runtime/HostObject.h"

namespace classlib {

// Composite formatting of "{index[,alignment][:format]}" items, braces doubled to stand for
// themselves; a value's text is its ToString (an interpreted override included) or, for a
// number with a format, the number in that format.
std::string composite(const std::string& format, std::span<const HostObject> values);

}  // namespace classlib
