/*
 * Tests the avatar pictures and the upload of a player's own photo against a local HTTP server and
 * a recorded Java activity. Avatars ask for a head picture, and the tests run frames until a
 * texture, a cache file or a colour shows the outcome. Upload tests let the activity's part be
 * played by hand: the photo is written to the save path, a Java message reports it, and a Lua
 * callback collects the result. Cached heads, the Java bridge and the script call are shared
 * state, so setup installs or clears them and teardown undoes that.
 */
#include <chrono>
#include <map>
#include <set>

#include "core/MsgUtil.h"
#include "engine/assets/JpegCodec.h"
#include "engine/java/JavaBridge.h"
#include "engine/java/JavaException.h"
#include "engine/java/JavaSide.h"
#include "engine/lua/LuaState.h"
#include "engine/web/WebRequest.h"
#include "resources/GameConfigParams.h"
#include "support/JavaCallLine.h"
#include "support/TestHttpServer.h"
#include "ui/CustomHead.h"
#include "ui/MyHead.h"
#include "ui/PolygonImage.h"
#include "ui/UiPackageFixture.h"

namespace {

// The hosting activity: records calls as "Method[a][b]" or "Method{a;b;}" and answers from its
// settings; a method listed in `throws` raises a Java exception.
class RecordingActivity : public engine::JavaSide {
  public:
    engine::JavaValue call(const engine::JavaRef&, std::string_view, std::string_view method,
                           const engine::JavaArgs& args) override {
        // Recorded before the throw and the lookup, so a call that raises an exception still shows
        // up in the list.
        calls.push_back(testsupport::javaCallLine(method, args));
        std::string name(method);
        if (throws.contains(name)) throw engine::JavaException("java.lang.SecurityException");
        if (auto it = answers.find(name); it != answers.end()) return it->second;
        // A method without a setting answers with an empty value, so a test sets just the answers
        // it depends on.
        return {};
    }
    std::int64_t methodId(std::string_view, std::string_view) override { return 1; }
    engine::JavaValue getField(const engine::JavaRef&, std::string_view,
                               std::string_view field) override {
        if (field == "currentActivity") return engine::JavaRef{"Activity", 7};
        return {};
    }
    void setField(const engine::JavaRef&, std::string_view, std::string_view,
                  const engine::JavaValue&) override {}

    std::map<std::string, engine::JavaValue> answers;
    std::set<std::string> throws;
    std::vector<std::string> calls;
};

// A JPEG of that size padded with comment segments to exactly `length` bytes (when given).
engine::Bytes jpeg(int width, int height, std::size_t length = 0) {
    engine::Texture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y,
                             {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 90, 255});
    engine::Bytes bytes = picture.encodeToJpg(90);
    if (length <= bytes.size()) return bytes;
    std::size_t missing = length - bytes.size();
    engine::Bytes padding;
    while (missing > 0) {
        // A segment is 4 to 65537 bytes; never leave fewer than 4 for the last one.
        std::size_t segment = std::min<std::size_t>(missing, 60000);
        // With 60002 bytes missing, a segment of 60000 would leave 2, too few for a marker and its
        // length field. Taking 59996 leaves 6, which the next round can fill.
        if (missing - segment != 0 && missing - segment < 4) segment -= 4;
        // The length field of a JPEG segment counts its own two bytes but not the two marker
        // bytes. A segment of 60000 therefore stores 59998 and carries 59996 bytes of filler.
        std::size_t body = segment - 2;
        padding.push_back(0xFF);
        padding.push_back(0xFE);
        // JPEG stores the segment length with the high byte first.
        padding.push_back(static_cast<std::uint8_t>(body >> 8));
        padding.push_back(static_cast<std::uint8_t>(body & 0xFF));
        padding.insert(padding.end(), body - 2, 'p');
        missing -= segment;
    }
    // A JPEG must begin with its two-byte start marker, so the comments go in directly behind it.
    bytes.insert(bytes.begin() + 2, padding.begin(), padding.end());
    return bytes;
}

}  // namespace

