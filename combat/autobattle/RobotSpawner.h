#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class ClientPlayer;
class HookControl;

// Places robot players around the NPCs of the current scene's route while the launch
// configuration has "needrobot", as long as no more than 10 are alive. Robots take the client
// ids of the registry, so that they never meet an id of the server. Main thread only.
class RobotSpawner {
  public:
    static constexpr const char* kNeedRobot = "needrobot";
    // The launch configuration's list of channel keys, separated by ";", whose "platform"
    // switches robots on.
    static constexpr const char* kRobotChannels = "robotchannels";
    static constexpr std::int32_t kMaxAlive = 10;
    static constexpr std::int32_t kPasses = 2;

    static const std::array<std::string_view, 178> gModifier;
    static const std::array<std::string_view, 160> gMan;
    static const std::array<std::string_view, 242> gLady;

    // Sets "needrobot" when the platform is one of the robot channels.
    static void checkChannel();
    // The route offset of one pass for a roll from 0 to 99: -1 (40 %), 0 (51 %) or +1 (9 %).
    static std::int32_t routeOffset(std::int32_t roll);
    // A family name and a given name of the gender's table, without separator.
    static std::string randomName(std::int32_t gender);

    static void OnMoveToNPC(HookControl& hook, std::int64_t targetID);
    static std::shared_ptr<ClientPlayer> AddDummyPlayer(HookControl& hook, float px, float py,
                                                        std::int32_t startai);
};
