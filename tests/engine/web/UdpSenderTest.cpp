/*
 * Sends datagrams over loopback to a local receiver and checks that each arrives whole, then
 * checks that a host without an address leaves the sender without a target.
 */
#include "engine/web/UdpSender.h"

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/UdpReceiver.h"

namespace {

TEST(UdpSenderTest, DatagramsArriveWholeAtTheTarget) {
    testsupport::UdpReceiver receiver;
    engine::UdpSender sender;
    // The receiver exists first, since its port is needed here.
    ASSERT_TRUE(sender.setTarget("127.0.0.1", receiver.port()));
    for (std::string record : {"error\tsomething broke\n", "second"}) {
        ASSERT_TRUE(sender.send(engine::asBytes(record)));
        EXPECT_EQ(receiver.receive(), record);
    }
}

TEST(UdpSenderTest, UnresolvedHostIsLoggedOnceAndSendsNothing) {
    LogCapture log;
    engine::UdpSender sender;
    // The .invalid domain is reserved and never resolves. The failed lookup logs the one error,
    // and the sends after it return false without adding more.
    EXPECT_FALSE(sender.setTarget("host-that-does-not-exist.invalid", 9));
    EXPECT_FALSE(sender.hasTarget());
    EXPECT_FALSE(sender.send(engine::asBytes("x")));
    EXPECT_FALSE(sender.send(engine::asBytes("y")));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("cannot resolve host-that-does-not-exist.invalid"),
              std::string::npos);
}

}  // namespace
