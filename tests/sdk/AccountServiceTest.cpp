/*
 * Drives the login check and the order request of several editions against a local HTTP server,
 * comparing the form fields sent with what the client keeps of the reply. Login data enters as a
 * message from Java, DoAuthLogin sends it, and the check ends either in the userInfoComplete event
 * or in the login being started over. Much of the state is static, so tests that go through
 * several editions or replies call restart between rounds. The Russian tests add the remembered
 * token, the kept login data and the price table.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "core/GlobalVar.h"
#include "core/MsgUtil.h"
#include "engine/storage/FileSystem.h"
#include "sdk/ENGLISHISDK.h"
#include "sdk/RUSSIASDK.h"
#include "sdk/SdkFixture.h"

namespace {

using Fields = testsupport::TestHttpServer::Fields;
constexpr const char* kLoginPath = "/api/Login/default";
constexpr const char* kOrderPath = "/api/Order/default";

// True if at least one line contains the text; used on captured logs, where only part of a line is
// known.
bool mentions(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    });
}

}  // namespace

class AccountServiceTest : public SdkTest {
  protected:
    // The listener counts completed logins. Its key is built from this fixture object and the
    // event name, which identifies the delegate where a lambda alone could not be compared.
    void SetUp() override {
        SdkTest::SetUp();
        MsgUtil::addEventListener(
            "userInfoComplete",
            MsgUtil::funcDelegate::withKey(engine::DelegateKey::named(this, "userInfoComplete"),
                                           [this](const std::any&) { ++completed; }));
        ServerConfig::serverId = 7;
    }
    void TearDown() override {
        // The visitor flag is static and the login data overwrites it, so it is put back to "2"
        // for the tests that follow.
        ENGLISHISDK::vistor = "2";
        SdkTest::TearDown();
    }

    // The edition's adapter with the SDK's login data; the screen steps of the login forgotten.
    SDKBase* loggedIn(const std::string& platform, const std::string& data) {
        SDKBase* adapter = initAs(platform);
        engine::JavaBridge::sendMessage("SDKInterface", "OnAuthLogin", data);
        // The frame runs before the clearing, so screen steps caused by the login message do not
        // count as a login started over.
        frame();
        screen.clear();
        return adapter;
    }
    // Runs the login check to its end: the event, or the login started over.
    void checkLogin() {
        SDKInterface::DoAuthLogin();
        // Either outcome ends the wait, so callers must still check completed or screen to learn
        // which one came.
        ASSERT_TRUE(runUntil([this] { return completed > 0 || !screen.empty(); }));
    }
    // Another edition in the same test: the SDK object goes with the facade's state.
    void restart() {
        // The object is destroyed at once, not at the end of a frame, because the next initAs may
        // follow straight away in the same test.
        engine::Object::destroyImmediate(engine::GameObject::find("SDKInterface"));
        SDKInterface::reset();
        completed = 0;
        screen.clear();
    }
    // The form of the latest request, in the order its fields were sent, or an empty one when
    // nothing was requested.
    Fields lastForm() const {
        auto seen = account.requests();
        return seen.empty() ? Fields{} : seen.back().formFields;
    }

    // Number of userInfoComplete events since the test began or since the last restart.
    int completed = 0;
    // The screen steps that mark a login started over.
    const std::vector<std::string> reLogin = {"serverListpanel:off"};
};

TEST_F(AccountServiceTest, EnglishAndVietnameseLoginChecksSendTheFormAndTakeTheReply) {
    for (const auto& [platform, name] : {std::pair{"en", "ENGLISH"}, std::pair{"vn", "VN"}}) {
        SCOPED_TRACE(platform);
        account.clearRequests();
        account.setReply(kLoginPath, R"({"error_code": 0, "uid": 9001, "token": "srv-token",
                                        "countryCode": "DE"})");
        // The cast holds for "vn" as well as "en" only while both editions' adapters derive from
        // ENGLISHISDK.
        auto* adapter = static_cast<ENGLISHISDK*>(loggedIn(platform, "userid=u7&vistor=1&x=y"));
        EXPECT_EQ(ServerConfig::userID(), "u7");
        LogCapture log;
        SDKInterface::DoAuthLogin();
        EXPECT_EQ(ServerConfig::Token(), "1");  // the visitor flag until the reply arrives
        ASSERT_TRUE(runUntil([this] { return completed > 0; }));

        // The comparison covers order as well as content. The account is the userid from the login
        // data, and the unknown pair "x=y" is not sent.
        EXPECT_EQ(lastForm(), (Fields{{"server_id", "7"},
                                      {"platform", platform},
                                      {"platform_id", "1"},
                                      {"account", "u7"},
                                      {"vistor", "1"}}));
        // The reply has uid as the number 9001, and the client keeps it as text in place of "u7".
        EXPECT_EQ(ServerConfig::userID(), "9001");
        EXPECT_EQ(ServerConfig::Token(), "srv-token");
        EXPECT_EQ(adapter->countryCode, "DE");
        EXPECT_EQ(ENGLISHISDK::vistor, "1");
        // A check uses its login data up, so a second one needs a new login.
        EXPECT_FALSE(adapter->loginAuthData.has_value());
        EXPECT_TRUE(mentions(log.lines, std::string(name) + "--------AuthLogin------text\t"));
        EXPECT_TRUE(mentions(log.lines, std::string(name) + "  countryCode  : DE"));
        EXPECT_FALSE(mentions(log.lines, "srv-token"));
        EXPECT_TRUE(screen.empty());

        restart();
    }
}

// The log leaves out the token the client takes, however the reply spells its key or value.
TEST_F(AccountServiceTest, TheLoggedReplyLeavesOutTheTokenTheClientTakes) {
    struct Case {
        const char* name;
        const char* reply;
        const char* token;
    };
    const Case cases[] = {
        {"escaped key", R"({"error_code": 0, "uid": "9", "tok\u0065n": "esc-secret"})",
         "esc-secret"},
        {"line break before the colon",
         "{\"error_code\": 0, \"uid\": \"9\", \"token\"\n: \"nl-secret\"}", "nl-secret"},
        {"number", R"({"error_code": 0, "uid": "9", "token": 735190246})", "735190246"},
        {"escaped value", R"({"error_code": 0, "uid": "9", "token": "v\u0061l-secret"})",
         "val-secret"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        account.setReply(kLoginPath, c.reply);
        loggedIn("en", "userid=u7&x=y");
        // Capturing starts after the login data went in, so the log holds the check alone.
        LogCapture log;
        checkLogin();
        ASSERT_EQ(completed, 1);
        EXPECT_EQ(ServerConfig::Token(), c.token);
        EXPECT_TRUE(mentions(log.lines, "ENGLISH--------AuthLogin------text\t"));
        // The reply has a space after the colon and the logged text has none, so what is logged
        // was parsed and written out anew; this is how odd spellings of the key are caught.
        EXPECT_TRUE(mentions(log.lines, "\"uid\":\"9\""));
        EXPECT_FALSE(mentions(log.lines, c.token));
        restart();
    }
}

TEST_F(AccountServiceTest, EveryFailedCheckStartsTheLoginOver) {
    // The dropped case needs a body longer than its cut: 400 characters stand at the login path,
    // and the connection ends at 10.
    std::filesystem::create_directories(temp / "service/api/Login");
    write(temp / "service/api/Login/default", bytesOf(std::string(400, 'x')));
    struct Case {
        const char* name;
        std::string reply;  // empty: the connection drops part-way
        int status = 200;
    };
    const std::vector<Case> cases = {
        {"refused", R"({"error_code": 3, "uid": "9", "token": "t"})"},
        {"not JSON", "<html>busy</html>"},
        {"no error_code", R"({"uid": "9", "token": "t"})"},
        {"not an object", "[0]"},
        {"server error", R"({"error_code": 0})", 500},
        {"dropped", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reply.empty()) {
            account.setBehaviour(kLoginPath, testsupport::TestHttpServer::Behaviour::cutAt(10));
        } else {
            account.setReply(kLoginPath, c.reply, c.status);
        }
        // Emptied so that the "u7" expected below can come only from this round's login data.
        ServerConfig::userID("");
        SDKBase* adapter = loggedIn("en", "userid=u7&vistor=2");
        // Calls made during loggedIn are forgotten, so the Login found below belongs to the failed
        // check.
        activity->calls.clear();
        checkLogin();
        EXPECT_TRUE(activity->called("Login[SDKInterface]"));  // the SDK's login again
        // One request per round means a failure is not retried on its own.
        EXPECT_EQ(account.requests().size(), 1u);
        account.clearRequests();
        EXPECT_EQ(screen, reLogin);
        EXPECT_EQ(completed, 0);
        EXPECT_FALSE(adapter->loginAuthData.has_value());
        // The refused reply carries uid "9", yet the account keeps the id from the login data.
        EXPECT_EQ(ServerConfig::userID(), "u7");
        restart();
    }
}

TEST_F(AccountServiceTest, ACheckWithoutLoginDataStartsTheLoginOverWithoutARequest) {
    account.setReply(kLoginPath, R"({"error_code": 0, "uid": "1", "token": "t"})");
    loggedIn("en", "userid=u7&vistor=2");
    checkLogin();
    EXPECT_EQ(completed, 1);
    SDKInterface::DoAuthLogin();  // the data was used up
    // No wait is needed here: without login data the login starts over inside the call itself.
    EXPECT_EQ(screen, reLogin);
    // A few frames give a wrongly sent request the time to show up; the count stays at the one
    // from the first check.
    frames(3);
    EXPECT_EQ(account.requests().size(), 1u);
}

TEST_F(AccountServiceTest, OrderRequestsSendTheEditionsCurrencyAndHandTheReplyToTheScripts) {
    struct Case {
        const char* platform;
        Fields extra;
    };
    // What each edition adds after the common fields. The Russian values come from the price entry
    // of "pack1" set below: its third text is the currency and its second the gold.
    const std::vector<Case> cases = {
        {"vn", {{"currency", "2"}}},
        {"en", {{"currency", "2"}}},
        {"ru", {{"currency", "RUB"}, {"gold", "300"}}},
    };
    account.setReply(kOrderPath, "order-77");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.platform);
        account.clearRequests();
        initAs(c.platform);
        SDKInterface::Ru_pricedata = {{"pack1", "300", "RUB", "p.png"}};
        GameConfigParams::setParam("PLATFORM_ID", "5");
        ServerConfig::userID("u7");
        // Larger than 32 bits can hold, so a narrowed role id would show in the player_id field.
        GlobalVar::roleId = 1234567890123;
        std::vector<std::string> got;
        SDKInterface::GetOrderId(
            [&](const SDKBase::Args& reply) {
                // The success callback gets the item id first and the server's raw reply text
                // second; the reply need not be JSON.
                got = {SDKBase::TextOf(reply[0]), SDKBase::TextOf(reply[1])};
            },
            [&](const SDKBase::Args&) { got = {"error"}; }, {"item5", 60, "pack1"});
        ASSERT_TRUE(runUntil([&] { return !got.empty(); }));
        EXPECT_EQ(got, (std::vector<std::string>{"item5", "order-77"}));
        Fields expected = {
            {"server_id", "7"},      {"user_id", "u7"}, {"player_id", "1234567890123"},
            {"itemid", "item5"},     {"money", "60"},   {"platform_id", "5"},
            {"platform", c.platform}};
        // The extras must come last, because the forms are compared in order.
        expected.insert(expected.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(lastForm(), expected);
        restart();
    }
}

// Runs the Korean adapter's order routine directly with its own callbacks: a full order, one the
// server fails, and one with too few arguments.
TEST_F(AccountServiceTest, OrderEditionRulesAndFailures) {
    SDKBase* adapter = initAs("ko");
    ServerConfig::userID("u7");
    std::vector<std::string> errors, replies;
    auto onError = [&](const SDKBase::Args& a) { errors.push_back(SDKBase::TextOf(a[1])); };
    auto onReply = [&](const SDKBase::Args& a) { replies.push_back(SDKBase::TextOf(a[0])); };

    account.setReply(kOrderPath, "ok");
    adapter->startRoutine(
        adapter->DoGetOrderId(SDKBase::GET_ORDER_ID_URL(), onReply, onError, {"item", 6, "900"}));
    ASSERT_TRUE(runUntil([&] { return !replies.empty(); }));
    Fields form = lastForm();
    // Seven common fields plus currency and gold; here gold is the third order argument itself,
    // not a price looked up.
    ASSERT_EQ(form.size(), 9u);
    EXPECT_EQ(form[7], (std::pair<std::string, std::string>{"currency", "1"}));
    EXPECT_EQ(form[8], (std::pair<std::string, std::string>{"gold", "900"}));

    // A 503 goes to the error callback, and the reply count stays at the one from the first order.
    account.setReply(kOrderPath, "", 503);
    adapter->startRoutine(
        adapter->DoGetOrderId(SDKBase::GET_ORDER_ID_URL(), onReply, onError, {"item", 6}));
    ASSERT_TRUE(runUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(replies.size(), 1u);

    LogCapture log;
    adapter->startRoutine(
        adapter->DoGetOrderId(SDKBase::GET_ORDER_ID_URL(), onReply, onError, {"item"}));
    frames(3);
    // An order without its money argument logs an error and sends nothing, so the count stays at
    // the two orders before it.
    EXPECT_EQ(account.requests().size(), 2u);
    EXPECT_FALSE(log.errors.empty());
}

TEST_F(AccountServiceTest, ARussianOrderForAnUnknownPackageGoesWithoutCurrency) {
    initAs("ru");
    LogCapture log;
    account.setReply(kOrderPath, "ok");
    bool done = false;
    SDKInterface::GetOrderId([&](const SDKBase::Args&) { done = true; }, {}, {"i", 1, "nope"});
    ASSERT_TRUE(runUntil([&] { return done; }));
    // Only the seven common fields remain: with no matching price entry both currency and gold are
    // left out, and the order still goes through.
    EXPECT_EQ(lastForm().size(), 7u);
    EXPECT_TRUE(mentions(log.errors, "russia prices is null"));
}

class RussianLoginTest : public AccountServiceTest {
  protected:
    RUSSIASDK* russian(const std::string& data) {
        return static_cast<RUSSIASDK*>(loggedIn("ru", data));
    }
    // A second login on the same adapter, without restart, so what it remembers from the first one
    // still counts.
    void again(const std::string& data) {
        engine::JavaBridge::sendMessage("SDKInterface", "OnAuthLogin", data);
        frame();
        screen.clear();
        completed = 0;
    }
    // The price table travels as a text inside the reply's JSON, not as a nested object. An empty
    // text leaves the key out altogether.
    static std::string priceReply(const std::string& priceText) {
        engine::Json reply = {{"error_code", 0}, {"uid", "900"}, {"token", "srv"}};
        if (!priceText.empty()) reply["price"] = priceText;
        return reply.dump();
    }
    // One amount is a number and the other a text, since both spellings have to be read.
    const std::string kPrices = R"({"p1": {"amount": 300, "currency": "RUB", "image": "a.png"},)"
                                R"( "p2": {"amount": "99", "currency": "RUB", "image": "b.png"}})";
};

TEST_F(RussianLoginTest, TheSameTokenTwiceMarksTheLoginAndTheTokenIsKeptProtected) {
    account.setReply(kLoginPath, priceReply(kPrices));
    RUSSIASDK* adapter = russian("userid=u1&token=tk1&type=3");
    // On the first login nothing is stored to compare with, so bType is false and the form below
    // carries the token without a type.
    EXPECT_FALSE(adapter->bType);
    checkLogin();
    EXPECT_EQ(lastForm(), (Fields{{"server_id", "7"},
                                  {"platform", "ru"},
                                  {"platform_id", "1"},
                                  {"account", "u1"},
                                  {"token", "tk1"}}));
    EXPECT_EQ(engine::ProtectedStore::getString("u1"), std::optional<std::string>("tk1"));

    again("userid=u1&token=tk1&type=3");
    // The token equals the one stored under the user id, so the login is marked and the next form
    // ends with its type.
    EXPECT_TRUE(adapter->bType);
    checkLogin();
    EXPECT_EQ(lastForm().back(), (std::pair<std::string, std::string>{"type", "3"}));
    EXPECT_EQ(completed, 1);
}

TEST_F(RussianLoginTest, APlainTokenCountsOnceAndLeavesTheStoreOnTheNextWrite) {
    engine::KeyValueStore::setString("u1", "tk1");
    engine::KeyValueStore::save();
    // The token is planted in the plain store, and the first login already finds it as a match.
    RUSSIASDK* adapter = russian("userid=u1&token=tk1");
    EXPECT_TRUE(adapter->bType);
    // Both stores are read again from disk, so the checks see what was written and not what is
    // held in memory.
    engine::KeyValueStore::reload();
    engine::ProtectedStore::reload();
    EXPECT_FALSE(engine::KeyValueStore::hasKey("u1"));
    EXPECT_EQ(engine::ProtectedStore::getString("u1"), std::optional<std::string>("tk1"));
    auto prefs = engine::FileSystem::readAllText(temp / "files" / engine::KeyValueStore::kFileName);
    ASSERT_TRUE(prefs.has_value());
    // The raw file is searched as well, because a removed key alone would not show that the
    // token's text is gone.
    EXPECT_EQ(prefs->find("tk1"), std::string::npos);
}

TEST_F(RussianLoginTest, WithNoAuthTypeTheLoginDataStaysForTheNextLogin) {
    GameConfigParams::setParam("noauthtype", "1");
    account.setReply(kLoginPath, priceReply(kPrices));
    RUSSIASDK* adapter = russian("userid=u1&token=tk1&type=3");
    again("userid=u1&token=&type=3");
    EXPECT_EQ(ServerConfig::Token(), "tk1");  // an empty token keeps the previous one
    // With noauthtype set, the token is not remembered under the user id, so no login can be
    // marked as a repeat.
    EXPECT_FALSE(engine::ProtectedStore::hasKey("u1"));
    checkLogin();
    EXPECT_EQ(completed, 1);
    // Unlike in the other editions, a successful check leaves the login data in place under this
    // setting.
    ASSERT_TRUE(adapter->loginAuthData.has_value());
    EXPECT_EQ(lastForm().size(), 5u);  // no "type" without token memory

    activity->calls.clear();
    Loginregister::Instance()->ReOpenStartPanel();
    Loginregister::Instance()->ShowServerList(false);
    screen.clear();
    SDKInterface::Login();
    // With the data still there, Login opens the user center and goes on to the server list
    // instead of calling the SDK's login.
    EXPECT_EQ(activity->calls, std::vector<std::string>{"UserCenter"});
    EXPECT_EQ(screen, (std::vector<std::string>{"StartPanel:off", "serverListpanel:on"}));

    screen.clear();
    completed = 0;
    account.setReply(kLoginPath, R"({"error_code": 5})");
    checkLogin();
    EXPECT_EQ(screen, reLogin);
    // A refused check drops the data even with noauthtype set, so the next login is a full one.
    EXPECT_FALSE(adapter->loginAuthData.has_value());
}

TEST_F(RussianLoginTest, ThePriceTableComesWithTheLoginOrFromTheStore) {
    struct Case {
        const char* name;
        std::string replyPrice;
        std::optional<std::string> stored;
        std::vector<std::string> packages;
        std::optional<std::string> storedAfter;
    };
    // The first package has no image and is skipped, while the second is complete and is still
    // taken.
    const std::string lacking =
        R"({"p1": {"amount": 1, "currency": "RUB"}, "p2": {"amount": 2, "currency": "RUB",)"
        R"( "image": "b.png"}})";
    const std::vector<Case> cases = {
        {"from the reply", kPrices, std::nullopt, {"p1", "p2"}, kPrices},
        {"from the store", "", kPrices, {"p1", "p2"}, kPrices},
        {"a package lacks its image", lacking, kPrices, {"p2"}, lacking},
        {"none anywhere", "", std::nullopt, {}, std::nullopt},
        {"not JSON", "{oops", std::nullopt, {}, "{oops"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed for each case, since the stored table would otherwise carry over from the one
        // before.
        engine::KeyValueStore::deleteKey(RUSSIASDK::localprice);
        if (c.stored) engine::KeyValueStore::setString(RUSSIASDK::localprice, *c.stored);
        account.setReply(kLoginPath, priceReply(c.replyPrice));
        // A leftover entry shows that the list is replaced and not added to, even when the new one
        // is empty.
        SDKInterface::Ru_pricedata = {{"old", "1", "x", "y"}};
        russian("userid=u1&token=tk1");
        checkLogin();
        EXPECT_EQ(completed, 1);
        std::vector<std::string> packages;
        for (const auto& entry : SDKInterface::Ru_pricedata) packages.push_back(entry[0]);
        EXPECT_EQ(packages, c.packages);
        // The reply's text is stored as it came, even if it cannot be parsed; without one, the
        // store is left as it was.
        EXPECT_EQ(engine::KeyValueStore::hasKey(RUSSIASDK::localprice), c.storedAfter.has_value());
        if (c.storedAfter)
            EXPECT_EQ(engine::KeyValueStore::getString(RUSSIASDK::localprice), *c.storedAfter);
        restart();
    }
    EXPECT_EQ(RUSSIASDK::ReadPriceTable(kPrices)[0],
              (SDKInterface::PriceEntry{"p1", "300", "RUB", "a.png"}));
}
