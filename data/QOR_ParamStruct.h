#pragma once

#include <cstdint>
#include <string>

// One role attribute: its name, its place in the attribute list and its value.
class QOR_ParamStruct {
  public:
    QOR_ParamStruct(std::string name, std::int32_t index, std::int32_t value);

    // The attribute's fight power: its fight rate times the value, truncated.
    std::int32_t force() const;
    // Text id of the attribute's label.
    std::int32_t lanIndex() const;

    std::string name;
    std::int32_t index;
    std::int32_t value;
};
