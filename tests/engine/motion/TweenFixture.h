#pragma once

#include "engine/motion/Tweens.h"
#include "engine/scene/Object.h"
#include "support/EngineTestFixture.h"

// One object to move and frames of a quarter second, so progress lands on 0.25, 0.5, 0.75 and 1.
class TweenFixture : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Tweens::reset();
        object = engine::GameObject::create("mover");
        t = object->transform();
    }
    void TearDown() override {
        engine::Tweens::reset();
        EngineTest::TearDown();
    }
    void quarter(int count = 1) {
        for (int i = 0; i < count; ++i) frame(0.25);
    }
    float x() const { return t->localPosition().x; }

    engine::GameObject* object = nullptr;
    engine::Transform* t = nullptr;
};
