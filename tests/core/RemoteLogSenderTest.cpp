/*
 * Checks the component that listens to the engine log and passes each record on to a daily file, a
 * UDP receiver or an HTTP error report. Its settings are static values, filled from the login
 * data, the launch configuration or an open-log string, and enabling the component starts the
 * listening. The tests write ordinary log lines and then inspect the file, the datagrams or the
 * requests that a local server saw. A second listener in the fixture collects what the log itself
 * hands out, including lines the sender writes.
 */
#include "core/RemoteLogSender.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "LoggingTestSupport.h"
#include "core/LogPacket.h"
#include "core/LogRedactor.h"
#include "engine/scene/GameObject.h"
#include "support/TestHttpServer.h"
#include "support/UdpReceiver.h"

namespace {

using Fields = testsupport::TestHttpServer::Fields;

// Returns the first value under the name. The marker for a missing field keeps it apart from a
// field that is present without a value.
std::string field(const Fields& fields, const std::string& name) {
    for (const auto& [key, value] : fields) {
        if (key == name) return value;
    }
    return "<absent>";
}

class RemoteLogSenderTest : public LoggingTest {
  protected:
    void SetUp() override {
        LoggingTest::SetUp();
        // The listener captures the fixture, so its id is kept and TearDown removes it before the
        // base fixture is taken down.
        listener_ = engine::Log::addListener([this](const std::string& text, const std::string&,
                                                    engine::LogType) { logged.push_back(text); });
    }
    void TearDown() override {
        engine::Log::removeListener(listener_);
        LoggingTest::TearDown();
    }

