/*
 * Gives network tests a clean start and lets them observe what the network layer does. The
 * singletons are reset before and after each test, and bus events, handler bodies and log lines
 * collect in three members. Events arrive while the queue is drained, so a test has to call
 * NetworkManager::processEvents() itself or use waitFor(), which drains it repeatedly until a
 * condition holds.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/MsgUtil.h"
#include "engine/core/Delegate.h"
#include "engine/core/Log.h"
#include "interp/host/ScriptManager.h"
#include "net/GameConnection.h"
#include "net/LuaRpc.h"
#include "net/MessageDispatcher.h"
#include "net/NetworkManager.h"
#include "support/LogCapture.h"

namespace nettest {

// Fresh network singletons per test; records the bus events of the drain and the bodies that
// reach native handlers.
class NetFixture : public ::testing::Test {
  protected:
    // Events outside this list are not recorded, so waitEvent() on another name would run into its
    // timeout.
    static constexpr const char* kBusEvents[] = {"loginConnection",   "reConnection",
                                                 "connectError",      "connectionLost",
                                                 "connectionInitKey", "reConnectInitKey"};

    void SetUp() override {
        engine::Log::setMainThread();
        resetAll();
        for (const char* name : kBusEvents) {
            // The key joins this fixture and the event name, so the listeners stay distinct.
            // Capturing the name pointer is fine because it refers to a string literal.
            MsgUtil::addEventListener(
                name, MsgUtil::funcDelegate::withKey(
                          engine::DelegateKey::named(this, name),
                          [this, name](const std::any&) { events.push_back(name); }));
        }
    }
    void TearDown() override {
        // The listeners capture this fixture, so they have to be removed before it is destroyed.
        resetAll();
        MsgUtil::reset();
    }
    static void resetAll() {
        GameConnection::reset();
        NetworkManager::reset();
        MessageDispatcher::reset();
        ScriptManager::Install(nullptr);
        LuaRpc::SetLuaState(nullptr);
        // Tested first, because the accessor would otherwise create an object just to dispose of
        // it.
        if (LuaRpc::IsInitCltLogicLuaRpc()) LuaRpc::CltLogicLuaRpc().Dispose();
    }

    // A handler that records the body it reads from its start, tagged with a label.
    MessageDispatcher::MessageHandle recorder(std::string label) {
        // The label is captured by value, since the handler is called after recorder() has
        // returned. A body "b" under label "native" is recorded as "native:b".
        return MessageDispatcher::MessageHandle::withKey(
            engine::DelegateKey::named(this, label), [this, label](ByteBuffer& body) {
                std::vector<std::uint8_t> rest;
                while (body.UnReadCount() > 0) rest.push_back(body.ReadByte());
                packets.push_back(label + ":" + std::string(rest.begin(), rest.end()));
            });
    }

    // Drains frames until done() holds; bounded, for the real socket thread.
    bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000) {
        // A steady clock keeps the limit right even if the system time is changed.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            // Events and pending log lines are delivered before done() is asked, so the condition
            // may depend on either.
            NetworkManager::processEvents();
            engine::Log::deliverPending();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Counts from the start of the test, so an event recorded earlier satisfies it at once. To
    // wait for a repetition, use waitFor() with count().
    bool waitEvent(const std::string& name, int timeoutMs = 5000) {
        return waitFor([&] { return count(name) > 0; }, timeoutMs);
    }
    int count(const std::string& name) const {
        return static_cast<int>(std::count(events.begin(), events.end(), name));
    }
    // Matches a whole line, not a part of one.
    bool logged(const std::string& line) const {
        return std::find(log.lines.begin(), log.lines.end(), line) != log.lines.end();
    }

    LogCapture log;
    std::vector<std::string> events;
    std::vector<std::string> packets;
};

}  // namespace nettest
