/*
 * Wraps a text in colour markup by filling a template from the language table.
 */
#include "data/QOR_FontConfig.h"

#include "data/LanUtil.h"

std::string QOR_FontConfig::makeColorStr(std::string_view str, std::string_view color) {
    const std::string pattern = LanUtil::getValue("100222");
    // A template that cannot be filled is returned as it stands.
    return LanUtil::compositeFormat(pattern, {std::string(color), std::string(str)})
        .value_or(pattern);
}