    // Enabling copies the user id and token into username and keystr. Set the login values before
    // this call, or overwrite the static fields after it.
    RemoteLogSender* enable() {
        auto* sender = engine::GameObject::create("remote")->addComponent<RemoteLogSender>();
        engine::MainLoop::runFrame();
        return sender;
    }
    // Points the reports at the test server and logs a user in.
    void reportTo(const testsupport::TestHttpServer& server) {
        GameConfigParams::setParam("api_ip", server.baseUrl());
        // The report address is built from the api_ip parameter, so the parameter has to be set
        // before this call.
        RemoteLogSender::updateURL();
        ServerConfig::userID("u1");
    }
    std::vector<std::string> dailyLines() {
        // Waits for the writer to finish first, since reading the file earlier could miss lines
        // that are still on their way.
        LogWriter::getInstance().waitUntilWritten();
        return lines(LogWriter::getInstance().filePath());
    }
    // The reports are fire-and-forget: wait for the peer to have seen them all.
    static void awaitReports() {
        // Polls up to 500 times with 10 ms between, about five seconds, before the check below
        // fails.
        for (int i = 0; i < 500 && RemoteLogSender::pendingReports() > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(RemoteLogSender::pendingReports(), 0u);
    }

    std::vector<std::string> logged;

  private:
    std::size_t listener_ = 0;
};

TEST_F(RemoteLogSenderTest, EnableTakesTheLoginValuesAndDisableStopsListening) {
    ServerConfig::userID("player-7");
    ServerConfig::Token("tok");
    RemoteLogSender* sender = enable();
    EXPECT_EQ(RemoteLogSender::username, "player-7");
    EXPECT_EQ(RemoteLogSender::keystr, "tok");
    EXPECT_EQ(logged.back(), "RemoteLog Enable");
    sender->setEnabled(false);
    EXPECT_EQ(logged.back(), "RemoteLog Disable");
    engine::Log::info("not written");
    // Neither the disable line nor the message after it reached the file, so the last entry is
    // still the one from enabling.
    EXPECT_EQ(body(dailyLines().back()), "RemoteLog Enable");
}

TEST_F(RemoteLogSenderTest, DailyFileTakesMessagesAsOneLineAndOthersWithTheirTrace) {
    enable();
    engine::Log::info("plain");
    engine::Log::write(engine::LogType::Warning, "careful", "at w()");
    engine::Log::exception("thrown", "at g()");
    auto written = dailyLines();
    // One line each for the enable message and "plain", two each for the warning and the exception
    // with their traces. Trace lines stand without the prefix that body() takes off, hence the
    // direct comparison.
    ASSERT_EQ(written.size(), 6u);
    EXPECT_EQ(body(written[0]), "RemoteLog Enable");
    EXPECT_EQ(body(written[1]), "plain");
    EXPECT_EQ(body(written[2]), "careful");
    EXPECT_EQ(written[3], "at w()");
    EXPECT_EQ(body(written[4]), "thrown");
    EXPECT_EQ(written[5], "at g()");
}

TEST_F(RemoteLogSenderTest, ReportCarriesEveryValueEscapedAndItsAddressIsNeverLogged) {
    testsupport::TestHttpServer server;
    GameConfigParams::setParam("packversion", "1.0.5");
    GameConfigParams::setParam("resversion", "42");
    reportTo(server);
    // The & and = would split the query into more fields if they were sent raw. The test for
    // exactly four fields below, together with the platform value that tries to add a second key,
    // shows that they are escaped.
    ServerConfig::Token("t0k&en=x");
    enable();
    RemoteLogSender::platform = "ed_Server 1&key=forged";
    engine::Log::write(engine::LogType::Error, "bad thing & more", "at f()");
    awaitReports();

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].path, "/Api/Apiclienterror/addErrorInfo");
    ASSERT_EQ(seen[0].queryFields.size(), 4u) << seen[0].query;
    EXPECT_EQ(field(seen[0].queryFields, "username"), "u1");
    EXPECT_EQ(field(seen[0].queryFields, "key"), "t0k&en=x");
    EXPECT_EQ(field(seen[0].queryFields, "platform"), "ed_Server 1&key=forged");
    std::string message = field(seen[0].queryFields, "errorMsg");
    // The version stands in brackets, package version before resource version, directly ahead of
    // the text. The trace follows the text with nothing between them.
    EXPECT_NE(message.find("(1.0.5.42):bad thing & more"), std::string::npos) << message;
    EXPECT_TRUE(message.ends_with(":bad thing & moreat f()")) << message;
    // Fetching a report must not write its address to the log, so neither the path nor the
    // server's base address may appear in any line the listener received.
    for (const auto& line : logged) {
        EXPECT_EQ(line.find("addErrorInfo"), std::string::npos) << line;
        EXPECT_EQ(line.find(server.baseUrl()), std::string::npos) << line;
    }
}

