#include <filesystem>
#include <string>

#include "app/LoginPlayer.h"
#include "app/RoadReport.h"
#include "app/WholeRoadFixture.h"
#include "core/GameLoader.h"
#include "data/QOR_Language.h"
#include "engine/ui/Text.h"
#include "ui/TipDialog.h"

namespace {

// The whole road on a package that has lost its table pack: the client itself asks again, then
// shows the retry box in whatever scene it is, and the box's button brings the game up once the
// pack is there again.
class WholeRoadConfigTest : public roadtest::WholeRoadFixture {
  protected:
    static TipDialog* retryBox() {
        auto* object = engine::GameObject::find("UIRoot/TipDialog");
        auto* box = object ? object->getComponent<TipDialog>() : nullptr;
        engine::Text* label = box ? box->tipLbl.get() : nullptr;
        return label && label->text() == QOR_Language::getValue(10001) ? box : nullptr;
    }
    static int loaderState() {
        return GameLoader::Instance() ? int(GameLoader::Instance()->LoadState()) : -1;
    }
};

TEST_F(WholeRoadConfigTest, AMissingTablePackShowsTheRetryBoxAndItsButtonStartsTheGame) {
    const auto pack = packageDir() / "configs/config.bin";
    const auto aside = temp / "config.bin";
    std::filesystem::rename(pack, aside);
    boot();
    ASSERT_TRUE(logIn()) << engine::SceneManager::activeSceneName();
    ASSERT_TRUE(runUntil(
        [] { return engine::SceneManager::activeSceneName() == "main" && retryBox(); }, 40))
        << engine::SceneManager::activeSceneName() << " loader " << loaderState();
    EXPECT_EQ(loaderState(), eInitConf);

    std::filesystem::rename(aside, pack);
    LoginPlayer::click(retryBox()->btn1.get());
    ASSERT_TRUE(runUntil([] { return running(); }, 40)) << RoadReport::summary();
    EXPECT_FALSE(TipDialog::IsOpen());
}

}  // namespace
