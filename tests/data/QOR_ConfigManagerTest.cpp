/*
 * Follows the configuration store from its first request to ready tables. init asks for the main
 * pack, packArrived stores its entries as raw bytes, an optional patch pack then replaces some of
 * them, and getJsonTable parses a table when it is first read. The pack requests and the store's
 * events are recorded in a single list, so the tests can check their order relative to each other.
 * Failures of either pack, repeated requests and unreadable JSON are covered as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/TableFixture.h"
#include "support/LogCapture.h"
#include "ui/TipDialog.h"

namespace {

// Records the pack requests the store makes and the events it sends, in one list.
class ConfigStoreTest : public TableFixture {
  protected:
    // The base set-up runs first, then the request hook and listeners are installed over it. Tests
    // that call resetAll() halfway call this again, otherwise nothing would be recorded. The hook
    // only notes the path, so a test decides itself when a pack arrives or fails.
    void SetUp() override {
        TableFixture::SetUp();
        QOR_ConfigManager::setPackRequest([this](const std::string& path, bool isPatch) {
            trace.push_back((isPatch ? "patch " : "main ") + path);
        });
        listen("SetPlateMessage", &ConfigStoreTest::onPlate);
        listen("configComplete", &ConfigStoreTest::onComplete);
        listen("configLoadFailed", &ConfigStoreTest::onFailed);
    }
    // Binds the method to this fixture object, so events end up in the same trace as the requests.
    void listen(const char* name, void (ConfigStoreTest::*method)(const std::any&)) {
        MsgUtil::addEventListener(name, MsgUtil::funcDelegate::bind(this, method));
    }
    void onPlate(const std::any&) { trace.push_back("SetPlateMessage"); }
    void onComplete(const std::any&) { trace.push_back("configComplete"); }
    void onFailed(const std::any&) { trace.push_back("configLoadFailed"); }

    // Delivers a pack the way a finished load would. The bytes live only until this function
    // returns.
    static void arrive(const TestPackWriter& writer) {
        const engine::Bytes pack = writer.pack();
        store().packArrived(&pack);
    }

    // Requests and events in the order they happened; the exact sequence is what most tests
    // compare.
    std::vector<std::string> trace;
};

// Three calls through two entry points give one request. isInit is already set by the request,
// while inited waits for the data.
TEST_F(ConfigStoreTest, InitRequestsTheMainPackOnce) {
    store().init();
    store().initCreateRoleConfig();
    store().init();
    EXPECT_EQ(trace, std::vector<std::string>{"main configs/config.bin"});
    EXPECT_TRUE(store().isInit);
    EXPECT_FALSE(store().inited);
}

TEST_F(ConfigStoreTest, WithoutPatchTheStoreIsReadyAfterTheMainPack) {
    store().init();
    arrive(TestPackWriter().add("item_cfg", "{\"1\":{}}"));
    // With no patch configured, configComplete follows the main pack directly and comes before
    // SetPlateMessage.
    EXPECT_EQ(trace, (std::vector<std::string>{"main configs/config.bin", "configComplete",
                                               "SetPlateMessage"}));
    EXPECT_TRUE(store().inited);
    EXPECT_TRUE(store().getJsonTable("item_cfg"));
}

TEST_F(ConfigStoreTest, PatchReplacesTablesEvenParsedOnes) {
    // The parameter value becomes part of the patch path: "kelvaro" leads to
    // configs/config_kelvaro.bin.
    GameConfigParams::setParam("patchconfig", "kelvaro");
    store().init();
    arrive(TestPackWriter().add("a", "[1]").add("b", "[2]"));
    // Reading a here makes the store parse it, so the patch below has to replace a parsed table
    // and not just raw bytes.
    EXPECT_EQ(store().getJsonTable("a")->at(0), 1);
    // The main pack alone does not make the store ready while a patch is expected.
    EXPECT_FALSE(store().inited);
    LogCapture log;
    arrive(TestPackWriter().add("a", "[10]").add("c", "[3]"));
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "读取pathch配置：a"), log.lines.end());
    // SetPlateMessage is sent after each of the two packs, but configComplete waits for the patch.
    // The patch request goes out before the first SetPlateMessage.
    EXPECT_EQ(trace, (std::vector<std::string>{
                         "main configs/config.bin", "patch configs/config_kelvaro.bin",
                         "SetPlateMessage", "configComplete", "SetPlateMessage"}));
    // a comes from the patch, b survives from the main pack, and c exists in the patch alone.
    EXPECT_EQ(store().getJsonTable("a")->at(0), 10);
    EXPECT_EQ(store().getJsonTable("b")->at(0), 2);
    EXPECT_EQ(store().getJsonTable("c")->at(0), 3);
}

TEST_F(ConfigStoreTest, KoreanEditionSkipsAPatchFromTheWeb) {
    TextMgr::g_curLan = "ko";
    // The web address together with the language "ko" suppresses the patch, so the store finishes
    // as if none were configured.
    GameConfigParams::setParam("patchconfig", "http://cdn/x");
    store().init();
    arrive(TestPackWriter().add("a", "[1]"));
    EXPECT_EQ(trace, (std::vector<std::string>{"main configs/config.bin", "configComplete",
                                               "SetPlateMessage"}));

    // Another language, or a local patch path, still fetches it.
    TableFixture::resetAll();
    trace.clear();
    // Installs the request hook and listeners again after the reset; the trace was emptied first
    // so that index 1 is the patch request.
    SetUp();
    TextMgr::g_curLan = "ko";
    GameConfigParams::setParam("patchconfig", "local");
    store().init();
    arrive(TestPackWriter().add("a", "[1]"));
    EXPECT_EQ(trace.at(1), "patch configs/config_local.bin");
}

TEST_F(ConfigStoreTest, FailedOrDamagedPatchStillEndsInOneConfigComplete) {
    // Runs the same sequence for a patch that cannot be loaded and for one that arrives but cannot
    // be unpacked; both have to end alike.
    for (const bool damaged : {false, true}) {
        TableFixture::resetAll();
        trace.clear();
        SetUp();
        GameConfigParams::setParam("patchconfig", "p");
        LogCapture log;
        store().init();
        arrive(TestPackWriter().add("a", "[1]"));
        if (damaged) {
            const engine::Bytes junk{1, 2, 3};
            store().packArrived(&junk);
        } else {
            store().loadPatchFailed();
        }
        // A further failure report after the patch is settled must not send configComplete again,
        // hence the count of exactly one.
        store().loadPatchFailed();
        const auto completes = std::count(trace.begin(), trace.end(), "configComplete");
        EXPECT_EQ(completes, 1) << damaged;
        EXPECT_TRUE(store().inited);
        // The main pack's tables stay usable when the patch is lost.
        EXPECT_EQ(store().getJsonTable("a")->at(0), 1);
        // Stops the test here if nothing was logged, because front() on an empty list is
        // undefined.
        ASSERT_FALSE(log.errors.empty());
        // The "True" at the end of the unpacking message marks a patch; the main pack's message
        // ends in "False".
        EXPECT_NE(
            log.errors.front().find(damaged ? "config数据解压失败True" : "公会json补丁读取失败"),
            std::string::npos)
            << log.errors.front();
    }
}

// A pack without entries counts as a successful arrival: the store becomes ready, and lookups give
// null.
TEST_F(ConfigStoreTest, EmptyMainPackStillMakesTheStoreReady) {
    store().init();
    arrive(TestPackWriter());
    EXPECT_TRUE(store().objDic.empty());
    EXPECT_TRUE(store().inited);
    EXPECT_EQ(store().getJsonTable("common_cfg"), nullptr);
}

TEST_F(ConfigStoreTest, DamagedMainPackStoresNothingButTheStoreBecomesReady) {
    LogCapture log;
    store().init();
    engine::Bytes pack = TestPackWriter().add("a", "[1]").add("b", "[2]").pack();
    // Changes the checksum's last byte only. Both entries could still be inflated, yet none may be
    // stored from a pack that fails its check.
    pack.back() ^= 0x55;
    store().packArrived(&pack);
    EXPECT_TRUE(store().objDic.empty());
    EXPECT_TRUE(store().inited);
    ASSERT_EQ(log.errors.size(), 2u);
    EXPECT_NE(log.errors[0].find("config数据解压失败False"), std::string::npos);
    // The second line reports the length of the compressed pack as received.
    EXPECT_EQ(log.errors[1], "数据长度:" + std::to_string(pack.size()));
}

TEST_F(ConfigStoreTest, MainPackFailureIsAskedAgainAtOnceThenAsksThePlayer) {
    LogCapture log;
    store().init();
    // No frame timer is pumped: the scene that meets the failure may pump none.
    for (int attempt = 1; attempt < QOR_ConfigManager::kMainPackAttempts; ++attempt) {
        store().mainPackFailed();
        EXPECT_EQ(trace.size(), static_cast<std::size_t>(attempt + 1)) << attempt;
    }
    const std::size_t requests = trace.size();
    // The failure that uses up the attempts adds configLoadFailed and no new request.
    store().mainPackFailed();
    EXPECT_EQ(trace.size(), requests + 1) << "no request without the player";
    EXPECT_EQ(trace.back(), "configLoadFailed");
    // After a round has been given up, init may start another one with a fresh set of attempts.
    store().init();
    EXPECT_EQ(trace.back(), "main configs/config.bin") << "a scene that needs the tables asks";
    store().init();
    store().retryMainPack();
    // Since the count was taken, the trace gained the failure event and one request. The second
    // init and the retry added nothing because that request was still open.
    EXPECT_EQ(trace.size(), requests + 2) << "one request at a time";
    // Three calls are written out to use up a round, so they have to be changed together with
    // kMainPackAttempts.
    store().mainPackFailed();
    store().mainPackFailed();
    store().mainPackFailed();
    ASSERT_EQ(trace.back(), "configLoadFailed");
    // Counts the logged errors that contain the given text, leaving the rest of the line free to
    // vary.
    const auto errorsWith = [&log](const std::string& part) {
        return std::count_if(log.errors.begin(), log.errors.end(), [&](const std::string& line) {
            return line.find(part) != std::string::npos;
        });
    };
    // Two full rounds have failed by now, and each failed attempt logs one line.
    EXPECT_EQ(errorsWith("config.bin load failed"), 2 * QOR_ConfigManager::kMainPackAttempts);
    // This package holds no dialog template: the store asked the loader for the dialog.
    EXPECT_GT(errorsWith(TipDialog::kBundle), 0) << "the player is asked";

    // The dialog's retry button starts a new round, and a late arrival completes the store.
    store().retryMainPack();
    EXPECT_EQ(trace.back(), "main configs/config.bin");
    arrive(TestPackWriter().add("a", "[1]"));
    EXPECT_EQ(trace.back(), "SetPlateMessage");
    EXPECT_TRUE(store().inited);
}

TEST_F(ConfigStoreTest, ANumberPastTheDoubleRangeReadsAsZeroAndTheTableStays) {
    // Pairs a number too large for a double with the JSON type expected for its replacement zero.
    struct Case {
        const char* text;
        bool isFloat;
    };
    // The decimal point decides the type: 1.0e400 becomes the float 0.0, and 1e400 becomes the
    // integer 0.
    const Case cases[] = {
        {"1.0e400", true}, {"-2.5E+400", true}, {"1e400", false}, {"-1e400", false}};
    for (const Case& c : cases) {
        // The table name is the same in each case, so the store is reset before the next text is
        // loaded.
        QOR_ConfigManager::reset();
        loadTables({{"t", std::string(R"({"v": )") + c.text + R"(, "w": 1, "s": "1e400"})"}});
        const auto table = store().getJsonTable("t");
        // One unreadable number must not turn the table into plain text; its neighbours w and s
        // are checked for the same reason.
        ASSERT_TRUE(table && table->is_object()) << c.text;
        EXPECT_EQ((*table)["v"].is_number_float(), c.isFloat) << c.text;
        EXPECT_EQ((*table)["v"].get<double>(), 0.0) << c.text;
        EXPECT_EQ((*table)["w"], 1) << c.text;
        EXPECT_EQ((*table)["s"], "1e400") << "a string is left alone: " << c.text;
    }
}

TEST_F(ConfigStoreTest, LazyParseKeepsTreeOrText) {
    loadTables({{"nums", "[1, 2.5, true, 3.0, 1e3, 99999999999999999999, -5]"},
                {"broken", "{not json"},
                {"empty", "   "}});
    // Still raw bytes at this point, as loading does not parse. The first getJsonTable call below
    // does.
    ASSERT_TRUE(std::holds_alternative<engine::Bytes>(store().objDic["nums"]));
    const auto nums = store().getJsonTable("nums");
    ASSERT_TRUE(nums && nums->is_array());
    EXPECT_TRUE((*nums)[0].is_number_integer());
    EXPECT_EQ((*nums)[0].get<std::int64_t>(), 1);
    EXPECT_TRUE((*nums)[1].is_number_float());
    EXPECT_EQ((*nums)[1].get<double>(), 2.5);
    EXPECT_TRUE((*nums)[2].is_boolean());
    EXPECT_TRUE((*nums)[3].is_number_float());
    EXPECT_EQ((*nums)[4], 0) << "an exponent without '.' reads as the integer 0";
    EXPECT_TRUE((*nums)[4].is_number_integer());
    // Twenty nines exceed the 64-bit integer range, and the element reads as 0 instead of failing
    // the whole list.
    EXPECT_EQ((*nums)[5], 0) << "too many digits";
    EXPECT_EQ((*nums)[6].get<std::int64_t>(), -5);
    // Compares the returned pointers, not the contents, which shows that the parsed tree is kept.
    EXPECT_EQ(store().getJsonTable("nums"), nums) << "parsed once";

    // Content that is not JSON, blank text included, is kept as a JSON string. The second read
    // returns the same object, so parsing is not tried again.
    for (const char* name : {"broken", "empty"}) {
        const auto text = store().getJsonTable(name);
        ASSERT_TRUE(text && text->is_string()) << name;
        EXPECT_EQ(store().getJsonTable(name), text) << name;
    }
    EXPECT_EQ(store().getJsonTable("broken")->get<std::string>(), "{not json");
    EXPECT_EQ(store().getJsonTable("missing"), nullptr);
    EXPECT_EQ(store().getJsonTable("Nums"), nullptr) << "names are case-sensitive";
}

}  // namespace
