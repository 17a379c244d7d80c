/*
 * Checks a pool that hands out copies of bundled objects, a second kind of pool that keeps
 * components by type and name, and the helpers that put loaded sprites and textures on images.
 * Object requests are answered through callbacks, at once when the bundle is already loaded and
 * otherwise after the loader has been pumped. The fixture records who received which object, and
 * the bundle's reference count under "gopool" shows whether the pool still holds it. Pool and main
 * loop are static state, so both are reset around each test.
 */
#include "resources/QOR_PoolManager.h"

#include <gtest/gtest.h>

#include "engine/scene/MainLoop.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "resources/LoaderFixture.h"

namespace {

using engine::GameObject;

// A root with one child. Copies take their name from this root, not from the asset name they were
// asked for by.
constexpr std::string_view kShadow = R"({"name": "shadow", "children": [{"name": "body"}]})";

class PoolTest : public loader::LoaderTest {
  protected:
    void SetUp() override {
        LoaderTest::SetUp();
        engine::MainLoop::reset();
        QOR_PoolManager::reset();
        // Two assets built from the same text, so a test can ask for different object names within
        // one bundle.
        inPackage(
            "fx/boss",
            loader::packed("fx/boss",
                           {{"shadow", engine::AssetKind::Prefab, results::textBytes(kShadow), {}},
                            {"ring", engine::AssetKind::Prefab, results::textBytes(kShadow), {}}}));
    }
    void TearDown() override {
        QOR_PoolManager::reset();
        engine::MainLoop::reset();
        LoaderTest::TearDown();
    }
    QOR_PoolManager::GoCallback receiver(const char* who) {
        // The key is made of this test and the name, while the callback stores the pointer to the
        // name itself; callers pass literals, which outlive the pending load.
        return QOR_PoolManager::GoCallback::withKey(
            engine::DelegateKey::named(this, who),
            [this, who](GameObject* go) { received.emplace_back(who, go); });
    }
    std::vector<std::string> whoReceived() const {
        std::vector<std::string> names;
        for (const auto& [who, go] : received) names.push_back(who);
        return names;
    }
    // Throws if the bundle is not in the asset map, so it can be used only after the bundle has
    // loaded.
    int boundleRefs() { return loader().asset_map.at("fx/boss")->referenceCount("gopool"); }

