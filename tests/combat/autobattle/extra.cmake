# The spawner's tests place robots on the hero's travel maps.
if(TARGET test_combat_autobattle)
    target_sources(test_combat_autobattle PRIVATE
        ${CMAKE_SOURCE_DIR}/tests/world/TravelFixture.cpp
        ${CMAKE_SOURCE_DIR}/tests/world/MptWriter.cpp
        ${CMAKE_SOURCE_DIR}/tests/world/NavMeshFixtures.cpp
        ${CMAKE_SOURCE_DIR}/tests/net/TestGateway.cpp)
endif()
