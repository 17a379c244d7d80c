/*
 * Holds compile-time colours and sizes for text, plus one function that builds colour markup. A
 * colour's parts run from 0 to 1 and its text twin gives red, green and blue as two hex digits
 * each, without alpha. Nothing derives one from the other, so a change to a colour has to be made
 * in both places. The quality arrays are built from the named constants above them and follow such
 * a change by themselves.
 */
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/core/Color.h"
#include "engine/core/Color32.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

// The palette of text colours, each kept as a colour and, apart, as RRGGBB text for colour
// markup. The two do not always agree (Black_Text2, Brown_Text2, Purple_Text); both are kept as
// the screens were authored against them.
class QOR_FontConfig {
  public:
    static constexpr engine::Color Black_Text{0, 0, 0, 1};
    static constexpr std::string_view Black_Text_str = "000000";
    // 0.1176471 times 255 is 30, or 1E in hex, while the text form starts with 51: markup shows a
    // lighter tone than the colour.
    static constexpr engine::Color Black_Text2{0.1176471f, 0.1176471f, 0.1176471f, 1};
    static constexpr std::string_view Black_Text2_str = "514947";
    static constexpr engine::Color Yellow_Text{1, 1, 0, 1};
    static constexpr std::string_view Yellow_Text_str = "FFFF00";
    static constexpr engine::Color White_Text{1, 1, 1, 1};
    static constexpr std::string_view White_Text_str = "FFFFFF";
    static constexpr engine::Color Gray_Text{0.5f, 0.5f, 0.5f, 1};
    static constexpr std::string_view Gray_Text_str = "808080";
    // A matching pair: 0.3529412 times 255 is 90 (5A), 1 is FF, and 0.9607843 times 255 is 245
    // (F5).
    static constexpr engine::Color Blue_Text{0.3529412f, 1, 0.9607843f, 1};
    static constexpr std::string_view Blue_Text_str = "5AFFF5";
    static constexpr engine::Color Blue_Text2{0, 0.5568628f, 0.5490196f, 1};
    static constexpr std::string_view Blue_Text2_str = "008E8C";
    static constexpr engine::Color Red_Text{0.9372549f, 0.07450981f, 0.07450981f, 1};
    static constexpr std::string_view Red_Text_str = "EF1313";
    static constexpr engine::Color Green_Text{0.06666667f, 0.6980392f, 0.08235294f, 1};
    static constexpr std::string_view Green_Text_str = "11B215";
    static constexpr engine::Color Brown_Text{1, 0.9215686f, 0.7686275f, 1};
    static constexpr std::string_view Brown_Text_str = "FFEBC4";
    // Differs from its text in green only: 0.2980392 times 255 is 76 (4C), against 4A.
    static constexpr engine::Color Brown_Text2{0.4470588f, 0.2980392f, 0.2392157f, 1};
    static constexpr std::string_view Brown_Text2_str = "724A3D";
    // Differs from its text in red only: 0.8862745 times 255 is 226 (E2), against E0.
    static constexpr engine::Color Purple_Text{0.8862745f, 0.0627451f, 1, 1};
    static constexpr std::string_view Purple_Text_str = "E010FF";
    static constexpr engine::Color Orange_Text{1, 0.6117647f, 0, 1};
    static constexpr std::string_view Orange_Text_str = "FF9C00";
    static constexpr engine::Color Sever_Text2{0.3803921f, 0.3137254f, 0.6078431f, 1};
    static constexpr std::string_view Sever_Text2_str = "61509B";

    // Color32 counts its parts from 0 to 255, unlike the colours around it.
    static constexpr engine::Color32 itemnameColor{6, 50, 33, 255};
    static constexpr engine::Color moneyColor{1, 1, 0, 1};
    static constexpr engine::Vector3 normal_size{20, 20, 1};
    static constexpr engine::Vector2 stroke_0{0.8f, 0.8f};
    static constexpr engine::Vector2 stroke_1{1, 1};
    static constexpr engine::Vector2 stroke_2{2.5f, 2.5f};

    // By item quality.
    static constexpr std::array<engine::Color, 14> PROP_COLORS{
        Black_Text, White_Text, Green_Text, Blue_Text2, Purple_Text, Orange_Text, Red_Text,
        Red_Text,   Red_Text,   Red_Text,   Red_Text,   Red_Text,    Red_Text,    Red_Text};
    // Runs parallel to PROP_COLORS, so both must keep the same order and length: index 5 is
    // orange, and 6 to 13 are all red.
    static constexpr std::array<std::string_view, 14> PROP_COLORS_STR{
        Black_Text_str,  White_Text_str, Green_Text_str, Blue_Text2_str, Purple_Text_str,
        Orange_Text_str, Red_Text_str,   Red_Text_str,   Red_Text_str,   Red_Text_str,
        Red_Text_str,    Red_Text_str,   Red_Text_str,   Red_Text_str};

    // The colour template of the key=value table ("100222") with the colour as {0} and the text
    // as {1}; without that table, the empty text.
    static std::string makeColorStr(std::string_view str, std::string_view color);
};