    std::vector<std::pair<std::string, GameObject*>> received;
};

TEST_F(PoolTest, CallersOfALoadingBundleShareOneLoadAndAreAnsweredInOrder) {
    QOR_PoolManager::getGoFromPool("fx/boss", "shadow", receiver("a"));
    QOR_PoolManager::getGoFromPool("fx/boss", "shadow", receiver("b"));
    // Two requests show up as one load, and the single reference checked below covers both copies:
    // the pool counts itself once per bundle, not once per object handed out.
    EXPECT_EQ(loadingNames(), std::vector<std::string>{"fx/boss"});
    pumpAll();
    ASSERT_EQ(whoReceived(), (std::vector<std::string>{"a", "b"}));
    EXPECT_NE(received[0].second, received[1].second);
    EXPECT_EQ(received[0].second->name(), "shadow(Clone)");
    EXPECT_EQ(boundleRefs(), 1);
}

TEST_F(PoolTest, ReturnedCopiesComeBackLastInFirstOutThenNewCopiesAreMade) {
    QOR_PoolManager::getGoFromPool("fx/boss", "shadow", receiver("a"));
    pumpAll();
    GameObject* first = received.at(0).second;
    GameObject* parent = GameObject::create("parent");
    // Given a parent so that the return has something to undo: a parked copy must be inactive and
    // detached, or destroying the parent would take it along.
    first->transform()->setParent(parent->transform());
    EXPECT_TRUE(QOR_PoolManager::returnToGoPool("fx/boss", "shadow", first));
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(first->transform()->parent(), nullptr);
    EXPECT_FALSE(QOR_PoolManager::returnToGoPool("fx/boss", "shadow", nullptr));

    // No pumping follows these three calls, because the loaded bundle answers them directly. The
    // one parked copy goes to "b", which empties the list, so "c" gets a new one.
    QOR_PoolManager::getGoFromPool("fx/boss", "shadow", receiver("b"));
    QOR_PoolManager::getGoFromPool("fx/boss", "shadow", receiver("c"));
    QOR_PoolManager::getGoFromPool("fx/boss", "ring", receiver("d"));
    ASSERT_EQ(whoReceived(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(received[1].second, first);
    EXPECT_TRUE(first->activeSelf());
    EXPECT_NE(received[2].second, first);
    // The copy of "ring" is still called "shadow(Clone)", as both assets share one text.
    EXPECT_EQ(received[3].second->name(), "shadow(Clone)");
    EXPECT_TRUE(loader().loading.empty());
}

TEST_F(PoolTest, CancelRemovesTheOldestWaitingCallerWhateverIsGiven) {
    QOR_PoolManager::getGoFromPool("fx/boss", "shadow", receiver("a"));
    QOR_PoolManager::getGoFromPool("fx/boss", "shadow", receiver("b"));
    // This receiver matches nobody in the queue, yet "a" loses its place: the callback is not used
    // to choose whom to remove.
    QOR_PoolManager::CancelGetGo("fx/boss", "shadow", receiver("never queued"));
    pumpAll();
    EXPECT_EQ(whoReceived(), std::vector<std::string>{"b"});
}

TEST_F(PoolTest, ABundleWithoutTheObjectIsGivenBackAndItsWaitingCallersDoNotLoop) {
    // Its main asset is a text, so it names no object at all.
    inPackage("fx/notes", loader::textBundle("fx/notes"));
    for (const char* who : {"a", "b", "c"}) {
        QOR_PoolManager::getGoFromPool("fx/notes", "shadow", receiver(who));
    }
    pumpAll();
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(loader().asset_map.at("fx/notes")->referenceCount("gopool"), 0);
    // Three callers wait but one message is logged, so the first failure settles the whole queue
    // instead of each caller asking again.
    EXPECT_EQ(logged("go pool has no object shadow in fx/notes"), 1);
}

TEST_F(PoolTest, ClearingAPathDestroysParkedCopiesAndGivesTheBundleBack) {
    QOR_PoolManager::getGoFromPool("fx/boss", "shadow", receiver("a"));
    pumpAll();
    GameObject* copy = received.at(0).second;
    QOR_PoolManager::returnToGoPool("fx/boss", "shadow", copy);
    QOR_PoolManager::ClearGoPool("fx/boss");
    EXPECT_TRUE(copy->isDestroying());
    EXPECT_EQ(boundleRefs(), 0);
    // A load in flight is cancelled: its bundle arrives without serving anyone.
    advance(2);
    // With its reference gone, the bundle can be dropped here. The next request must then load
    // again, which puts it in flight for the cancel below.
    loader().onCheckDispose(false);
    QOR_PoolManager::getGoFromPool("fx/boss", "ring", receiver("b"));
    ASSERT_EQ(loadingNames(), std::vector<std::string>{"fx/boss"});
    QOR_PoolManager::ClearGoPool();
    pumpAll();
    EXPECT_EQ(whoReceived(), std::vector<std::string>{"a"});
}

// Empty components that differ only in type, since the type chooses the pool.
struct NumberSprite : engine::Component {};
struct OtherSprite : engine::Component {};

TEST_F(PoolTest, TypedPoolsHoldAtMostTheMaximumPlusOne) {
    GameObject* holder = GameObject::create("holder");
    std::vector<NumberSprite*> sprites;
    for (int i = 0; i < 5; ++i) sprites.push_back(holder->addComponent<NumberSprite>());
    EXPECT_FALSE(QOR_PoolManager::returnToPool<NumberSprite>(sprites[0], "n"));
    QOR_PoolManager::initTypePool<NumberSprite>(2);
    // The second call changes nothing: a maximum of 50 would accept the fourth return below, which
    // is refused.
    QOR_PoolManager::initTypePool<NumberSprite>(50);
    // The name has no list until a get made it.
    EXPECT_FALSE(QOR_PoolManager::returnToPool<NumberSprite>(sprites[0], "n"));
    EXPECT_EQ(QOR_PoolManager::getFromPool<NumberSprite>("n"), nullptr);
    // With a maximum of 2 the list still accepts a component while it holds two, so it ends at
    // three and refuses the fourth.
    const bool expected[] = {true, true, true, false};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(QOR_PoolManager::returnToPool<NumberSprite>(sprites[i], "n"), expected[i]) << i;
    }
    EXPECT_EQ(QOR_PoolManager::getFromPool<OtherSprite>("n"), nullptr);

    // Destroyed components are still in the list, and a get has to pass over them to reach the
    // third.
    engine::Object::destroy(sprites[0]);
    engine::Object::destroy(sprites[1]);
    EXPECT_EQ(QOR_PoolManager::getFromPool<NumberSprite>("n"), sprites[2]);
    // It stays pooled until the caller takes it out.
    EXPECT_EQ(QOR_PoolManager::getFromPool<NumberSprite>("n"), sprites[2]);
    QOR_PoolManager::removeOne<NumberSprite>(sprites[2], "n");
    EXPECT_EQ(QOR_PoolManager::getFromPool<NumberSprite>("n"), nullptr);
}

}  // namespace

namespace {

TEST_F(PoolTest, ScriptsPutSpritesAndTexturesOfResultsOnImages) {
    auto sprites = engine::Json::parse(R"([{"name": "icon", "x": 0, "y": 0, "width": 1,
                                             "height": 1}])");
    auto result = std::make_shared<LoadParam>();
    result->assetbundle = results::bundle(
        "ui/icons", {{"atlas", engine::AssetKind::SpriteAtlas, results::pngBytes(), sprites}});
    ASSERT_TRUE(result->assetbundle);
    GameObject* holder = GameObject::create("ui");
    auto* image = holder->addComponent<engine::Image>();
    // A name the atlas lacks leaves the image without a sprite and does not fail.
    LoadManager::SetSprite(image, result, "missing");
    EXPECT_FALSE(image->sprite());
    LoadManager::SetSprite(image, result, "icon");
    ASSERT_TRUE(image->sprite());
    EXPECT_EQ(image->sprite()->name, "icon");

    auto* raw = holder->addComponent<engine::RawImage>();
    result->texture2d = engine::Texture::decode(results::pngBytes());
    LoadManager::SetTexture(raw, result);
    EXPECT_EQ(raw->texture(), result->texture2d);
    // A null result keeps the texture set before instead of clearing it.
    LoadManager::SetTexture(raw, nullptr);
    EXPECT_EQ(raw->texture(), result->texture2d);
}

}  // namespace
