/*
 * Passes each engine log line to up to three places: an HTTP report for errors, the log file and a
 * UDP receiver. OnEnable registers the listener and takes over the user and token, and HandleLog
 * then routes by the static settings that updateURL and applyOpenLog change. Because these are
 * static, the settings and the report counter outlast a disabled component. reports_ holds the
 * requests that are in flight.
 */
#include "core/RemoteLogSender.h"

#include <sys/utsname.h>

#include <charconv>

#include "core/LogLineTime.h"
#include "core/LogPacket.h"
#include "core/LogRedactor.h"
#include "core/LogWriter.h"
#include "engine/codec/UrlCodec.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/web/UdpSender.h"
#include "engine/web/WebRequest.h"
#include "resources/GameConfigParams.h"
#include "resources/ServerConfig.h"

namespace {

const engine::ComponentRegistration<RemoteLogSender> registration(engine::ComponentModule::MainGame,
                                                                  "RemoteLogSender");

// The device model and the operating system text that open every report.
const std::string& deviceText() {
    // Built at the first call and then kept, as the values do not change while the process runs.
    static const std::string text = [] {
        utsname name{};
        if (::uname(&name) != 0) return std::string("unknown");
        return std::string(name.machine) + name.sysname + " " + name.release;
    }();
    return text;
}

// Replaces the first occurrence only, and leaves the text alone when the placeholder is absent.
void fill(std::string& format, std::string_view placeholder, std::string_view value) {
    auto at = format.find(placeholder);
    if (at != std::string::npos) format.replace(at, placeholder.size(), value);
}

// Every value escaped: a server name or a token must not change the address.
std::string reportAddress(const std::string& message) {
    std::string address = RemoteLogSender::url;
    // Escaping also encodes braces, so a message that contains "{2}" is not mistaken for the next
    // placeholder.
    fill(address, "{0}", engine::UrlCodec::formEscape(RemoteLogSender::username));
    fill(address, "{1}", engine::UrlCodec::formEscape(message));
    fill(address, "{2}", engine::UrlCodec::formEscape(RemoteLogSender::keystr));
    fill(address, "{3}", engine::UrlCodec::formEscape(RemoteLogSender::platform));
    return address;
}

std::optional<std::uint16_t> portNumber(std::string_view text) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number from 1 to 65535: "", "80x", "0" and "70000" are all refused.
    if (ec != std::errc{} || end != text.data() + text.size() || value == 0 || value > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

}  // namespace

void RemoteLogSender::OnEnable() {
    m_logWriter = &LogWriter::getInstance();
    LogRedactor::install();
    // The listener captures this component, so OnDisable has to remove it before the component
    // goes away.
    listener_ = engine::Log::addListener(
        [this](const std::string& text, const std::string& stackTrace, engine::LogType type) {
            HandleLog(text, stackTrace, type);
        });
    // Read once per enabling; a later login does not change these copies by itself.
    username = ServerConfig::userID();
    keystr = ServerConfig::Token();
    engine::Log::info("RemoteLog Enable");
}

void RemoteLogSender::OnDisable() {
    engine::Log::removeListener(listener_);
    listener_ = 0;
    engine::Log::info("RemoteLog Disable");
}

void RemoteLogSender::HandleLog(const std::string& text, const std::string& stackTrace,
                                engine::LogType type) {
    // A line logged while handling one (a failed send) would come straight back here.
    if (handling_) return;
    // Static, so it holds back nested lines for every instance until this line is finished.
    handling_ = true;
    bool serious = type == engine::LogType::Error || type == engine::LogType::Exception;
    // The text search also catches exceptions that were logged as ordinary lines. The counter
    // rises before the send, so a report dropped for want of a user name still uses up one of the
    // allowed number.
    if (totalErrorSend < kMaxReports && (serious || text.find("Exception") != std::string::npos)) {
        ++totalErrorSend;
        SendServerError(text + stackTrace);
    }
    if (IsLogToFile) {
        std::string line = LogLineTime::now() + ":" + text;
        // Ordinary lines go to the file without their stack trace.
        if (type != engine::LogType::Log) line += "\n" + stackTrace;
        m_logWriter->WriteLog(std::move(line));
    }
    if (SendUDP) {
        LogPacket packet{text, stackTrace, static_cast<std::int32_t>(type)};
        udpTarget().send(packet.ToByteArray());
    }
    handling_ = false;
}

void RemoteLogSender::updateURL() {
    platform = GameConfigParams::getParam("platform");
    // The path is appended without a separator, so the api_ip value has to end in a slash.
    url = GameConfigParams::getParam("api_ip") + kReportPath;
    // Cleared first, so the version stays empty when either part is missing. Parts "1.2" and "34"
    // give "(1.2.34)".
    version.clear();
    std::string pack = GameConfigParams::getParam("packversion");
    std::string res = GameConfigParams::getParam("resversion");
    if (!pack.empty() && !res.empty()) version = "(" + pack + "." + res + ")";
}

void RemoteLogSender::SendServerError(const std::string& error) {
    // Only an empty name stops the report; the initial "beforelogin" lets it through.
    if (username.empty()) return;
    // Finished requests are dropped here, which keeps the list from growing with each report.
    std::erase_if(reports_, [](const auto& request) { return request->isDone(); });
    // The address carries the token: it is never logged.
    auto request = engine::WebRequest::get(reportAddress(deviceText() + version + ":" + error));
    request->send();
    // The list keeps the request alive after this function returns.
    reports_.push_back(std::move(request));
}

void RemoteLogSender::applyOpenLog(std::string_view value) {
    if (value.empty()) return;
    if (value == "none" || value == "file") {
        IsLogToFile = value == "file";
        SendUDP = false;
        return;
    }
    auto colon = value.find(':');
    // Without a colon the host is the whole text and the port is missing, so a bare "loghost" ends
    // in the error below, while "loghost:9000" is accepted.
    std::string_view host = value.substr(0, colon);
    auto port =
        colon == std::string_view::npos ? std::nullopt : portNumber(value.substr(colon + 1));
    if (host.empty() || !port) {
        // Switched off before the error is logged, so that line does not go to the previous
        // receiver. The file setting stays as it was.
        SendUDP = false;
        engine::Log::error("openlog needs none, file or host:port, not \"" + std::string(value) +
                           "\"");
        return;
    }
    IsLogToFile = false;
    SendUDP = true;
    IpAddress = std::string(host);
    Port = *port;
    udpTarget();
}

const engine::UdpSender& RemoteLogSender::udpTarget() {
    if (udp_.host() != IpAddress || udp_.port() != Port)
        udp_.setTarget(IpAddress, static_cast<std::uint16_t>(Port));
    return udp_;
}

std::size_t RemoteLogSender::pendingReports() {
    std::erase_if(reports_, [](const auto& request) { return request->isDone(); });
    return reports_.size();
}

// Touches only the statics: a listener registered by an enabled component stays registered.
void RemoteLogSender::reset() {
    reports_.clear();
    udp_.clear();
    url = std::string("http://127.0.0.1/") + kReportPath;
    IpAddress = "127.0.0.1";
    Port = 8888;
    IsLogToFile = true;
    SendUDP = false;
    username = "beforelogin";
    platform = "unknown";
    keystr = "none";
    version.clear();
    totalErrorSend = 0;
    handling_ = false;
}
