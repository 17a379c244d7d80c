#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/web/UdpSender.h"

class LogWriter;
namespace engine {
class WebRequest;
}

// While enabled, takes every log line to the daily log file and, when asked, as a UDP datagram
// to a log receiver; errors and exceptions also go to the account service as error reports, at
// most 10 per run.
class RemoteLogSender : public engine::Component {
  public:
    static constexpr const char* kReportPath =
        "Api/Apiclienterror/addErrorInfo?username={0}&errorMsg={1}&key={2}&platform={3}";
    static constexpr std::uint32_t kMaxReports = 10;

    static inline std::string url = std::string("http://127.0.0.1/") + kReportPath;
    static inline std::string IpAddress = "127.0.0.1";
    static inline std::int32_t Port = 8888;
    static inline bool IsLogToFile = true;
    static inline bool SendUDP = false;
    static inline std::string username = "beforelogin";
    static inline std::string platform = "unknown";
    static inline std::string keystr = "none";
    static inline std::string version;
    // Shared with the asset loader's handler, which sets it past the limit and counts its own.
    static inline std::uint32_t totalErrorSend = 0;

    // platform, url and version from the launch configuration.
    static void updateURL();
    // Sends one report unless no user is logged in; the answer is not awaited.
    static void SendServerError(const std::string& error);
    // The "openlog" setting: "none", "file" or host:port. A host without a valid port is logged
    // and leaves UDP off; an empty value changes nothing.
    static void applyOpenLog(std::string_view value);

    void HandleLog(const std::string& text, const std::string& stackTrace, engine::LogType type);

    // Reports still in flight; finished ones are dropped as new ones start.
    static std::size_t pendingReports();
    // Statics back to their initial values, reports in flight dropped (tests).
    static void reset();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    LogWriter* m_logWriter = nullptr;
    std::size_t listener_ = 0;

    // IpAddress and Port resolved, once per change: when openlog sets them, or at the first line
    // after they were assigned directly.
    static const engine::UdpSender& udpTarget();

    static inline bool handling_ = false;
    static inline engine::UdpSender udp_;
    static inline std::vector<std::shared_ptr<engine::WebRequest>> reports_;
};
