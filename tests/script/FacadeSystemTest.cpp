/*
 * Checks facade operations whose effects land in static switches: remote logging, the question
 * about loading the full resources, and permission for the background download. Each test starts
 * on mobile data without permission, the state in which the question can come up, and sets the
 * update flags it needs itself. Whether the question was asked is read from TipDialog::type, which
 * becomes 1, and from isNoTipShow, which turns false.
 */
#include <gtest/gtest.h>

#include <string>

#include "FacadeFixture.h"
#include "engine/platform/Application.h"
#include "resources/UrlManager.h"
#include "ui/TipDialog.h"

namespace {

using facade::FacadeTest;

class FacadeSystemTest : public FacadeTest {
  protected:
    void SetUp() override {
        FacadeTest::SetUp();
        UrlManager::loadWithOutWIFI = false;
        engine::Application::setNetworkReachability(
            engine::NetworkReachability::ViaCarrierDataNetwork);
    }
    void TearDown() override {
        TipDialog::destory();
        FacadeTest::TearDown();
    }
};

TEST_F(FacadeSystemTest, RemoteLogSwitches) {
    struct Case {
        const char* ip;
        int port;
        bool file, udp;
        const char* address;
        int storedPort;
        const char* line;
    } cases[] = {
        {"file", 0, false, false, "127.0.0.1", 8888, "开启文本日志"},
        {"file", 1, true, false, "127.0.0.1", 8888, "开启文本日志"},
        {"10.0.0.2", 0, true, false, "10.0.0.2", 0, "开启日志发送"},
        {"10.0.0.3", 9000, true, true, "10.0.0.3", 9000, "开启日志发送"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ip) + ":" + std::to_string(c.port));
        // The switches are static, so without the reset a row would see the values of the one
        // before; clearing the lines makes the count of one apply to this row.
        RemoteLogSender::reset();
        log.lines.clear();
        ui().SetRemoteLog(c.ip, c.port);
        EXPECT_EQ(RemoteLogSender::IsLogToFile, c.file);
        EXPECT_EQ(RemoteLogSender::SendUDP, c.udp);
        EXPECT_EQ(RemoteLogSender::IpAddress, c.address);
        EXPECT_EQ(RemoteLogSender::Port, c.storedPort);
        EXPECT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines.at(0).find(c.line), std::string::npos);
    }
}

TEST_F(FacadeSystemTest, TheFullResourceQuestionIsAskedAtMostOnceOffWifi) {
    engine::Application::setNetworkReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
    TipDialog::type = 0;
    ui().showLoadConfirm();
    EXPECT_EQ(TipDialog::type, 0);
    EXPECT_TRUE(ui().isNoTipShow);

    engine::Application::setNetworkReachability(engine::NetworkReachability::ViaCarrierDataNetwork);
    // The flags are raised one at a time to show that a running and a finished update each
    // suppress the question. Both are lowered again so they cannot hold back the call that should
    // ask.
    QOR_AutoUpdateUtil::isUpdatingBg = true;
    ui().showLoadConfirm();
    QOR_AutoUpdateUtil::isUpdatingBg = false;
    QOR_AutoUpdateUtil::isUpdatingBgOver = true;
    ui().showLoadConfirm();
    QOR_AutoUpdateUtil::isUpdatingBgOver = false;
    EXPECT_EQ(TipDialog::type, 0);
    EXPECT_TRUE(ui().isNoTipShow);

    TipDialog::type = 0;
    ui().showLoadConfirm();
    EXPECT_EQ(TipDialog::type, 1);
    EXPECT_FALSE(ui().isNoTipShow);
    // Set back to 0 so that a second dialog would show up as 1.
    TipDialog::type = 0;
    ui().showLoadConfirm();
    EXPECT_EQ(TipDialog::type, 0);
}

TEST_F(FacadeSystemTest, DownloadPermissionStartsAndPausesTheBackgroundDownload) {
    // With the update already over, the permission is stored but no download starts.
    QOR_AutoUpdateUtil::isUpdatingBgOver = true;
    ui().loadWithoutWifi(true);
    EXPECT_TRUE(ui().loadWithoutWifi());
    EXPECT_FALSE(QOR_AutoUpdateUtil::isUpdatingBg);

    QOR_AutoUpdateUtil::isUpdatingBgOver = false;
    QOR_AutoUpdateUtil::isUpdatingBg = true;
    ui().loadWithoutWifi(false);
    EXPECT_FALSE(ui().loadWithoutWifi());
    EXPECT_FALSE(QOR_AutoUpdateUtil::isUpdatingBg);
    // Allowed downloads leave nothing to ask.
    ui().loadWithoutWifi(true);
    EXPECT_TRUE(QOR_AutoUpdateUtil::isUpdatingBg);
    // Lowered by hand so that the permission, and not the running download, accounts for the
    // question staying away.
    QOR_AutoUpdateUtil::isUpdatingBg = false;
    TipDialog::type = 0;
    ui().showLoadConfirm();
    EXPECT_EQ(TipDialog::type, 0);
    EXPECT_TRUE(ui().isNoTipShow);
}

TEST_F(FacadeSystemTest, CallsThatNeedAHostAnswerNothingWithoutOne) {
    // The expected answer is an optional that holds a string, so returning nullopt would fail
    // here.
    EXPECT_EQ(ui().CallHotFix("Fix", "Run", "x"), std::optional<std::string>(""));
    ui().SetGameLoaderState(6);
    EXPECT_TRUE(log.errors.empty());
}

}  // namespace