// Runs avatars against the files below temp/www, which the server hands out. The cache folder lies
// in the same temporary tree, so a test can place a cached head by hand or check that none was
// written.
class AvatarTest : public UiPackageTest {
  protected:
    void SetUp() override {
        UiPackageTest::SetUp();
        engine::Application::setTemporaryCacheFolder(temp / "cache");
        std::filesystem::create_directories(temp / "cache");
        std::filesystem::create_directories(temp / "files");
        // Head downloads build their address from this parameter, so it has to name the local
        // server before an avatar asks for a picture.
        GameConfigParams::setParam("api_ip", server.baseUrl());
        MyHead::clearCache();
        activity = std::make_shared<RecordingActivity>();
        engine::JavaBridge::install(activity);
        // Each script call becomes one line with a semicolon after each argument, such as
        // "CHECK_CUSTOM_HEAD;404;". Arguments that are not text appear as "?".
        MsgUtil::setScriptCall([this](std::string_view, const engine::Value::Array& args) {
            std::string line;
            for (const auto& value : args)
                line +=
                    (value.kind() == engine::ValueKind::Text ? value.asText() : std::string("?")) +
                    ";";
            scriptEvents.push_back(line);
        });
    }
    void TearDown() override {
        // The installed function holds a pointer to this fixture, so it has to go before the
        // fixture does.
        MsgUtil::setScriptCall(nullptr);
        engine::JavaBridge::reset();
        MyHead::clearCache();
        GameConfigParams::reset();
        UiPackageTest::TearDown();
    }
    MyHead* avatar(const std::string& name = "Head") {
        auto* image = add<PolygonImage>(name, {0, 0, 64, 64});
        return image->gameObject()->addComponent<MyHead>();
    }
    static PolygonImage* picture(MyHead* head) { return head->getComponent<PolygonImage>(); }
    // Frames until the condition holds; the bound is for a busy machine.
    template <typename Done>
    void until(Done done) {
        // Generous: a sanitizer build on a busy machine runs frames slowly.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        // Running out of time does not fail here; the loop just ends, and the checks after the
        // call report the missing result. Each round hands over finished web requests, lets the
        // loader work and then runs a frame, because downloads and package pictures finish on
        // different paths.
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            engine::WebRequest::pumpCompletions();
            LoadManager::getInstance().OnFrame();
            frame();
            std::this_thread::yield();
        }
    }
    std::size_t requestsFor(const std::string& path) const {
        std::size_t count = 0;
        // Adds one for each request whose path matches, so repeated downloads of the same picture
        // are counted separately.
        for (const auto& r : server.requests()) count += r.path == path;
        return count;
    }
    void serveHead(const std::string& charId, const engine::Bytes& bytes) {
        write(temp / "www/head_images" / (charId + ".jpg"), bytes);
    }

    testsupport::TestHttpServer server{temp / "www"};
    std::shared_ptr<RecordingActivity> activity;
    std::vector<std::string> scriptEvents;
};

// Both avatars ask before either download has finished, so nothing is in memory yet and the server
// sees two requests. The third asks afterwards and has its texture at once, with no frame in
// between and the count still at 2.
TEST_F(AvatarTest, DownloadsOnceCachesTheFileAndServesLaterAvatarsFromMemory) {
    serveHead("77", jpeg(40, 30));
    auto* first = avatar("A");
    auto* second = avatar("B");
    first->TryLoadCustomHead("77", "heads/std.png", 1);
    second->TryLoadCustomHead("77", "heads/std.png", 1);
    until([&] { return picture(first)->texture() && picture(second)->texture(); });
    ASSERT_TRUE(picture(first)->texture());
    EXPECT_EQ(requestsFor("/head_images/77.jpg"), 2u);
    // The second to finish shares the first one's texture.
    EXPECT_EQ(picture(first)->texture(), picture(second)->texture());
    EXPECT_EQ(picture(first)->texture()->width(), 40);
    EXPECT_FLOAT_EQ(picture(first)->color().a, 1);
    EXPECT_TRUE(std::filesystem::exists(MyHead::cacheFile("77", 1)));

    auto* third = avatar("C");
    third->TryLoadCustomHead("77", "heads/std.png", 1);
    EXPECT_EQ(picture(third)->texture(), picture(first)->texture());
    EXPECT_EQ(requestsFor("/head_images/77.jpg"), 2u);
}

