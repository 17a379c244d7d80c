/*
 * Finds a method's points by binary search, so methods_ must stay sorted by token; of equal tokens
 * the first wins.
 */
#include "interp/metadata/SymbolReader.h"

#include <algorithm>

const std::vector<IlSequencePoint>* SymbolReader::sequencePoints(uint32_t methodToken) const {
    auto it =
        std::lower_bound(methods_.begin(), methods_.end(), methodToken,
                         [](const auto& entry, uint32_t token) { return entry.first < token; });
    return it != methods_.end() && it->first == methodToken ? &it->second : nullptr;
}