TEST_F(RemoteLogSenderTest, AtMostTenReportsPerRunAndNoneBeforeLogin) {
    testsupport::TestHttpServer server;
    reportTo(server);
    // reportTo logged a user in; clearing the id before enabling leaves the sender without a
    // username, and so without permission to report.
    SceneData::userID.clear();
    enable();
    engine::Log::error("before login");
    awaitReports();
    EXPECT_TRUE(server.requests().empty());

    RemoteLogSender::username = "u1";
    // An ordinary message is reported when its text contains "Exception", while a warning is not.
    engine::Log::info("an Exception in a message counts");
    engine::Log::warning("a warning does not");
    // The early error took one of the ten places and the exception message another, so eight of
    // these eleven are sent. With the exception message that makes nine requests and a counter of
    // 10.
    for (int i = 0; i < 11; ++i) engine::Log::error("error " + std::to_string(i));
    awaitReports();
    // The before-login error used up one of the ten.
    EXPECT_EQ(server.requests().size(), 9u);
    EXPECT_EQ(RemoteLogSender::totalErrorSend, 10u);

    // The asset loader takes the counter past the limit to send its own reports.
    server.clearRequests();
    // Any value past the limit silences the log handler. The counter is set back to 0 before the
    // direct call, which then sends one report.
    RemoteLogSender::totalErrorSend = 20;
    engine::Log::error("the loader's to report");
    awaitReports();
    EXPECT_TRUE(server.requests().empty());
    RemoteLogSender::totalErrorSend = 0;
    RemoteLogSender::SendServerError("direct");
    awaitReports();
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(RemoteLogSenderTest, UpdateUrlReadsTheLaunchConfiguration) {
    GameConfigParams::readFromText("platform,hw\napi_ip,http%3A%2F%2Fapi%2F\npackversion,1.0.2");
    RemoteLogSender::updateURL();
    EXPECT_EQ(RemoteLogSender::platform, "hw");
    EXPECT_EQ(RemoteLogSender::url, std::string("http://api/") + RemoteLogSender::kReportPath);
    EXPECT_EQ(RemoteLogSender::version, "");
    GameConfigParams::setParam("resversion", "7");
    RemoteLogSender::updateURL();
    EXPECT_EQ(RemoteLogSender::version, "(1.0.2.7)");
}

TEST_F(RemoteLogSenderTest, OpenLogSettingChoosesTheSinks) {
    struct Case {
        const char* value;
        bool file;
        bool udp;
        const char* host;
        int port;
        bool error;
    };
    // A usable address needs a host, a colon and a whole number from 1 to 65535. The malformed
    // ones log an error and fall back to the file with the default host and port.
    for (const Case& c : {Case{"none", false, false, "127.0.0.1", 8888, false},
                          Case{"file", true, false, "127.0.0.1", 8888, false},
                          Case{"10.0.0.9:9999", false, true, "10.0.0.9", 9999, false},
                          Case{"", true, false, "127.0.0.1", 8888, false},
                          Case{"host:", true, false, "127.0.0.1", 8888, true},
                          Case{"host", true, false, "127.0.0.1", 8888, true},
                          Case{"host:80x", true, false, "127.0.0.1", 8888, true},
                          Case{"host:0", true, false, "127.0.0.1", 8888, true},
                          Case{"host:65536", true, false, "127.0.0.1", 8888, true},
                          Case{":80", true, false, "127.0.0.1", 8888, true}}) {
        // The settings are static and would carry over from one case to the next. The collected
        // lines are cleared as well, so that a non-empty list means this case logged an error.
        RemoteLogSender::reset();
        logged.clear();
        RemoteLogSender::applyOpenLog(c.value);
        EXPECT_EQ(RemoteLogSender::IsLogToFile, c.file) << c.value;
        EXPECT_EQ(RemoteLogSender::SendUDP, c.udp) << c.value;
        EXPECT_EQ(RemoteLogSender::IpAddress, c.host) << c.value;
        EXPECT_EQ(RemoteLogSender::Port, c.port) << c.value;
        EXPECT_EQ(!logged.empty(), c.error) << c.value;
    }
    // A bad value after a good one turns the stream off.
    RemoteLogSender::applyOpenLog("10.0.0.9:9999");
    RemoteLogSender::applyOpenLog("host:");
    EXPECT_FALSE(RemoteLogSender::SendUDP);
}

TEST_F(RemoteLogSenderTest, HostAndPortSendEveryRecordAsOneDatagramInsteadOfTheFile) {
    testsupport::UdpReceiver receiver;
    RemoteLogSender::applyOpenLog("127.0.0.1:" + std::to_string(receiver.port()));
    enable();
    // Enabling sends a datagram of its own, which has to be taken out before the one under test.
    ASSERT_TRUE(receiver.receive()) << "the enable line";
    // A length of 200 no longer fits the seven value bits of one length byte. 200 = 1 * 128 + 72,
    // so the low part 0x48 gets the continuation bit and becomes 0xC8, followed by 0x01.
    std::string text(200, 'x');
    engine::Log::write(engine::LogType::Warning, text, "at w()");
    auto datagram = receiver.receive();
    ASSERT_TRUE(datagram);
    ASSERT_GE(datagram->size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>((*datagram)[0]), 0xC8);
    EXPECT_EQ(static_cast<unsigned char>((*datagram)[1]), 0x01);
    auto packet = LogPacket::FromByteArray(engine::asBytes(*datagram));
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->logString, text);
    EXPECT_EQ(packet->stackTrace, "at w()");
    EXPECT_EQ(packet->type, 2);
    // Choosing a host and port turns the file off, so not even the enable line is in it.
    EXPECT_TRUE(dailyLines().empty());
}

