/*
 * Checks the helpers that walk a model's node tree and change what its renderers show: switching
 * FIGHT_ and GUI_ variants, swapping shaders and restoring them, tinting, and handing materials to
 * a callback. A shader swap stores each original in a dictionary owned by the caller, under a key
 * built from the node's path and the material's index. Restoring is the same call with a null
 * shader, so it needs the same dictionary, the same start code and an unchanged tree.
 */
#include "combat/effects/QOR_EffectUitl.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "support/EngineTestFixture.h"

namespace {

using engine::GameObject;
using engine::Material;
using engine::Shader;

// The shader has no properties, because the tests and the skipping of particles go by its name.
std::shared_ptr<const Shader> shaderNamed(const std::string& name) {
    return std::make_shared<Shader>(name, std::map<std::string, std::string>{});
}

// A body: the root with two materials, then a child with one, a particle child and a child
// holding a "Font" material and one whose shader is a particle shader.
class EffectUitlTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        root = GameObject::create("body");
        withMaterials(root, {"skin", "cloth"});
        // The creation order fixes the child indices, with "arm" as 0, "sparks" as 1 and "label"
        // as 2. The path codes in the swap tests depend on it.
        withMaterials(childOf(root, "arm"), {"metal"});
        auto* sparks = childOf(root, "sparks");
        sparks->addComponent<engine::ParticleSystem>();
        withMaterials(childOf(root, "label"), {"Font Title", "glow"});
        // Only the second material gets the particle shader; "Font Title" keeps the body shader,
        // so its name is the sole reason for skipping it.
        label()->material(1)->setShader(particleShader);
    }

    GameObject* childOf(GameObject* parent, const std::string& name) {
        auto* child = GameObject::create(name);
        child->transform()->setParent(parent->transform());
        return child;
    }
    void withMaterials(GameObject* go, std::vector<std::string> names) {
        std::vector<std::shared_ptr<Material>> materials;
        for (auto& name : names) materials.push_back(std::make_shared<Material>(bodyShader, name));
        go->addComponent<engine::MeshRenderer>()->setSharedMaterials(std::move(materials));
    }
    // The path must exist below the root, as the node is used without a check.
    engine::Renderer* rendererOf(const char* path) {
        auto* node = root->transform()->find(path);
        return node->gameObject()->getComponent<engine::Renderer>();
    }
    engine::Renderer* label() { return rendererOf("label"); }
    // Lists the five names in a fixed order: two of the root, one of the arm, two of the label.
    // The tests compare against exactly this order.
    std::vector<std::string> shaderNames() {
        std::vector<std::string> names;
        for (auto* renderer : {root->getComponent<engine::Renderer>(), rendererOf("arm"), label()})
            for (std::size_t i = 0; i < renderer->sharedMaterials().size(); ++i)
                names.push_back(renderer->material(i)->shaderName());
        return names;
    }

    std::shared_ptr<const Shader> bodyShader = shaderNamed("Custom/Body");
    std::shared_ptr<const Shader> particleShader = shaderNamed("Mobile/Particles/Additive");
    std::shared_ptr<const Shader> rim = shaderNamed("Custom/DiffuseRimlight");
    GameObject* root = nullptr;
};

TEST_F(EffectUitlTest, ResetShaderShowsTheVariantOfTheUiTypeBelowTheNode) {
    root->setName("GUI_root");
    auto* fight = childOf(root, "FIGHT_a");
    // A GUI_ node placed under a FIGHT_ node shows that the walk goes on below a node it has
    // switched off. The checks read each node's own flag, which does not depend on its parents.
    auto* gui = childOf(fight, "GUI_b");
    auto* plain = childOf(root, "plain");
    auto* deepFight = childOf(plain, "FIGHT_c");
    QOR_EffectUitl::resetShader(root->transform(), 2);
    EXPECT_TRUE(root->activeSelf());
    EXPECT_FALSE(fight->activeSelf());
    EXPECT_TRUE(gui->activeSelf());
    EXPECT_FALSE(deepFight->activeSelf());
    EXPECT_TRUE(plain->activeSelf());
    QOR_EffectUitl::resetShader(root->transform(), 1);
    EXPECT_TRUE(fight->activeSelf());
    EXPECT_FALSE(gui->activeSelf());
    EXPECT_TRUE(deepFight->activeSelf());
    // A null node is accepted and ignored.
    QOR_EffectUitl::resetShader(nullptr, 1);
}

