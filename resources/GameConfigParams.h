#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The launch configuration: string keys to string values, enumerated in the order keys were
// first inserted. Filled at start-up, read by almost every part of the client and by the
// scripts. Main thread only.
class GameConfigParams {
  public:
    // Entries in insertion order; a handful of keys, so lookups scan.
    using Store = std::vector<std::pair<std::string, std::string>>;

    static inline std::string KEY_Version = "Version";
    static inline std::string KEY_UpdateServer = "updateserver";
    static inline std::string KEY_DEBUG = "debug";
    static inline std::string KEY_PLATFORM = "platform";

    // Test file in the storage folder that replaces the package's "GameConfig" when present.
    static constexpr const char* kTestConfigFile = "TestConfig.txt";
    static constexpr const char* kPackageConfig = "GameConfig";

    // A new store from "key,value" lines; see the .cpp for the exact rules.
    static void readFromText(std::string_view text);
    // "TestConfig.txt" of the storage folder, else the package's "GameConfig", through
    // readFromText. False (logged) when neither exists; the store is then left as it was.
    static bool readLaunchConfig();

    static void setParam(const std::string& key, std::string value);
    // The empty string when absent or when no store is installed.
    static std::string getParam(std::string_view key);
    static bool hasParam(std::string_view key);
    // "key,value\r\n" per entry in insertion order.
    static std::string getString();
    // Installs the given store as it is (shared, not copied); null leaves no store.
    static void setData(std::shared_ptr<Store> store);
    static bool IsActive();

    static bool isForgien(std::string_view value);
    static bool isForgienPath(std::string_view path);

    // An empty store again (tests).
    static void reset();

  private:
    static const std::string* find(std::string_view key);
    static inline std::shared_ptr<Store> store_ = std::make_shared<Store>();
};
