/*
 * Builds the display name of a referenced assembly, writing the word neutral for an empty culture
 * and null for an empty token.
 */
#include "interp/metadata/IlAssemblyRef.h"

std::string IlAssemblyRef::fullName() const {
    std::string text =
        name_ + ", Version=" + std::to_string(version_[0]) + "." + std::to_string(version_[1]) +
        "." + std::to_string(version_[2]) + "." + std::to_string(version_[3]) +
        ", Culture=" + (culture_.empty() ? "neutral" : culture_) + ", PublicKeyToken=";
    if (token_.empty()) return text + "null";
    static const char* digits = "0123456789abcdef";
    for (uint8_t byte : token_) {
        // High half first, so byte 0xB7 becomes "b7" and leading zeros are kept.
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}
