#pragma once

#include <string>
#include <string_view>

#include "engine/java/JavaValue.h"

namespace testsupport {

// A Java call as recording Java sides note it: "Method", each text argument as "[a]" and each
// text list as "{a;b;}".
std::string javaCallLine(std::string_view method, const engine::JavaArgs& args);

}  // namespace testsupport
