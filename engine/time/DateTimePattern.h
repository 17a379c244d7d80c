#pragma once

#include <string>
#include <string_view>

#include "engine/time/DateTime.h"

namespace engine {

// Custom date-time patterns with invariant (English) names: yyyy yy y, MMMM MMM MM M, dddd ddd
// dd d, HH H, hh h, mm m, ss s, f to fffffff, F to FFFFFFF, tt t, ':' and '/', quoted literals
// ('...' or "..."), '\' before a character and '%' before a single specifier. Every other
// character stands for itself.
class DateTimePattern {
  public:
    static std::string format(DateTime value, std::string_view pattern);
    // Reads text that matches the pattern exactly. Parts the pattern lacks come from
    // defaultDate (date parts) or are 0 (time parts). Throws std::invalid_argument when the text
    // does not match, std::out_of_range when a part is outside its range.
    static DateTime parseExact(std::string_view text, std::string_view pattern,
                               DateTime defaultDate = {});
};

}  // namespace engine