TEST_F(RemoteLogSenderTest, FailedSendDoesNotComeBackThroughTheHandler) {
    testsupport::UdpReceiver receiver;
    RemoteLogSender::applyOpenLog("127.0.0.1:" + std::to_string(receiver.port()));
    // The address switched the file off; it is turned on again so that the test can see which
    // lines pass through the handler.
    RemoteLogSender::IsLogToFile = true;
    enable();
    // Past the largest datagram: the send fails and logs.
    std::string huge(70000, 'x');
    engine::Log::info(huge);
    auto written = dailyLines();
    // The enable line and the huge one. The line about the failed send is logged too, but the
    // handler does not take it up, otherwise each failure could cause another send.
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(body(written[1]), huge);
    std::size_t failures = 0;
    for (const auto& line : logged) failures += line.find("udp: cannot send") != std::string::npos;
    EXPECT_EQ(failures, 1u) << "one for the huge line, none for its own log line";
}

TEST_F(RemoteLogSenderTest, HostIsResolvedOnceWhenSetNeverPerLine) {
    auto resolutions = [&] {
        std::size_t count = 0;
        for (const auto& line : logged)
            count += line.find("udp: cannot resolve") != std::string::npos;
        return count;
    };
    // The .invalid domain is reserved and does not resolve, so every lookup leaves one error line
    // and counting those lines counts the lookups.
    RemoteLogSender::applyOpenLog("receiver.invalid:9999");
    EXPECT_EQ(resolutions(), 1u) << "resolved as the address was set";
    enable();
    for (int i = 0; i < 3; ++i) engine::Log::info("line " + std::to_string(i));
    EXPECT_EQ(resolutions(), 1u);

    // Assigned directly, the address is resolved once, at the next line.
    RemoteLogSender::IpAddress = "other.invalid";
    for (int i = 0; i < 3; ++i) engine::Log::info("line " + std::to_string(i));
    EXPECT_EQ(resolutions(), 2u);
}

TEST_F(RemoteLogSenderTest, SecretsAreBlankedFromEverySink) {
    testsupport::UdpReceiver receiver;
    SceneData::key = "0123456789abcdef0123456789abcdef";
    SceneData::sign = "test";
    ServerConfig::Token("session-token-1");
    RemoteLogSender::IsLogToFile = true;
    // The sinks are switched on directly, without an address string, so that file and datagram
    // both receive the same record.
    RemoteLogSender::SendUDP = true;
    RemoteLogSender::Port = receiver.port();
    enable();
    // Takes out the datagram of the enable line, so that the next one holds the login message.
    receiver.receive();
    engine::Log::write(engine::LogType::Error,
                       "login session-token-1 with 0123456789abcdef0123456789abcdef test",
                       "at login(session-token-1)");
    auto packet = LogPacket::FromByteArray(engine::asBytes(receiver.receive().value_or("")));
    ASSERT_TRUE(packet);
    // Token and key are replaced in the text and in the trace, while the short sign value stays
    // readable.
    EXPECT_EQ(packet->logString, "login *** with *** test");
    EXPECT_EQ(packet->stackTrace, "at login(***)");
    auto written = dailyLines();
    // The enable line, the message and its trace.
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(body(written[1]), "login *** with *** test");
    EXPECT_EQ(written[2], "at login(***)");
    // Other listeners get the blanked text too, so the replacement happens before the log hands
    // the record out.
    EXPECT_EQ(logged.back(), "login *** with *** test");
}

}  // namespace
