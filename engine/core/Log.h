#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Numbered as the scripts and the logging subsystem know them.
enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

using LogListener =
    std::function<void(const std::string& text, const std::string& stackTrace, LogType type)>;
// Rewrites a line (text and stack trace) before the echo and the listeners see it.
using LogFilter = std::function<void(std::string& text, std::string& stackTrace)>;

// The one log hook. Every line goes through it; listeners are called on the main thread.
class Log {
  public:
    static void info(std::string_view text);
    static void warning(std::string_view text);
    static void error(std::string_view text);
    static void exception(std::string_view text, std::string_view stackTrace = {});
    static void write(LogType type, std::string_view text, std::string_view stackTrace = {});

    // Runs `call` at a boundary that must survive it (a callback, a lifecycle call): whatever it
    // throws is logged as "<context> failed: <what>", with the script's traceback when it carries
    // one, and goes no further. `context()` is only asked on failure, so hot paths build no
    // text. False when it threw.
    template <typename F, typename Context>
    static bool contained(F&& call, Context&& context) {
        try {
            call();
            return true;
        } catch (const std::exception& error) {
            caught(context(), &error);
        } catch (...) {
            caught(context(), nullptr);
        }
        return false;
    }
    static void caught(std::string_view context, const std::exception* error);

    // Returns an id for removeListener.
    static std::size_t addListener(LogListener listener);
    static void removeListener(std::size_t id);
    static void removeAllListeners();

    // Lines logged on other threads wait here until the main thread delivers them.
    static void deliverPending();

    // The thread that calls this becomes the main thread (the default is the first thread that
    // logs).
    static void setMainThread();
    static bool isMainThread();

    // One filter for every line, run on the main thread as the line is delivered; an empty one
    // removes it. Set on the main thread.
    static void setFilter(LogFilter filter);

    // Echo of warnings and errors to stderr; on by default.
    static void setEcho(bool on);
};

}  // namespace engine
