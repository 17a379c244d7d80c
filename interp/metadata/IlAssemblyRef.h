/*
 * Holds the identity of a referenced assembly as plain values that have no setters, so a reader
 * can keep using the accessors' references while the object lives.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A referenced assembly.
class IlAssemblyRef {
  public:
    IlAssemblyRef(std::string name, std::array<uint16_t, 4> version, std::string culture,
                  std::vector<uint8_t> publicKeyToken)
        : name_(std::move(name)),
          version_(version),
          culture_(std::move(culture)),
          token_(std::move(publicKeyToken)) {}

    const std::string& name() const { return name_; }
    const std::array<uint16_t, 4>& version() const { return version_; }
    const std::string& culture() const { return culture_; }
    const std::vector<uint8_t>& publicKeyToken() const { return token_; }
    // "Name, Version=1.2.3.4, Culture=neutral, PublicKeyToken=0011223344556677"
    std::string fullName() const;

  private:
    std::string name_;
    // Printed by fullName in index order, joined by dots.
    std::array<uint16_t, 4> version_;
    // Empty stands for the neutral culture.
    std::string culture_;
    // Raw bytes, in the order in which they are printed; may be empty.
    std::vector<uint8_t> token_;
};
