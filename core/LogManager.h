#pragma once

#include <cstddef>
#include <deque>
#include <string>

// The last diagnostic lines in memory, oldest first. Main thread only.
class LogManager {
  public:
    static constexpr std::size_t kMaxLines = 100;

    static LogManager& getInstance();
    // The line, " Time: " and the seconds since start-up.
    void showLog(const std::string& line);
    const std::deque<std::string>& list() const { return lines_; }
    void clear() { lines_.clear(); }

  private:
    std::deque<std::string> lines_;
};
