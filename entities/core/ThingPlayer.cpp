#include "entities/core/ThingPlayer.h"

#include "entities/core/ThingUtil.h"
#include "entities/records/ThingData.h"

void ThingPlayer::disappear() {
    if (_data) ThingUtil::instance().delayRemoveThing(_data->roleId);
}