// The head number is part of the cache file's identity. Number 2 is found on disk and shown within
// the call itself; number 3 has no file, so it costs one download and leaves the file of number 2
// in place.
TEST_F(AvatarTest, CacheFileIsReadWithoutADownloadAndANewHeadNumberDownloadsAgain) {
    write(MyHead::cacheFile("5", 2), jpeg(24, 12));
    auto* head = avatar();
    head->TryLoadCustomHead("5", "heads/std.png", 2);
    ASSERT_TRUE(picture(head)->texture());
    EXPECT_EQ(picture(head)->texture()->width(), 24);
    EXPECT_EQ(server.requests().size(), 0u);

    serveHead("5", jpeg(8, 8));
    head->TryLoadCustomHead("5", "heads/std.png", 3);
    until([&] { return std::filesystem::exists(MyHead::cacheFile("5", 3)); });
    EXPECT_EQ(requestsFor("/head_images/5.jpg"), 1u);
    EXPECT_TRUE(std::filesystem::exists(MyHead::cacheFile("5", 2)));
}

// The server has no 404.jpg, so the download fails. The width of 16 proves that the standard
// picture is shown, and the failed head must leave no cache file that a later avatar would pick
// up.
TEST_F(AvatarTest, FailedDownloadFallsBackToTheStandardPictureAndTellsTheScripts) {
    inPackage("heads/std.png", pngBytes(16, 16));
    auto* head = avatar();
    head->TryLoadCustomHead("404", "heads/std.png", 1);
    until([&] { return picture(head)->texture() != nullptr; });
    ASSERT_TRUE(picture(head)->texture());
    EXPECT_EQ(picture(head)->texture()->width(), 16);
    EXPECT_EQ(scriptEvents, (std::vector<std::string>{"CHECK_CUSTOM_HEAD;404;"}));
    EXPECT_FALSE(std::filesystem::exists(MyHead::cacheFile("404", 1)));
}

TEST_F(AvatarTest, StandardPictureFailureHidesAndInactiveAvatarsDoNotDownload) {
    auto* head = avatar();
    head->LoadHead("heads/missing.png");
    // Asking again for a picture that is still on its way must not add the avatar a second time.
    head->LoadHead("heads/missing.png");
    auto& loader = LoadManager::getInstance();
    std::size_t requesters = 0;
    // A request may be waiting or already loading, so both lists are added up; the sum is 1
    // wherever the request stands.
    for (const auto* list : {&loader.loading, &loader.waitForLoading})
        for (const auto& request : *list) requesters += request->requesters().size();
    EXPECT_EQ(requesters, 1u);
    // A standard picture that cannot be loaded leaves the image fully transparent.
    until([&] { return picture(head)->color().a == 0; });
    EXPECT_FLOAT_EQ(picture(head)->color().a, 0);

    auto* hidden = avatar("Hidden");
    hidden->gameObject()->setActive(false);
    hidden->TryLoadCustomHead("9", "heads/std.png", 1);
    // A few frames give a wrongly started download the chance to reach the server before the count
    // is checked.
    frames(3);
    EXPECT_TRUE(logged("inactive"));
    EXPECT_EQ(server.requests().size(), 0u);
}

