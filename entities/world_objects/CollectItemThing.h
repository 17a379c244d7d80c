#pragma once

#include <cstdint>

#include "entities/living/AnimalPlayer.h"

class SceneObjData;

// A collect point. In a guild war its model follows its camp; the scripts learn when it goes.
class CollectItemThing : public AnimalPlayer {
  public:
    static constexpr std::int32_t kRedCamp = 98;
    static constexpr std::int32_t kBlueCamp = 99;

    ~CollectItemThing() override;

    void dispose() override;
    // The camp change reloads the model.
    void resetCamp(std::int32_t value) override;

    bool isCanCollect() const;
    // In a guild war camps 1 and 2 become the war camps 98 and 99.
    static std::int32_t guildWarCamp(std::int32_t camp);
    // A war camp shows the model of its side: its cid changes and the model names follow it.
    static void applyCampModel(ThingData& record);
};