TEST_F(EffectUitlTest, ASwapSkipsParticlesAndFontsKeysByPathCodeAndRestores) {
    QOR_EffectUitl::ShaderDic dic;
    int given = 0;
    // Counts how many materials the swap hands to its callback. It must be 3 of the 5, since the
    // font and particle materials are skipped.
    auto count = [&](Material&) { ++given; };
    QOR_EffectUitl::setShader(root->transform(), dic, rim, 1, count);
    EXPECT_EQ(shaderNames(),
              (std::vector<std::string>{"Custom/DiffuseRimlight", "Custom/DiffuseRimlight",
                                        "Custom/DiffuseRimlight", "Custom/Body",
                                        "Mobile/Particles/Additive"}));
    EXPECT_EQ(given, 3);
    // Each step down the tree and the final material index add one decimal digit to the key. The
    // skipped materials get no entry.
    std::vector<int> keys;
    for (const auto& [key, shader] : dic) keys.push_back(key);
    // Root code 1: materials 10, 11; "arm" (child 0) code 10: material 100.
    EXPECT_EQ(keys, (std::vector<int>{10, 11, 100}));

    // A second swap to the same shader keeps the originals.
    QOR_EffectUitl::setShader(root->transform(), dic, rim, 1, {});
    given = 0;
    // A null shader asks for the originals from the dictionary. The callback runs for the restored
    // materials too.
    QOR_EffectUitl::setShader(root->transform(), dic, nullptr, 1, count);
    EXPECT_EQ(shaderNames(),
              (std::vector<std::string>{"Custom/Body", "Custom/Body", "Custom/Body", "Custom/Body",
                                        "Mobile/Particles/Additive"}));
    EXPECT_EQ(given, 3);
}

TEST_F(EffectUitlTest, DeepTreesWrapTheirCodesAndStillRestore) {
    GameObject* node = root;
    // The first bone is child 3 of the root, so its code is 13, and each further level multiplies
    // it by ten. The tenth level no longer fits a 32-bit int. Wrapped codes are harmless here as
    // long as the swap and the restore compute the same one.
    for (int depth = 0; depth < 14; ++depth) node = childOf(node, "bone");
    withMaterials(node, {"tip"});
    QOR_EffectUitl::ShaderDic dic;
    QOR_EffectUitl::setShader(root->transform(), dic, rim, 1, {});
    auto* tip = node->getComponent<engine::Renderer>()->material(0);
    EXPECT_EQ(tip->shaderName(), "Custom/DiffuseRimlight");
    QOR_EffectUitl::setShader(root->transform(), dic, nullptr, 1, {});
    EXPECT_EQ(tip->shaderName(), "Custom/Body");
}

TEST_F(EffectUitlTest, SetColorTintsRenderersAndHidesParticlesForAlpha) {
    const engine::Color half{0.5f, 0.5f, 0.5f, 0.5f};
    // The flag hides the particle nodes, which get switched off instead of tinted. The later call
    // without it must switch them on again.
    QOR_EffectUitl::setColor(root->transform(), half, true);
    EXPECT_EQ(root->getComponent<engine::Renderer>()->material()->color(), half);
    EXPECT_EQ(rendererOf("arm")->material()->color(), half);
    auto* sparks = root->transform()->find("sparks")->gameObject();
    EXPECT_FALSE(sparks->activeSelf());
    QOR_EffectUitl::setColor(root->transform(), engine::Color::white(), false);
    EXPECT_TRUE(sparks->activeSelf());
    EXPECT_EQ(rendererOf("arm")->material()->color(), engine::Color::white());
}

TEST_F(EffectUitlTest, SetShaderParamHandsOverEveryNonParticleMaterial) {
    std::vector<std::string> names;
    QOR_EffectUitl::setShaderParam(root->transform(),
                                   [&](Material& m) { names.push_back(m.name()); });
    // All five materials arrive, including the font and particle-shader ones that a swap skips.
    EXPECT_EQ(names.size(), 5u);
    // The callback gets the renderer's own copy, marked by the name suffix, so a change does not
    // reach the shared material.
    EXPECT_EQ(names.front(), "skin (Instance)");
    // An empty callback is accepted.
    QOR_EffectUitl::setShaderParam(root->transform(), {});
}

}  // namespace
