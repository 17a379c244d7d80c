#pragma once

#include <string>

// What the client does when the gateway connection fails: the dialog and the teardown of the
// game state. Main thread only.
class QOR_ConnectionManager {
  public:
    // Logs the error; with mustShow, or when no map was entered and no reconnection runs, tears
    // the game state down and offers a new login.
    static void errorAlert(const std::string& msg, bool mustShow);
    // Disposes the known timer groups, drops every group, forgets the named containers and
    // removes every event-bus listener.
    static void tearDown();
    // The message kept for a reconnection after a map was entered.
    static inline std::string pendingMessage;
    static void reset() { pendingMessage.clear(); }
};
