# The battle control's tests walk the hero on the travel fixture's maps and read its commands
# at the loopback gateway peer.
if(TARGET test_combat_fight)
    target_sources(test_combat_fight PRIVATE
        ${CMAKE_SOURCE_DIR}/tests/world/TravelFixture.cpp
        ${CMAKE_SOURCE_DIR}/tests/world/MptWriter.cpp
        ${CMAKE_SOURCE_DIR}/tests/world/NavMeshFixtures.cpp
        ${CMAKE_SOURCE_DIR}/tests/net/TestGateway.cpp)
endif()
