#pragma once

#include <any>
#include <cstdint>
#include <string>

// What the client does when the gateway connection fails: once a map was entered it retries
// (attempts about 2, 6, 10 and 14 s after the failure, given up after 15 s); otherwise, or when
// that fails, it tears the game state down and offers a new login. Main thread only.
class QOR_ConnectionManager {
  public:
    static constexpr std::int32_t RECONNECTTIME = 15;
    static constexpr const char* kTimerName = "delayConnect";
    static constexpr const char* kLoginScene = "GameLogin";
    static constexpr const char* kLoginBundle = "scene/gamelogin";

    // mustShow forces the new login even inside a map or while reconnecting.
    static void errorAlert(const std::string& msg, bool mustShow);
    static void confirmReConnect();
    static void startReconnect();
    static void onReconnecting();
    static void stopReconnect();
    static void onReConnected(const std::any& obj);
    static void onConnectionKeyInited(const std::any& obj);
    // The session cannot go on (the map of the scene being entered failed to load): the
    // connection is closed and the player is offered a new login, as after a lost connection.
    static void abandonSession(const std::string& msg);
    // Tears the game state down and loads the login scene.
    static void reLogin();
    // reLogin, then the socket thread is stopped and joined.
    static void loginOut();
    // Disposes the known timer groups, drops every group, forgets the named containers and
    // removes every event-bus listener.
    static void tearDown();

    static inline double canConnectTime = 0;
    static inline std::int32_t connectTime = 0;
    static inline double startConnectTime = 0;
    // The failure message shown when the reconnection is given up.
    static inline std::string tempMsg;

    static void reset();

  private:
    // The scene objects' tweens and every running value tween, killed without completing.
    static void stopTweens();
    static void offerNewLogin(const std::string& msg);
    // A connection still open or in flight when the session is given up would hold the new
    // login's connect back.
    static void abandonAttempt();
    static void showCountdown();
};
