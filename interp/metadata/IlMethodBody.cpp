/*
 * Finds an instruction by binary search, which needs the list sorted by ascending offset. With
 * starts 0, 2 and 7, asking for 3 lands on 7 and returns null.
 */
#include "interp/metadata/IlMethodBody.h"

#include <algorithm>

const IlInstruction* IlMethodBody::instructionAt(uint32_t offset) const {
    auto it = std::lower_bound(
        instructions_.begin(), instructions_.end(), offset,
        [](const IlInstruction& instruction, uint32_t at) { return instruction.offset() < at; });
    return it != instructions_.end() && it->offset() == offset ? &*it : nullptr;
}
