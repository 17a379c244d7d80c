/*
 * Runs the login scene's server list against an HTTP server on loopback and checks what the player
 * would see. The fixture first builds the object tree the list expects and queues the service's
 * replies, then adds the component and runs frames until the first list is in. Tests go on from
 * there by feeding reply text straight to the list or by calling its click handlers, and read back
 * rows, selection, dialog text and request counts. Configuration, stored values, messages and
 * script hooks are static and outlive a test, so the teardown resets them.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "core/MsgUtil.h"
#include "core/TimeManager.h"
#include "data/QOR_Language.h"
#include "data/TextMgr.h"
#include "engine/java/JavaBridge.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "interp/host/ScriptManager.h"
#include "net/ServerList.h"
#include "net/ServerListCell.h"
#include "net/ZoneItem.h"
#include "resources/GameConfigParams.h"
#include "resources/ServerConfig.h"
#include "sdk/SDKInterface.h"
#include "support/LogCapture.h"
#include "support/TestHttpServer.h"
#include "support/TestPackWriter.h"
#include "ui/ConnectingView.h"
#include "ui/MyToggle.h"
#include "ui/TipDialog.h"
#include "ui/UiPackageFixture.h"

namespace {

using Json = engine::Json;

// Looks the dialog up anew at each call, because tests destroy it between steps and a kept pointer
// would dangle. Null means no dialog object is in the scene.
TipDialog* openDialog() {
    auto* object = engine::GameObject::find("UIRoot/TipDialog");
    return object ? object->getComponent<TipDialog>() : nullptr;
}

Json server(int id, int zone, int flag = 0) {
    return {{"server_id", id},
            {"name", "S" + std::to_string(id)},
            {"zone", zone},
            {"flag", flag},
            {"status", 1},
            {"server_addr", "10.0.0." + std::to_string(id % 200)},
            {"server_port", 9000 + id % 100},
            {"domain", ""},
            {"max_online", nullptr},
            {"online", 0},
            {"sign", "sg" + std::to_string(id)}};
}

Json zone(int id, const std::string& name) {
    return {{"zoneId", id}, {"zoneName", name}};
}

// The defaults stand for an account that has not logged in before. The last-login entries may mix
// numbers and strings, which one of the tests relies on.
std::string reply(const Json& zones, const Json& servers, const Json& lastLogin = Json::array(),
                  int defaultServer = 0) {
    return Json{{"zone", zones},
                {"server", servers},
                {"lastLogin", lastLogin},
                {"default_server", defaultServer}}
        .dump();
}

// Hot-fix code that takes over the account verification.
class AuthHotFix : public ScriptManager {
  public:
    // Answers true for the one name and does nothing else, so the login is claimed but no
    // completion event follows. That is what lets a test see the built-in verification being
    // skipped.
    bool HackSdkFunction(const std::string& name) override { return name == "HackAuthLogin"; }
};

}  // namespace

// The server-list panel of the login scene as the package lays it out, over the account service
// on loopback.
class ServerListTest : public UiPackageTest {
  protected:
    // The service address is set here, before a test can create the list, so that requests reach
    // the loopback server. The base setup runs first because the package and the canvas come from
    // it.
    void SetUp() override {
        UiPackageTest::SetUp();
        // The package's table pack, which the list asks for as it starts.
        inPackage("configs/config.bin", TestPackWriter().pack());
        // A bare template is enough for the dialog, since the tests read its fields and callbacks
        // and not its drawn labels.
        templateBundle(TipDialog::kBundle, TipDialog::kAsset,
                       R"({"name": "vexacommontipspanel", "components": [
                           {"class": "RectTransform"}, {"class": "Canvas"}]})");
        engine::KeyValueStore::reload();
        GameConfigParams::setParam("api_ip", account.baseUrl());
        // Counts completed verifications. The listener captures this fixture, so it must be gone
        // before the fixture is.
        MsgUtil::addEventListener("userInfoComplete", MsgUtil::funcDelegate::withKey(
                                                          engine::DelegateKey::named(this, "done"),
                                                          [this](const std::any&) { ++verified; }));
    }
    // Puts back the static state a test may have changed, including the reload flag, which starts
    // as true. Without this the outcome of a test would depend on the one before it. The base
    // teardown comes last, after the dialogs and services that use its scene.
    void TearDown() override {
        TipDialog::destory();
        ConnectingView::destory();
        SDKInterface::reset();
        ScriptManager::Install(nullptr);
        engine::JavaBridge::reset();
        GameConfigParams::reset();
        ServerConfig::reset();
        ServerList::isNeedLoadServerList = true;
        MsgUtil::reset();
        engine::KeyValueStore::reload();
        UiPackageTest::TearDown();
    }
    // Walks the path one name at a time and creates the objects that are missing, so the same call
    // builds the tree and later finds its nodes. A misspelt path therefore gives a new empty
    // object, not null; look there first when a test finds no rows.
    engine::GameObject* node(const std::string& path, engine::GameObject* base = nullptr) {
        engine::GameObject* at = base ? base : root;
        std::size_t start = 0;
        while (start <= path.size()) {
            std::size_t slash = path.find('/', start);
            // For "bg/Title" the first pass takes "bg" and the second "Title". In the last pass
            // slash is npos, and substr cuts the oversized count down to the rest of the string.
            std::string name = path.substr(start, slash - start);
            engine::Transform* found = at->transform()->find(name);
            if (!found) {
                auto* made = engine::GameObject::create(name);
                engine::RectTransform::of(made);
                made->transform()->setParent(at->transform(), false);
                found = made->transform();
            }
            at = found->gameObject();
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        return at;
    }
    // Returns the component already on the node or adds one, so it serves both to lay out the
    // panel and to read values from it. As with node(), a wrong path yields a fresh component with
    // default values.
    template <typename T>
    T* with(const std::string& path, engine::GameObject* base = nullptr) {
        auto* object = node(path, base);
        auto* component = object->getComponent<T>();
        return component ? component : object->addComponent<T>();
    }
    // The panel and its templates, then the server list on it; the notice is answered "none".
    ServerList* open(const std::string& edition = "ko",
                     const std::string& listReply = reply(Json::array(), Json::array()),
                     const std::string& notice = R"({"display": "0"})") {
        // The edition and the SDK are set up before the list exists, because the edition decides
        // which requests the list makes and how it groups zones.
        GameConfigParams::setParam("platform", edition);
        SDKInterface::Init();
        engine::GameObject* ui = canvas->gameObject();
        // The notice panel hangs on the canvas beside the list's panel, so these calls name their
        // base. Leaving it out would use root, which is still null in a test's first open().
        with<engine::Text>("Panel/NoticePanel/bg/Middle/TitleBg/Title", ui);
        with<engine::Text>("Panel/NoticePanel/bg/Middle/ContentList/Viewport/Content/Notice", ui);
        node("Panel/NoticePanel/bg/ConfirmButton", ui);
        // Starts hidden, so a test that later finds it active knows the list has shown it.
        node("Panel/NoticePanel", ui)->setActive(false);
        root = engine::GameObject::create("serverListpanel");
        engine::RectTransform::of(root);
        root->transform()->setParent(canvas->transform(), false);
        node("bg");
        with<engine::Text>("loginContainerObject/serverName_bg/lblServerName");
        with<engine::Text>("loginContainerObject/serverName_bg/lblZoneName");
        with<engine::Image>("loginContainerObject/serverName_bg/lblServerState");
        node("loginContainerObject/announcement");
        node("serverListObject/RecommendObject/RecommendList/Viewport/Content");
        node("serverListObject/RecommendObject/LastLogin/LoginList/Viewport/Content");
        with<MyToggle>("serverListObject/ZoneObject/RecommendZone");
        with<MyToggle>("serverListObject/ZoneObject/ZoneList/Viewport/Content/ZoneItem");
        with<engine::Text>(
            "serverListObject/ZoneObject/ZoneList/Viewport/Content/ZoneItem/Background/Label");
        auto* row = node("serverListObject/ServerList/Viewport/Content/ServerItem");
        with<engine::Toggle>("serverListObject/ServerList/Viewport/Content/ServerItem");
        with<engine::Text>("serverListObject/ServerList/Viewport/Content/ServerItem/lblServerName");
        node("serverListObject/ServerList/Viewport/Content/ServerItem/NewFlag");
        node("serverListObject/ServerList/Viewport/Content/ServerItem/StartTip");
        with<engine::Text>("serverListObject/OpenTimeText");
        for (const char* area : {"America", "Asia", "Europe"})
            with<MyToggle>(std::string("serverListObject/AreaMenu/") + area);
        // The two item templates are switched off, which keeps them out of shownRows(). They
        // remain the first child of their content node, ahead of the rows made from them.
        node("serverListObject/ZoneObject/ZoneList/Viewport/Content/ZoneItem")->setActive(false);
        row->setActive(false);
        // Both replies are queued before the component is added, as the list begins asking within
        // the first frame.
        account.setReply("//api/notice/_login", notice);
        account.setReply("/api/server/_list", listReply);
        // Captures from before the component exists, so the line that ends the wait below can't be
        // missed.
        LogCapture log;
        list = root->addComponent<ServerList>();
        frame();
        // In these two cases no list request goes out yet: the built-in list needs none, and a
        // shown notice holds the request back until it is closed. Waiting for the log line would
        // then run into the timeout.
        if (GameConfigParams::hasParam("iosexamine") || notice.find("\"0\"") == std::string::npos)
            return list;
        // The first list is in before a test goes on.
        EXPECT_TRUE(runUntil([&] {
            // The list logs this line with its loading time once the first reply is in, which
            // makes it the sign that later requests belong to the test.
            return std::any_of(log.lines.begin(), log.lines.end(), [](const std::string& line) {
                return line.starts_with("加载时间:");
            });
        }));
        return list;
    }
    // The limit is measured in real time because the replies come over a socket, and the short
    // sleep gives the server thread a chance to run. The condition is tested before a frame is
    // run, so one that already holds costs no frame.
    bool runUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Compares the path without its query, so the time and user id in the address don't matter.
    // Requests for notices and country codes are left out of the count.
    std::size_t listRequests() const {
        auto seen = account.requests();
        return std::count_if(seen.begin(), seen.end(),
                             [](const auto& r) { return r.path == "/api/server/_list"; });
    }
    // Gives the names in child order, which is the order on screen, so tests can check sorting
    // with it. Inactive rows, the templates among them, are skipped. Server rows report the
    // server's name and zone tabs the zone's.
    std::vector<std::string> shownRows(const std::string& content) {
        std::vector<std::string> names;
        engine::Transform* parent = node(content)->transform();
        for (std::size_t i = 0; i < parent->childCount(); ++i) {
            engine::GameObject* row = parent->child(i)->gameObject();
            if (!row->activeSelf()) continue;
            if (auto* cell = row->getComponent<ServerListCell>())
                names.push_back(cell->serverInfo.serverName);
            if (auto* tab = row->getComponent<ZoneItem>())
                names.push_back(tab->zoneInfo().zoneName);
        }
        return names;
    }
    // The dialog's prefab comes through the loader, so the loader is pumped and one frame of zero
    // length is run before looking. An empty string means that no dialog came up.
    std::string dialogText() {
        pumpLoader();
        frame(0);
        return openDialog() ? openDialog()->dialogTip : std::string();
    }
    std::string selected() const {
        return list->selectServerInfo() ? list->selectServerInfo()->serverName : "";
    }

    testsupport::TestHttpServer account;
    // The start of relative paths in node() and with(). It stays null until open() creates the
    // panel.
    engine::GameObject* root = nullptr;
    ServerList* list = nullptr;
    // How many times the account was reported as verified since the test began.
    int verified = 0;
    static constexpr const char* kRecommend =
        "serverListObject/RecommendObject/RecommendList/Viewport/Content";
    static constexpr const char* kZones = "serverListObject/ZoneObject/ZoneList/Viewport/Content";
    static constexpr const char* kLastLogin =
        "serverListObject/RecommendObject/LastLogin/LoginList/Viewport/Content";
};

// The user id holds a space, an ampersand and an equals sign, each of which would break the query
// if it went in raw. The cases also show that the "test" platform asks for channel "all" and that
// a slash at the end of the service address isn't doubled.
TEST_F(ServerListTest, TheRequestAddressEscapesEveryValue) {
    struct Case {
        const char* platform;
        const char* apiIp;
        const char* packversion;
        const char* expected;
    };
    ServerConfig::userID("u 1&x=2");
    // No sign has been configured at this point, so the built-in list carries the default one.
    EXPECT_NE(ServerList::testServerList().find(ServerList::kDefaultTestSign), std::string::npos);
    const Case cases[] = {
        {"test", "http://a/", "1.0.7", "http://a/api/server/_list?channel=all&uid=u%201%26x%3D2"},
        {"ko", "http://a", "1.0", "http://a/api/server/_list?channel=ko&uid=u%201%26x%3D2"},
        {"ko", "http://a", "1.0.7.2", "http://a/api/server/_list?channel=ko&uid=u%201%26x%3D2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.packversion);
        GameConfigParams::setParam("platform", c.platform);
        GameConfigParams::setParam("api_ip", c.apiIp);
        GameConfigParams::setParam("packversion", c.packversion);
        std::string url = ServerList::ServerListUrl();
        std::string time = "&time=" + std::to_string(TimeManager::Instance().NowUtcTime());
        std::string tail = std::string(c.packversion) == "1.0.7" ? "&packversion=7" : "";
        EXPECT_EQ(url, c.expected + time + tail + "&platform_app=android");
    }
    // Optional settings appear in the address once they have a value, and the market is escaped as
    // well: "m&1" becomes "m%261".
    GameConfigParams::setParam("market", "m&1");
    GameConfigParams::setParam("CUR_PLATFORM_SECOND", "gp");
    EXPECT_NE(ServerList::ServerListUrl().find("&market=m%261&platform_second=gp&"),
              std::string::npos);
}

// Zones and servers are sent out of order to show that both are sorted by id, highest first, and
// as numbers: compared as text, 10 would come after 7 and 3. Last logins keep the order of the
// reply instead.
TEST_F(ServerListTest, ARepliedListIsOrderedAndSelectsTheLastLoginServer) {
    // The last-login ids cover a string, an id that no server has and a plain number. The unknown
    // 4242 is dropped without failing the reply, and the first remaining one, 1003, becomes the
    // selection.
    open("ko", reply(Json::array({zone(3, "Z3"), zone(10, "Z10"), zone(7, "Z7")}),
                     Json::array({server(1001, 3, 1), server(1005, 10, 1), server(1003, 7, 1),
                                  server(1010, 7)}),
                     Json::array({"1003", 4242, 1010})));
    ASSERT_TRUE(runUntil([&] { return list->selectServerInfo().has_value(); }));
    EXPECT_EQ(shownRows(kZones), (std::vector<std::string>{"Z10", "Z7", "Z3"}));
    EXPECT_EQ(shownRows(kRecommend), (std::vector<std::string>{"S1005", "S1003", "S1001"}));
    EXPECT_EQ(shownRows(kLastLogin), (std::vector<std::string>{"S1003", "S1010"}));
    EXPECT_EQ(selected(), "S1003");
    EXPECT_EQ(list->_lblZoneName->text(), "Z7");

    // Zone 7 lists its recommended and its plain server alike, 1010 before 1003.
    list->ShowZoneServerList(7);
    EXPECT_EQ(shownRows("serverListObject/ServerList/Viewport/Content"),
              (std::vector<std::string>{"S1010", "S1003"}));
}

// A reply has to be checked as a whole before any of it is taken over. If zones were stored before
// the servers had been read, the fourth case would empty the tabs even though its reply is
// refused.
TEST_F(ServerListTest, AFaultyReplyChangesNothingAndOffersARetry) {
    open("ko", reply(Json::array({zone(1, "Z1")}), Json::array({server(11, 1, 1)})));
    ASSERT_TRUE(runUntil([&] { return selected() == "S11"; }));
    ASSERT_EQ(shownRows(kZones), std::vector<std::string>{"Z1"});
    // In order: text that isn't JSON, a missing server array, a zone id used twice, a server id
    // used twice, a last login that isn't a number, and a server whose id isn't a number.
    const std::vector<std::string> faulty = {
        "<html>",
        R"({"zone": [], "lastLogin": []})",
        reply(Json::array({zone(1, "A"), zone(1, "B")}), Json::array()),
        reply(Json::array(), Json::array({server(5, 1), server(5, 1)})),
        reply(Json::array(), Json::array({server(5, 1)}), Json::array({"five"})),
        reply(Json::array({zone(1, "Z")}), Json::array({Json{{"server_id", "x"}}})),
    };
    for (const auto& text : faulty) {
        SCOPED_TRACE(text);
        // Removes the dialog of the previous case, so that the text checked below belongs to this
        // one.
        TipDialog::destory();
        list->SetServerListData(text);
        EXPECT_EQ(selected(), "S11");
        EXPECT_EQ(shownRows(kZones), std::vector<std::string>{"Z1"});
        EXPECT_FALSE(dialogText().empty());
        EXPECT_EQ(openDialog()->btnLabel1, std::optional(TextMgr::getUITranslation("重试")));
    }
    // The dialog of the last faulty case is still open. The replies above were handed over
    // directly, so the first request came from open() and the retry makes the second.
    openDialog()->btnCallBack1();  // asks again
    EXPECT_TRUE(runUntil([&] { return listRequests() == 2; }));
}

// Server 11 is recommended and 12 isn't, so choosing S12 can come from nothing but the stored id.
// With 99 stored, which the list doesn't hold, the recommended S11 wins.
TEST_F(ServerListTest, WithoutAnSdkTheStoredServerIsChosenWhenTheListStillHasIt) {
    engine::KeyValueStore::setInt(ServerList::kSelectServerKey, 12);
    open();
    const std::string servers =
        reply(Json::array({zone(1, "Z1")}), Json::array({server(11, 1, 1), server(12, 1)}));
    list->SetServerListData(servers);
    EXPECT_EQ(selected(), "S12");

    engine::KeyValueStore::setInt(ServerList::kSelectServerKey, 99);
    // Clears the choice from the first half, so that the second reply has to choose afresh.
    list->selectServerInfo(std::nullopt);
    list->SetServerListData(servers);
    EXPECT_EQ(selected(), "S11");  // the recommended choice stays
}

// Start is refused for a full server and for a closed one, each with its own message, and neither
// refusal verifies the account. The servers that pass fill ServerConfig and raise the event.
TEST_F(ServerListTest, StartChecksTheServerFillsTheLoginAndVerifiesTheAccount) {
    open();
    // Counts as full because online has reached max_online, 100 of 100. The last server has a
    // maximum of 0, which means no limit, so its 5000 players don't close it.
    Json full = server(21, 1);
    full["max_online"] = 100;
    full["online"] = 100;
    Json closed = server(22, 1);
    closed["status"] = 0;
    closed["text"] = "maintenance";
    // This server was merged into 24: the login uses the id and name of 24 but keeps the sign of
    // 23.
    Json merged = server(23, 1);
    merged["combined_server_id"] = 24;
    merged["domain"] = "localhost";
    Json unlimited = server(25, 1);
    unlimited["max_online"] = 0;
    unlimited["online"] = 5000;
    list->SetServerListData(reply(Json::array({zone(1, "Z1")}),
                                  Json::array({full, closed, merged, server(24, 1), unlimited})));
    // Indexes follow the order of the reply, which serverList keeps. The old dialog is destroyed
    // first, so a message read afterwards was caused by this start.
    auto pick = [&](int index) {
        list->selectServerInfo(list->serverList[index]);
        TipDialog::destory();
        list->onStart({});
    };
    pick(0);
    EXPECT_EQ(dialogText(), QOR_Language::getValue(10009));
    pick(1);
    EXPECT_EQ(dialogText(), "maintenance");
    EXPECT_EQ(verified, 0);

    LogCapture log;
    pick(2);
    EXPECT_EQ(verified, 1);
    EXPECT_EQ(ServerConfig::serverId, 24);
    EXPECT_EQ(ServerConfig::serverName, "S24");
    // The player's own choice is remembered, not the merged target, so the next visit finds the
    // same row again.
    EXPECT_EQ(engine::KeyValueStore::getInt(ServerList::kSelectServerKey), 23);
    // The domain takes precedence over the address and is resolved to an IP. Which loopback form
    // "localhost" gives depends on the machine, so both are accepted.
    EXPECT_TRUE(ServerConfig::single_server() == "127.0.0.1" ||
                ServerConfig::single_server() == "::1");
    EXPECT_EQ(ServerConfig::flag(), "sg23");
    // This edition has no login branch of its own: the attempt is logged, and the account still
    // counts as verified above.
    EXPECT_NE(
        std::find(log.lines.begin(), log.lines.end(), "DoAuthLogin Error, Unknow Platform: ko"),
        log.lines.end());

    pick(4);
    EXPECT_EQ(verified, 2);
    EXPECT_EQ(ServerConfig::single_server(), "10.0.0.25");  // no domain: the address
    EXPECT_EQ(ServerConfig::single_port(), 9025);

    ScriptManager::Install(std::make_unique<AuthHotFix>());
    pick(4);
    EXPECT_EQ(verified, 2);  // the hot-fix code verifies and raises the event itself
}

// With a review address configured, the panel fills from the built-in list and sends no request.
// The address, port, server id and sign all come from settings, which must therefore be in place
// before open().
TEST_F(ServerListTest, TheReviewBuildUsesTheBuiltInListWithoutARequest) {
    GameConfigParams::setParam("iosexamine", "192.0.2.9");
    GameConfigParams::setParam("iosport", "7100");
    GameConfigParams::setParam("iosserverid", "3003");
    GameConfigParams::setParam(ServerList::kTestSignSetting, "signed-by-setting");
    open();
    EXPECT_EQ(listRequests(), 0u);
    ASSERT_TRUE(list->selectServerInfo().has_value());
    EXPECT_EQ(list->selectServerInfo()->serverId, 3003);
    EXPECT_EQ(list->selectServerInfo()->addr, "192.0.2.9");
    EXPECT_EQ(list->selectServerInfo()->port, 7100);
    EXPECT_EQ(list->selectServerInfo()->sign, "signed-by-setting");
    EXPECT_NE(ServerList::testServerList().find("signed-by-setting"), std::string::npos);
}

// The two lists share a fixed height of 370, so one shrinks as the other grows: 198 + 172, 66 +
// 304 and 0 + 370. With no recommended rows, the last logins take the whole height.
TEST_F(ServerListTest, RecommendedRowsSizeTheTwoLists) {
    open();
    struct Case {
        int count;
        float recommended, lastLogin;
    };
    for (const auto& c : {Case{11, 198, 172}, Case{1, 66, 304}, Case{0, 0, 370}}) {
        list->ResizeRecommend(c.count);
        EXPECT_EQ(with<engine::RectTransform>("serverListObject/RecommendObject/RecommendList")
                      ->sizeDelta()
                      .y,
                  c.recommended);
        EXPECT_EQ(
            with<engine::RectTransform>("serverListObject/RecommendObject/LastLogin/LoginList")
                ->sizeDelta()
                .y,
            c.lastLogin);
    }
}

// The service has no notice to show, so the list was already requested by the time of this click.
// The frames afterwards give a second request time to appear.
TEST_F(ServerListTest, ANoticeClosedTwiceRequestsTheListOnce) {
    open();
    ASSERT_TRUE(runUntil([&] { return listRequests() == 1; }));
    list->OnClickCloseNotice({});
    frames(3);
    EXPECT_EQ(listRequests(), 1u);
}

// Zone names carry their area in brackets, and the tab shows what follows the dash: "[Asia]-East"
// becomes "East". The country code answered here belongs to no area.
TEST_F(ServerListTest, EnglishAreasShowOnlyFilledOnesAndWarnOnAChoiceByThePlayer) {
    account.setReply("/api/apitest/en", R"({"countryCode": "XX"})");
    open("en");
    // America has a zone but no server in it, so its toggle is hidden and Asia is switched on
    // instead. No dialog opens, because the list made that choice and not the player.
    list->SetServerListData(reply(
        Json::array({zone(1, "[Asia]-East"), zone(2, "[Europe]-West"), zone(3, "[America]-US")}),
        Json::array({server(11, 1, 1), server(12, 2, 1)})));
    auto toggle = [&](const char* area) {
        return with<MyToggle>(std::string("serverListObject/AreaMenu/") + area);
    };
    EXPECT_FALSE(toggle("America")->gameObject()->activeSelf());
    EXPECT_TRUE(toggle("Asia")->isOn());
    EXPECT_FALSE(TipDialog::IsOpen());
    EXPECT_EQ(shownRows(kZones), std::vector<std::string>{"East"});

    // Switching the toggle runs the same handler as a tap. Tabs and recommended rows change to
    // Europe at once, while the warning is open.
    toggle("Europe")->setIsOn(true);
    EXPECT_NE(dialogText().find("network delay"), std::string::npos);
    EXPECT_EQ(openDialog()->btnLabel2, std::optional<std::string>("Cancel "));
    EXPECT_EQ(shownRows(kZones), std::vector<std::string>{"West"});
    EXPECT_EQ(shownRows(kRecommend), std::vector<std::string>{"S12"});
}

TEST_F(ServerListTest, AShownNoticeCanBeReopenedAndClosingItAgainRequestsNothing) {
    open("ko", reply(Json::array(), Json::array()),
         R"({"display": "1", "title": "News", "content": "Doors open at nine"})");
    engine::GameObject* notice = node("Panel/NoticePanel", canvas->gameObject());
    ASSERT_TRUE(runUntil([&] { return notice->activeSelf(); }));
    EXPECT_EQ(list->noticeNameText->text(), "News");
    EXPECT_EQ(list->noticeText->text(), "Doors open at nine");
    EXPECT_TRUE(list->AnnouncementBtn->activeSelf());
    EXPECT_EQ(listRequests(), 0u);

    list->OnClickCloseNotice({});
    // Waits for the connecting view to close too, so that the reply has been dealt with before the
    // notice is opened again.
    ASSERT_TRUE(runUntil([&] { return listRequests() == 1 && !ConnectingView::IsOpen(); }));
    EXPECT_FALSE(notice->activeSelf());
    list->onAnnounce({});
    EXPECT_TRUE(notice->activeSelf());
    // The list is already there, so this close hides the panel and sends nothing. The count stays
    // at the one request made by the first close.
    list->OnClickCloseNotice({});
    frames(5);
    EXPECT_EQ(listRequests(), 1u);
}

// The text is fetched from the service and the plate's prefab from the package, so both have to
// arrive before it can be shown. A text of "0" means there is none.
TEST_F(ServerListTest, TheRegulatoryTextGoesOnItsPanelUnlessTheServiceSaysNone) {
    templateBundle("ui/panelpref/vexabanhaopanel", "vexabanhaopanel",
                   R"({"name": "vexabanhaopanel", "components": [{"class": "RectTransform"}],
                       "children": [{"name": "BanhaoText", "components": [
                           {"class": "RectTransform"}, {"class": "Text"}]}]})");
    account.setReply("//api/apicopyright/_info", "Approval 2026-17");
    open("default");
    engine::GameObject* plate = nullptr;
    ASSERT_TRUE(runUntil([&] {
        pumpLoader();
        // Searches with find() and not with node(), which would create the missing plate and end
        // the wait with an empty object.
        engine::Transform* found = node("bg")->transform()->find("VEXABanhaoPanel(Clone)");
        plate = found ? found->gameObject() : nullptr;
        return plate != nullptr;
    }));
    EXPECT_EQ(with<engine::Text>("BanhaoText", plate)->text(), "Approval 2026-17");
    EXPECT_EQ(plate->transform()->localPosition().y, -330);

    // The plate is already loaded, so a second call with "0" hides that same object.
    list->BanHaoText = "0";
    list->SetPlateMessage({});
    EXPECT_FALSE(plate->activeSelf());
}

TEST_F(ServerListTest, APlateThatArrivesAfterTheListClosedIsDroppedQuietly) {
    templateBundle("ui/panelpref/vexabanhaopanel", "vexabanhaopanel",
                   R"({"name": "vexabanhaopanel", "components": [{"class": "RectTransform"}]})");
    open();
    // Finishes the loads that open() started, which leaves the plate as the one load outstanding
    // when the panel is destroyed.
    pumpLoader();
    LogCapture log;
    list->BanHaoText = "Approval 2026-17";
    list->SetPlateMessage({});
    // The player leaves the list while its plate loads.
    engine::GameObject::destroyImmediate(root);
    pumpLoader();
    frames(2);
    EXPECT_EQ(std::count_if(log.errors.begin(), log.errors.end(),
                            [](const std::string& line) { return line.starts_with("版号信息"); }),
              0);
}

// Each line of the table names an area and then its country codes. FR stands under both Europe and
// Asia, and the earlier line wins. Codes are compared with their case, so "fr" matches nothing and
// falls back to America, as do a missing field and an empty reply.
TEST_F(ServerListTest, TheCountryCodePicksTheFirstAreaThatListsIt) {
    open();
    list->SetCountryCodeData("Europe,FR,DE\nAsia,JP,FR\nAmerica,US");
    ASSERT_EQ(list->CountryCodeCfg.size(), 3u);
    struct Case {
        const char* reply;
        const char* area;
    };
    const Case cases[] = {
        {R"({"countryCode": "FR"})", "Europe"},
        {R"({"countryCode": "JP"})", "Asia"},
        {R"({"countryCode": "fr"})", "America"},
        {R"({"country": "FR"})", "America"},
        {"", "America"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(list->CheckTheRightAreaTag(list->GetCountryCode(c.reply)), c.area);
    }
    // The digest is written in lower-case hex, two digits to a byte, for 32 characters.
    EXPECT_EQ(ServerList::convertToMd5("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(ServerListTest, ATimedOutRequestSaysSoAndMarksTheListForReloading) {
    open();
    // Cleared first, since it starts as true and the check below would otherwise prove nothing.
    ServerList::isNeedLoadServerList = false;
    list->loadServerError("connect ETIMEDOUT 192.0.2.1:80");
    EXPECT_TRUE(ServerList::isNeedLoadServerList);
    EXPECT_EQ(dialogText(),
              TextMgr::getUITranslation("网络连接超时,请检查网络或切换网络再重新尝试."));
    TipDialog::destory();
    // An error without the timeout code is shown to the player word for word.
    list->loadServerError("refused");
    EXPECT_EQ(dialogText(), "refused");
}

// Rebuilding on a second click would replace the row objects, so the test compares the first row's
// object before and after.
TEST_F(ServerListTest, ClickingAZoneTabTwiceBuildsItsRowsOnce) {
    open("ko", reply(Json::array({zone(1, "Z1"), zone(2, "Z2")}),
                     Json::array({server(11, 1), server(12, 1), server(21, 2)})));
    ASSERT_TRUE(runUntil([&] { return list->selectServerInfo().has_value(); }));
    engine::Transform* tabs = node(kZones)->transform();
    MyToggle* zoneOne = nullptr;
    // Goes by zone id and not by position, since tabs are sorted highest first and the hidden
    // template is among the children.
    for (std::size_t i = 0; i < tabs->childCount(); ++i) {
        auto* item = tabs->child(i)->gameObject()->getComponent<ZoneItem>();
        if (item && item->zoneInfo().zoneId == 1)
            zoneOne = item->gameObject()->getComponent<MyToggle>();
    }
    ASSERT_NE(zoneOne, nullptr);
    const std::string rows = "serverListObject/ServerList/Viewport/Content";
    list->OnClickZoneItem(true, zoneOne);
    // Child 0 is the hidden template, so child 1 is the first real row.
    engine::GameObject* first = node(rows)->transform()->child(1)->gameObject();
    list->OnClickZoneItem(true, zoneOne);
    EXPECT_EQ(node(rows)->transform()->child(1)->gameObject(), first);
    EXPECT_EQ(shownRows(rows), (std::vector<std::string>{"S12", "S11"}));
    EXPECT_EQ(list->curZoneId, 1);
}
