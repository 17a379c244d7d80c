#pragma once

#include <cstdint>

// One trail of after-images behind an entity.
class QOR_ResidueShadowData {
  public:
    explicit QOR_ResidueShadowData(std::int64_t tid) : _targetId(tid) {}

    std::int64_t targetId() const { return _targetId; }
    // Due when none was made yet or more than interval has passed; a due trail is stamped now.
    bool canShadow();

    std::int64_t _targetId;
    // Seconds between two after-images.
    float interval = 0;
    // Real time of the last after-image, -1 for none yet.
    float lastShadowTime = -1;
};
