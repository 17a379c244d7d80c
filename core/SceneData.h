#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Values that the start-up code holds before the game code runs: login and server values
// (reached through ServerConfig), the channel, the whole-package flag, the update server's
// sub-path and the game module loaded at run time. Main thread only; the scripts don't see it.
#define SCENEDATA_FIELDS(X)                     \
    X(std::string, _channelID, "")              \
    X(std::shared_ptr<void>, assembly, nullptr) \
    X(std::int32_t, availMem, 0)                \
    X(std::string, center_server, "")           \
    X(std::string, channel, "test")             \
    X(std::int32_t, CUR_PLATFORM, 0)            \
    X(std::string, flag, "hi")                  \
    X(std::string, ip, "")                      \
    X(bool, isPackageAll, false)                \
    X(std::string, key, "")                     \
    X(std::string, macAddress, "")              \
    X(std::int32_t, market, 0)                  \
    X(std::string, phoneModel, "")              \
    X(std::string, serverRootPath, "")          \
    X(std::string, sId, "")                     \
    X(std::string, sign, "")                    \
    X(std::int32_t, single_port, 0)             \
    X(std::string, single_server, "")           \
    X(std::string, systemVersion, "")           \
    X(std::string, time, "1234214")             \
    X(std::int32_t, totalMem, 0)                \
    X(std::string, userID, "")

class SceneData {
  public:
    // userID, sign and key start empty: the test account's values are development settings,
    // filled at start-up (ServerConfig::initDevelopmentDefaults). assembly holds the loaded game
    // module (desktop builds) and releases it when reset.
#define SCENEDATA_DECLARE(type, name, initial) static inline type name = initial;
    SCENEDATA_FIELDS(SCENEDATA_DECLARE)
#undef SCENEDATA_DECLARE

    // Every field back to its initial value (tests).
    static void reset();
};
