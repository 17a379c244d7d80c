#pragma once

// A world rectangle; membership counts the lower edges in and the upper edges out.
struct ViewRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    bool contains(float px, float py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};
