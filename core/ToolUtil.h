#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/core/Color32.h"

// Item-quality colours, equipment slot numbers and a clock text.
class ToolUtil {
  public:
    static constexpr int EQUIP = 1;
    static constexpr int PROPS = 2;
    static constexpr int BINDED = 2;
    static constexpr int DRUG = 200;
    static constexpr int MATERIAL = 201;
    static constexpr int PART_WEAPON = 1;
    static constexpr int PART_NECKLACE = 2;
    static constexpr int PART_RING = 3;
    static constexpr int PART_CUFF = 4;
    static constexpr int PART_HELMET = 5;
    static constexpr int PART_CLOTH = 6;
    static constexpr int PART_GAITER = 7;
    static constexpr int PART_SHOE = 8;
    static constexpr int PART_TITLE = 22;

    // Label colours of dropped items, by quality.
    static constexpr std::array<engine::Color32, 7> Quas{{{255, 255, 255, 255},
                                                          {29, 130, 46, 255},
                                                          {40, 82, 168, 255},
                                                          {159, 51, 178, 255},
                                                          {193, 132, 26, 255},
                                                          {190, 47, 32, 255},
                                                          {0, 0, 0, 255}}};
    // Name-tag colours, by quality; 4 and 5 differ from Quas on purpose.
    static constexpr std::array<std::string_view, 6> QuasInt{"ffffff", "1d822e", "2852a8",
                                                             "9f33b2", "e27321", "bf2f20"};

    static std::string getNameTxtColor(int colorid);
    // White for a quality outside 0..6.
    static engine::Color32 getPropsColor(int color);
    // h:mm:ss with at least two digits per part.
    static std::string GetSecondString(int second);
};
