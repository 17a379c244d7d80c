#pragma once

namespace engine {

// What every event carries: whether a handler has used it up.
class AbstractEventData {
  public:
    virtual ~AbstractEventData() = default;

    bool used = false;

    void Use() { used = true; }
    void Reset() { used = false; }
};

}  // namespace engine
