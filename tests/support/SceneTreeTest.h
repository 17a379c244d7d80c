#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/GameObject.h"

// A fresh, empty engine scene per test, with a helper to build small trees and the error lines
// logged meanwhile.
class SceneTreeTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A new object under parent (a root of the active scene without one).
    engine::GameObject* make(const std::string& name, engine::GameObject* parent = nullptr);
    // Objects along a '/' path under parent, made where missing; returns the last one.
    engine::GameObject* makePath(const std::string& path, engine::GameObject* parent = nullptr);

    std::vector<std::string> errors;

  private:
    std::size_t listener_ = 0;
};
