#include "engine/web/UdpSender.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "support/UdpReceiver.h"

namespace {

TEST(UdpSenderTest, DatagramArrivesWhole) {
    testsupport::UdpReceiver receiver;
    std::string record = "error\tsomething broke\n";
    ASSERT_TRUE(engine::UdpSender::send("127.0.0.1", receiver.port(), engine::asBytes(record)));
    EXPECT_EQ(receiver.receive(), record);
}

TEST(UdpSenderTest, UnresolvedHostFails) {
    engine::Log::setEcho(false);
    EXPECT_FALSE(
        engine::UdpSender::send("host-that-does-not-exist.invalid", 9, engine::asBytes("x")));
    engine::Log::setEcho(true);
}

}  // namespace
