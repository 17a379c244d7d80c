/*
 * Answers questions about the host through uname, sysconf and the standard library, asking again
 * on each call. Failed queries turn into empty text or a fallback number rather than an error.
 */
#include "engine/platform/SystemInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "engine/codec/Md5.h"
#include "engine/core/Bytes.h"

namespace engine {
namespace {

utsname hostNames() {
    utsname names{};
    if (uname(&names) != 0) return {};
    return names;
}

std::string firstLine(const char* path) {
    // A file that cannot be opened gives an empty line, which the caller takes as "no identity".
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

std::string SystemInfo::deviceModel() {
    utsname names = hostNames();
    return std::string(names.machine) + " " + names.sysname;
}

std::string SystemInfo::deviceName() {
    return hostNames().nodename;
}

std::string SystemInfo::deviceUniqueIdentifier() {
    std::string identity = firstLine("/etc/machine-id");
    // With the host name standing in, renaming the machine changes the identifier.
    if (identity.empty()) identity = deviceName();
    return Md5::hex(asBytes(identity));
}

std::string SystemInfo::operatingSystem() {
    utsname names = hostNames();
    return std::string(names.sysname) + " " + names.release;
}

int SystemInfo::processorCount() {
    unsigned count = std::thread::hardware_concurrency();
    // The standard library may return 0 for "unknown"; callers get at least 1.
    return count == 0 ? 1 : static_cast<int>(count);
}

int SystemInfo::systemMemorySize() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    // Widened before multiplying so the byte count fits even where long has 32 bits: 2097152 pages
    // of 4096 bytes give 8192.
    return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

std::string SystemInfo::graphicsDeviceName() {
    return "software";
}

int SystemInfo::graphicsMemorySize() {
    return 0;
}

}  // namespace engine
