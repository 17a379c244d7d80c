/*
 * Prints a waypoint; a null cell leaves its brackets empty.
 */
#include "world/WayPoint.h"

#include "world/Cell.h"

std::string WayPoint::ToString() const {
    return "Cell[" + (cell ? cell->ToString() : std::string()) + "]P[" + position.toString() + "]";
}
