#pragma once

namespace engine {

// Work that finishes later (a web request, a load); routines can wait until it is done.
class AsyncOperation {
  public:
    virtual ~AsyncOperation() = default;
    // Read on the main thread once per frame while a routine waits.
    virtual bool isDone() const = 0;
};

}  // namespace engine
