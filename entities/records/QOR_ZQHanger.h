#pragma once

#include <cstdint>

#include "entities/records/QOR_IPlayerEqu.h"

// A worn hanger of one role system at one level; its models come from that system's level
// table.
class QOR_ZQHanger : public QOR_IPlayerEqu {
  public:
    std::optional<std::string> getMountPoint(std::int32_t gender) const;
    std::optional<std::string> getSrcCid(std::int32_t gender) override;
    std::optional<std::string> getSrcCid2(std::int32_t gender) override;

    std::int32_t lvl = 0;
    // Role system index into the role tables.
    std::int32_t resType = 0;
};
