#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstddef>

namespace testsupport {

// Caps the size of the files this process writes while it lives, so that a write fails half-way
// whoever runs the test, root included; the cap's signal is ignored meanwhile.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(std::size_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool active() const { return active_; }

  private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
    bool active_ = false;
};

}  // namespace testsupport
