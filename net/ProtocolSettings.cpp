#include "net/ProtocolSettings.h"

#include <mutex>

namespace {

std::mutex settingsLock;

ProtocolSettings& entry() {
    static ProtocolSettings settings;
    return settings;
}

}  // namespace

ProtocolSettings ProtocolSettings::current() {
    std::lock_guard lock(settingsLock);
    return entry();
}

void ProtocolSettings::set(const ProtocolSettings& settings) {
    std::lock_guard lock(settingsLock);
    entry() = settings;
}

void ProtocolSettings::reset() {
    set(ProtocolSettings{});
}
