/*
 * Picks the text that stands for a parameter; a negative index outranks any name.
 */
#include "interp/metadata/IlParameter.h"

std::string IlParameter::displayName() const {
    if (index_ < 0) return "this";
    return name_.empty() ? "A_" + std::to_string(index_) : name_;
}
