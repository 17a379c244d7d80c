/*
 * Maps quality numbers to colours, falling back to white out of range, and second counts to clock
 * text.
 */
#include "core/ToolUtil.h"

#include <cstdio>

std::string ToolUtil::getNameTxtColor(int colorid) {
    if (colorid < 0 || colorid >= static_cast<int>(QuasInt.size())) return "<color=white>";
    // The tag is left open, so the caller closes it.
    return "<color=#" + std::string(QuasInt[static_cast<std::size_t>(colorid)]) + ">";
}

engine::Color32 ToolUtil::getPropsColor(int color) {
    if (color < 0 || color >= static_cast<int>(Quas.size())) return Quas[0];
    return Quas[static_cast<std::size_t>(color)];
}

std::string ToolUtil::GetSecondString(int second) {
    char text[40];
    // Hours do not wrap at a day: 90000 gives 25:00:00.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", second / 3600, second % 3600 / 60,
                  second % 60);
    return text;
}
