#pragma once

#include <stdexcept>
#include <string>

// A refused assembly or symbol file; the message names the defect.
class IlFormatError : public std::runtime_error {
  public:
    explicit IlFormatError(const std::string& what) : std::runtime_error(what) {}
};
