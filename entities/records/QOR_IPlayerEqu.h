#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Something a player wears that names its models by gender.
class QOR_IPlayerEqu {
  public:
    virtual ~QOR_IPlayerEqu() = default;
    virtual std::optional<std::string> getSrcCid(std::int32_t gender) = 0;
    virtual std::optional<std::string> getSrcCid2(std::int32_t gender) = 0;
};
