/*
 * Measures the age of a hit against the memory span; an age of exactly 1000 s is not yet timed
 * out.
 */
#include "entities/records/PlayerHurtMe.h"

#include "engine/time/Time.h"

bool PlayerHurtMe::isTimeOut() const {
    return engine::Time::realtimeSinceStartup() - time > kMemorySeconds;
}
