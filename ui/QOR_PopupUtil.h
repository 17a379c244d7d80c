#pragma once

// Hands out increasing depths for overlays shown over the UI; the counter is never reset.
class QOR_PopupUtil {
  public:
    static int getNewDepth() {
        int depth = z;
        z += 5;
        return depth;
    }
    // For tests only.
    static void reset() { z = 5; }

  private:
    static inline int z = 5;
};
