#pragma once

#include <string>

// Where the interpreter's lines go; the hot-fix host gives its logger.
class IKestrum_Logger {
  public:
    virtual ~IKestrum_Logger() = default;
    virtual void Log(const std::string& str) = 0;
    virtual void Log_Warning(const std::string& str) = 0;
    virtual void Log_Error(const std::string& str) = 0;
};
