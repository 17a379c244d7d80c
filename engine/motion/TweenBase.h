#pragma once

#include <memory>

namespace engine {

// What a sequence places on its timeline: a tween or a callback, with where it starts and ends
// in the sequence (seconds from the sequence's start).
class TweenBase : public std::enable_shared_from_this<TweenBase> {
  public:
    virtual ~TweenBase() = default;

    float sequencedPosition() const { return sequencedPosition_; }
    float sequencedEndPosition() const { return sequencedEndPosition_; }

  private:
    friend class Sequence;

    float sequencedPosition_ = 0;
    float sequencedEndPosition_ = 0;
};

}  // namespace engine
