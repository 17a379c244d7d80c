/*
 * Sets the kind on construction, so the record is already marked as a follower when first used.
 */
#include "entities/records/SwordsManData.h"

#include "entities/records/AnKind.h"

SwordsManData::SwordsManData() {
    kind = AnKind::FOLLOWER;
}
