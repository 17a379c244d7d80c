#pragma once

#include <cstdint>
#include <string>

#include "core/SceneData.h"

// The values of the current login: the account, the chosen game server and what came with it.
// Most of them live in SceneData; this facade forwards. Main thread only.
class ServerConfig {
  public:
    // Key-value store entry that keeps the last user identifier.
    static constexpr const char* kUserIdKey = "userId";

    static const std::string& userID() { return SceneData::userID; }
    // Also kept in the key-value store under "userId".
    static void userID(std::string value);
    // Memory only, never persisted.
    static const std::string& Token() { return token; }
    static void Token(std::string value) { token = std::move(value); }

#define SERVERCONFIG_FORWARDED(X) \
    X(std::string, single_server) \
    X(std::int32_t, single_port)  \
    X(std::string, time)          \
    X(std::string, flag)          \
    X(std::string, sign)          \
    X(std::string, channel)       \
    X(std::int32_t, market)       \
    X(std::string, key)           \
    X(std::string, sId)           \
    X(std::string, center_server)
#define SERVERCONFIG_FORWARD(type, name)    \
    static const type& name() {             \
        return SceneData::name;             \
    }                                       \
    static void name(type value) {          \
        SceneData::name = std::move(value); \
    }
    SERVERCONFIG_FORWARDED(SERVERCONFIG_FORWARD)
#undef SERVERCONFIG_FORWARD
#undef SERVERCONFIG_FORWARDED

    static inline std::int32_t serverId = 1;
    static inline std::string serverName = "1区";

    // The test account's initial scene-data values (userID, sign, key) from the development
    // settings; the start-up chain calls it before anything reads them.
    static void initDevelopmentDefaults();
    // Values for a login against the local test server; addresses and keys come from the
    // development settings.
    static void initLocalTest();

    // Own fields back to their initial values (tests).
    static void reset();

  private:
    static inline std::string token;
};
