#pragma once

#include <memory>

namespace engine {

// A record that an engine object owns and hands out by reference (the states of an animation):
// holders keep a weak handle, so a record removed by its owner reads as gone.
class TrackedReference : public std::enable_shared_from_this<TrackedReference> {
  public:
    virtual ~TrackedReference() = default;

  protected:
    TrackedReference() = default;
};

}  // namespace engine
