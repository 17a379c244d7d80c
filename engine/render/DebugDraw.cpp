/*
 * Keeps one process-wide list of debug lines that grows with every call to line until clear
 * empties it, so whoever finishes the frame must call clear.
 */
#include "engine/render/DebugDraw.h"

namespace engine {

namespace {
std::vector<DebugLine>& frameLines() {
    static std::vector<DebugLine> lines;
    return lines;
}
}  // namespace

void DebugDraw::line(float fromX, float fromY, float fromZ, float toX, float toY, float toZ,
                     Color color) {
    frameLines().push_back({fromX, fromY, fromZ, toX, toY, toZ, color});
}

const std::vector<DebugLine>& DebugDraw::lines() {
    return frameLines();
}

void DebugDraw::clear() {
    frameLines().clear();
}

}  // namespace engine
