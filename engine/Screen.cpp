/*
 * Holds one process-wide screen size, 1440 x 810 until setSize replaces both numbers for later
 * readers.
 */
#include "engine/Screen.h"

namespace engine {

namespace {
int screenWidth = 1440;
int screenHeight = 810;
}  // namespace

int Screen::width() {
    return screenWidth;
}

int Screen::height() {
    return screenHeight;
}

void Screen::setSize(int width, int height) {
    screenWidth = width;
    screenHeight = height;
}

}  // namespace engine
