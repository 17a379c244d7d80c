#pragma once

#include <string>

namespace engine {

// What the host machine tells about itself, read from the operating system.
class SystemInfo {
  public:
    // The machine's kind ("x86_64 Linux") and name (its host name).
    static std::string deviceModel();
    static std::string deviceName();
    // Stable for this machine across runs: a digest of the machine identity, never the identity
    // itself; the host name stands in where the system keeps none.
    static std::string deviceUniqueIdentifier();
    static std::string operatingSystem();
    static int processorCount();
    // Megabytes; 0 when the system does not say.
    static int systemMemorySize();
    // Drawing runs on the headless recorder or a software window: no graphics memory of its own.
    static std::string graphicsDeviceName();
    static int graphicsMemorySize();
};

}  // namespace engine
