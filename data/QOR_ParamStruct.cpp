/*
 * Finds an attribute's fight rate and label by its index in the lists of QOR_RoleDefine.
 */
#include "data/QOR_ParamStruct.h"

#include <utility>

#include "data/QOR_RoleDefine.h"

QOR_ParamStruct::QOR_ParamStruct(std::string name, std::int32_t index, std::int32_t value)
    : name(std::move(name)), index(index), value(value) {}

std::int32_t QOR_ParamStruct::force() const {
    // A rate of 1.5 and a value of 3 give 4.5, so 4; an index outside the list throws.
    return static_cast<std::int32_t>(QOR_RoleDefine::paramFightRateList.at(index) *
                                     static_cast<float>(value));
}

std::int32_t QOR_ParamStruct::lanIndex() const {
    return QOR_RoleDefine::paramLanList.at(index);
}
