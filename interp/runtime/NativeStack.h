#pragma once

#include <cstddef>
#include <functional>
#include <memory>

// Deep interpreted recursion outgrows the thread's own stack: when little of the current stack
// is left, the next call runs on a fresh segment of this thread, and returns (or fails) back on
// the stack it came from.
class NativeStack {
  public:
    NativeStack();
    ~NativeStack();
    NativeStack(const NativeStack&) = delete;
    NativeStack& operator=(const NativeStack&) = delete;

    // Runs work here, or on a new segment when the current one is nearly used up. A failure of
    // work is raised again on the calling stack.
    void run(const std::function<void()>& work);

    // A stack of its own for deep calls; public for the entry function that starts on it.
    struct Segment;

  private:
    bool nearEnd() const;
    void runOnSegment(const std::function<void()>& work);

    std::unique_ptr<Segment> spare_;
};
