#pragma once

#include <memory>

#include "engine/codec/JsonReader.h"
#include "entities/records/AnData.h"

// A scene object's record: name, model, category and effect come from its scene-object row
// when the server leaves them out.
class QOR_CharData : public AnData {
  public:
    // Looked up on every read while none is stored.
    Text category() override;
    void category(Text value) override { AnData::category(std::move(value)); }
    Text nickname() override;
    void nickname(Text value) override { AnData::nickname(std::move(value)); }
    Text srcCid() override;
    void srcCid(Text value) override { AnData::srcCid(std::move(value)); }
    Text effectPath() override { return rowText("effect_path"); }
    Text effectName() override { return rowText("effect_name"); }
    Text effectPivot() override { return rowText("effect_pivot"); }

  private:
    std::shared_ptr<const engine::Json> row();
    Text rowText(std::string_view field);
};
