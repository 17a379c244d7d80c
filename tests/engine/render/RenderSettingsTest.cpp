/*
 * Checks the settings and resources that renderers share: the quality values, the blend weights a
 * skinned mesh takes from them, and the pool of temporary render textures. The settings and the
 * pool are static, so what one test stores would be met by the next. The fixture therefore empties
 * both after each test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/DrawCommand.h"
#include "engine/render/Mesh.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/EngineTestFixture.h"

using engine::BlendWeights;
using engine::QualitySettings;
using engine::RenderTexture;

namespace {

class RenderSettingsTest : public EngineTest {
  protected:
    // Both are cleared before the base class takes down the rest of the engine.
    void TearDown() override {
        QualitySettings::reset();
        RenderTexture::clearTemporaries();
        EngineTest::TearDown();
    }
};

}  // namespace

TEST_F(RenderSettingsTest, QualitySettingsKeepTheirValuesWithinRange) {
    struct Case {
        const char* what;
        void (*set)(int);
        int (*get)();
        int given;
        int kept;
    };
    // Values are clamped or rounded down, not refused. Six level names make 5 the highest level,
    // so 9 becomes 5; 6 samples fall to the step at 4, and a single sample becomes 0.
    const Case cases[] = {
        {"level past the names", &QualitySettings::setQualityLevel,
         &QualitySettings::getQualityLevel, 9, 5},
        {"negative level", &QualitySettings::setQualityLevel, &QualitySettings::getQualityLevel, -1,
         0},
        {"vsync", &QualitySettings::setVSyncCount, &QualitySettings::vSyncCount, 7, 2},
        {"samples between steps", &QualitySettings::setAntiAliasing, &QualitySettings::antiAliasing,
         6, 4},
        {"one sample", &QualitySettings::setAntiAliasing, &QualitySettings::antiAliasing, 1, 0},
        {"lights", &QualitySettings::setPixelLightCount, &QualitySettings::pixelLightCount, -3, 0},
    };
    for (const Case& c : cases) {
        c.set(c.given);
        EXPECT_EQ(c.get(), c.kept) << c.what;
    }
    EXPECT_EQ(QualitySettings::names().size(), 6u);
}

TEST_F(RenderSettingsTest, SkinnedMeshesFollowTheQualityUnlessSetAndDrawTheirMesh) {
    auto* skin = engine::GameObject::create("body")->addComponent<engine::SkinnedMeshRenderer>();
    QualitySettings::setBlendWeights(BlendWeights::FourBones);
    EXPECT_EQ(skin->quality(), BlendWeights::FourBones);
    skin->setQuality(BlendWeights::OneBone);
    // The global value changes after the mesh got its own, which shows that the mesh's own setting
    // wins from then on.
    QualitySettings::setBlendWeights(BlendWeights::TwoBones);
    EXPECT_EQ(skin->quality(), BlendWeights::OneBone);

    engine::DrawCommand command;
    // Without a mesh, record() reports false and the command must not be used.
    EXPECT_FALSE(skin->record(0, command)) << "no mesh yet";
    skin->setSharedMesh(engine::Mesh::quad());
    ASSERT_EQ(skin->commandCount(), 1u);
    ASSERT_TRUE(skin->record(0, command));
    EXPECT_EQ(command.kind, engine::DrawKind::Mesh);
    // Two triangles of three indices each.
    EXPECT_EQ(command.indices.size(), 6u);
    EXPECT_EQ(command.object, "body");
}

TEST_F(RenderSettingsTest, TemporaryRenderTexturesAreReusedBySize) {
    auto first = RenderTexture::getTemporary(64, 32, 16);
    EXPECT_TRUE(first->isCreated());
    RenderTexture::releaseTemporary(first);
    // The second release of the same texture has to be ignored. Were it stored twice, the pool
    // would hand one texture to two users.
    RenderTexture::releaseTemporary(first);
    EXPECT_EQ(RenderTexture::getTemporary(64, 32, 16), first);
    EXPECT_NE(RenderTexture::getTemporary(64, 32, 16), first) << "released once, taken once";
    RenderTexture::releaseTemporary(first);
    // The texture is back in the pool here, with matching width and height, so the depth alone
    // keeps it from being reused.
    EXPECT_NE(RenderTexture::getTemporary(64, 32, 0), first) << "another depth";
    // A width of 1048576 is refused by the constructor itself, with an exception and not a null
    // result.
    EXPECT_THROW(RenderTexture(1 << 20, 4, 0), std::invalid_argument);
}
