#include "entities/records/RoleData.h"

#include "entities/records/ThingRecordHost.h"

void RoleData::camp_id(std::int32_t value) {
    // An unchanged camp stops here, which spares a refresh of all head names.
    if (value == _camp_id) return;
    _camp_id = value;
    // The new camp is stored before this call, so names rebuilt during it already see it.
    if (ThingRecordHost* host = ThingRecordHost::current()) host->resetAllName();
}

bool RoleData::isMyEnemy(std::int64_t targetId) const {
    const auto found = hurtsMe.find(targetId);
    return found != hurtsMe.end() && !found->second.isTimeOut();
}
