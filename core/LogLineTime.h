#pragma once

#include <string>

// The time prefix of log file lines: the device's local date and time, "yyyy/MM/dd HH:mm:ss".
class LogLineTime {
  public:
    static std::string now();
};