// The identifier becomes part of a file name and of a web address, so text that is not purely
// digits must reach neither. The list covers parent folders, an empty text, trailing letters and a
// leading space.
TEST_F(AvatarTest, CharacterIdentifiersThatAreNoNumbersFormNoPathOrAddress) {
    auto* head = avatar();
    for (std::string id : {"../x", "7/../../etc", "", "12a", " 5"}) {
        head->TryLoadCustomHead(id, "heads/std.png", 1);
    }
    frames(3);
    EXPECT_EQ(requestsFor("/head_images/../x.jpg"), 0u);
    // Looks through all requests, because a malformed identifier could show up under a path other
    // than the one checked above.
    for (const auto& r : server.requests())
        EXPECT_EQ(r.path.find("head_images"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(temp / "cache"));
    auto* chooser = head->gameObject()->addComponent<CustomHead>();
    chooser->ChooseCustomHead("../../x", {});
    // With a refused identifier no save path is formed, so the activity gets no place to write to.
    EXPECT_TRUE(chooser->savePath().empty());
}

// Adds a CustomHead on an object at the fixed path UIRoot/Panel/Photo, which Java messages use to
// find it, and a Lua state whose `done` function notes each result as "ok:message".
class CustomHeadTest : public AvatarTest {
  protected:
    void SetUp() override {
        AvatarTest::SetUp();
        auto* panel = add<engine::GameObject>("Panel", {0, 0, 10, 10});
        auto* object = add<engine::GameObject>("Photo", {0, 0, 10, 10}, panel);
        chooser = object->addComponent<CustomHead>();
        lua.doString(
            "calls = {} function done(ok, msg) calls[#calls + 1] = tostring(ok) .. ':' .. msg end");
    }
    engine::LuaFunction callback() { return *lua.function("done"); }
    // Joins the noted results with "|". An empty text means that the callback has not run yet,
    // which is what `upload` waits on.
    std::string calls() {
        auto result = lua.doString("return table.concat(calls, '|')");
        return result.empty() ? "" : result[0].asText();
    }
    // Chooses a photo whose file the activity writes, then reports it.
    void upload(const engine::Bytes& photo) {
        // Choosing comes first because it sets the save path and keeps the callback; the photo can
        // then be written where the activity would put it, and the message starts the upload.
        chooser->ChooseCustomHead("77", callback());
        write(chooser->savePath(), photo);
        engine::JavaBridge::sendMessage("UIRoot/Panel/Photo", "UploadLoadHead");
        // Ends as soon as any result is noted, so a test that uploads several times must empty
        // `calls` before each one or it would read the previous result.
        until([&] { return !calls().empty(); });
    }
    engine::Bytes sent() const {
        // Takes the body of the latest request, so it is meant to be read right after an upload.
        // Without a request it gives no bytes.
        auto requests = server.requests();
        if (requests.empty()) return {};
        const std::string& body = requests.back().body;
        return engine::Bytes(body.begin(), body.end());
    }

    CustomHead* chooser = nullptr;
    engine::LuaState lua;
};

// An answer of 1 means supported and 0 means not. A Java exception must stay inside the check and
// read as no support.
TEST_F(CustomHeadTest, SupportAsksTheActivityAndAnyFailureMeansNo) {
    activity->answers["GetCustomHeadVersion"] = 1;
    EXPECT_TRUE(chooser->CanCustomHead());
    activity->answers["GetCustomHeadVersion"] = 0;
    EXPECT_FALSE(chooser->CanCustomHead());
    activity->throws.insert("GetCustomHeadVersion");
    EXPECT_FALSE(chooser->CanCustomHead());
}

TEST_F(CustomHeadTest, PermissionPromptsAndGrantedOpens) {
    chooser->ChooseCustomHead("77", callback());
    // The activity gets the file to write and the object path to report back to, in this order,
    // for choosing, camera and photo library alike.
    const std::string paths = "[" + chooser->savePath() + "][UIRoot/Panel/Photo]";
    EXPECT_EQ(activity->calls.back(), "ChooseCustomHead" + paths);
    const std::string camera = "android.permission.CAMERA";
    const std::string storage = "android.permission.READ_EXTERNAL_STORAGE";
    const std::string cameraText = "应用需要使用相机权限，不授权无法使用相机，是否开启权限？";
    const std::string storageText =
        "应用需要读写权限才能进行更新和数据存储，不授权无法使用该功能，是否开启权限？";
    struct Case {
        bool camera;
        bool again;
        std::string prompt;
    };
    // `again` is the answer to CheckPermissionNo and picks the method: true leads to
    // OnNeedPermission, false to OnNeedPermissionNo. The confirm button changes to 前往设置 just for
    // the camera with false; storage keeps 开启权限 in both cases.
    const Case cases[] = {
        {true, true, "OnNeedPermission{" + camera + ";1;提示;" + cameraText + ";开启权限;取消;;}"},
        {true, false,
         "OnNeedPermissionNo{" + camera + ";1;提示;" + cameraText + ";前往设置;取消;;}"},
        {false, true,
         "OnNeedPermission{" + storage + ";1;提示;" + storageText + ";开启权限;取消;;}"},
        {false, false,
         "OnNeedPermissionNo{" + storage + ";1;提示;" + storageText + ";开启权限;取消;;}"},
    };
    activity->answers["CheckHasPermission"] = false;
    for (const auto& c : cases) {
        activity->answers["CheckPermissionNo"] = c.again;
        // The camera button asks for the camera permission and the photo button for the storage
        // permission, so the flag selects both the call and the expected text.
        c.camera ? chooser->OnClickOpenCamera() : chooser->OnClickOpenPhoto();
        EXPECT_EQ(activity->calls.back(), c.prompt);
    }
    activity->answers["CheckHasPermission"] = true;
    chooser->OnClickOpenCamera();
    EXPECT_EQ(activity->calls.back(), "OpenCamera" + paths);
    // A Java exception while asking reads as granted.
    activity->throws.insert("CheckHasPermission");
    chooser->OnClickOpenPhoto();
    EXPECT_EQ(activity->calls.back(), "OpenPhoto" + paths);
}

// The reply is compared as a whole, so a single trailing newline turns success into failure. On
// success the callback gets the save path as its message, on failure the server's reply. The photo
// file is removed either way.
TEST_F(CustomHeadTest, RepliesOtherThanExactlySuccessFail) {
    struct Case {
        std::string reply;
        std::string result;
    };
    server.setReply("/api/Imgmanage/_up", "");
    const Case cases[] = {
        {"success!", "true:"}, {"success!\n", "false:success!\n"}, {"too big", "false:too big"}};
    for (const auto& c : cases) {
        lua.doString("calls = {}");
        server.setReply("/api/Imgmanage/_up", c.reply);
        upload(jpeg(20, 20));
        // The save path is known only after choosing, so the table holds "true:" and the path is
        // added here.
        std::string expected = c.result == "true:" ? "true:" + chooser->savePath() : c.result;
        EXPECT_EQ(calls(), expected) << c.reply;
        EXPECT_FALSE(std::filesystem::exists(chooser->savePath())) << c.reply;
        EXPECT_EQ(server.requests().back().query, "charid=77");
    }
}

// A photo above 512000 bytes is scaled until its short side is 256, and the long side follows with
// its fraction dropped: 1000x600 gives 1000 * 256 / 600 = 426.67, so 426. Size in bytes decides,
// not dimensions: 300x200 with 512001 bytes is even enlarged to 384x256, while the same picture
// with 512000 is left alone.
TEST_F(CustomHeadTest, LargePhotosAreReencodedWithTheShortSideAt256) {
    server.setReply("/api/Imgmanage/_up", "success!");
    struct Case {
        int width, height;
        std::size_t length;
        int sentWidth, sentHeight;
    };
    const Case cases[] = {{1000, 600, 600000, 426, 256},
                          {600, 1000, 600000, 256, 426},
                          {700, 700, 600000, 256, 256},
                          {300, 200, 512001, 384, 256},
                          {300, 200, 512000, 300, 200}};
    for (const auto& c : cases) {
        lua.doString("calls = {}");
        auto photo = jpeg(c.width, c.height, c.length);
        // The limit is tested to the byte, so a photo whose padding missed the wanted length would
        // make the case meaningless.
        ASSERT_EQ(photo.size(), c.length);
        upload(photo);
        auto body = sent();
        std::string error;
        auto size = engine::JpegCodec::readSize(body, &error);
        ASSERT_TRUE(size) << error;
        EXPECT_EQ(size->width, c.sentWidth) << c.width << "x" << c.height << " " << c.length;
        EXPECT_EQ(size->height, c.sentHeight) << c.width << "x" << c.height << " " << c.length;
        // At the limit the file must go out byte for byte, which equal dimensions alone would not
        // prove.
        if (c.length == 512000) EXPECT_EQ(body, photo);
    }
}

// A photo that was never written is logged and not sent. After the cancel message the callback is
// gone, so even a late end of an upload, called here by hand, reports nothing to Lua.
TEST_F(CustomHeadTest, MissingPhotoSendsNothingAndCancelDropsTheCallback) {
    chooser->ChooseCustomHead("77", callback());
    chooser->UploadLoadHead();
    frames(3);
    EXPECT_TRUE(logged("File isn't Exists : " + chooser->savePath()));
    EXPECT_TRUE(server.requests().empty());
    engine::JavaBridge::sendMessage("UIRoot/Panel/Photo", "OnCancelChoose");
    frame();
    EXPECT_FALSE(chooser->choosing());
    chooser->OnEndUpload(true, "x");
    EXPECT_EQ(calls(), "");
}

TEST_F(CustomHeadTest, ScalingSamplesTheSourceBilinearly) {
    engine::Texture source(2, 1);
    source.setPixel(0, 0, {0, 0, 0, 255});
    source.setPixel(1, 0, {200, 200, 200, 255});
    auto scaled = CustomHead::ScaleTexture(source, 4, 1);
    ASSERT_EQ(scaled->width(), 4);
    // Pixel 0 lies at the left edge and takes the first source pixel unmixed. Pixel 2 lies at 2 /
    // 4 = 0.5, midway between the source pixel centres at 0.25 and 0.75, so it gets the mean of 0
    // and 200.
    EXPECT_EQ(scaled->getPixel(0, 0).r, 0);
    EXPECT_EQ(scaled->getPixel(2, 0).r, 100);
}
