#pragma once

namespace engine {

// The screen's size in pixels: a setting of the platform that tests change.
class Screen {
  public:
    static int width();
    static int height();
    static void setSize(int width, int height);
};

}  // namespace engine
