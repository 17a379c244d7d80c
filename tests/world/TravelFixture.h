#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "entities/RolePlayer.h"
#include "entities/records/ThingData.h"

// Resets every singleton the scene, map and travel code reads, loads design tables through the
// pack handler and maps through the map reader.
class TravelFixture : public ::testing::Test {
  protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
    static void resetAll();

    // Stores the tables (name, JSON text) as the main pack.
    static void loadTables(std::initializer_list<std::pair<std::string, std::string>> tables);

    // Reads a map whose grid is drawn row by row from the top (row 0): '#' a blocked cell, a
    // digit a walkable cell of that area. Its mesh is two triangles per square of `meshSize`
    // pixels at each (column, row) of `mesh`.
    static void loadMap(const std::vector<std::string>& grid, int cellPixels,
                        const std::vector<std::pair<int, int>>& mesh = {}, int meshSize = 100);

    // Registers the local hero.
    static RolePlayer& makeHero(std::int32_t scene, float px = 0, float py = 0);
};
