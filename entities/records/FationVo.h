#pragma once

#include <cstdint>
#include <memory>

#include "engine/codec/JsonReader.h"
#include "entities/records/QOR_IPlayerEqu.h"

// A faction colour entry of the "fation" table.
class FationVo : public QOR_IPlayerEqu {
  public:
    FationVo(std::int32_t fid, std::int32_t colorid);

    // The colour entry whose field "0" is the chosen colour, else the first; null without a
    // colour list.
    const engine::Json* getCurColorDefine() const;
    std::optional<std::string> getSrcCid(std::int32_t gender) override;
    std::optional<std::string> getSrcCid2(std::int32_t) override { return std::nullopt; }

    std::shared_ptr<const engine::Json> config;

  private:
    std::int32_t _colorid;
    std::int32_t _fid;
};
