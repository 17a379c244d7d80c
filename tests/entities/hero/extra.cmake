# The hero's tests walk on the travel fixture's maps and talk to the loopback gateway peer.
if(TARGET test_entities_hero)
    target_sources(test_entities_hero PRIVATE
        ${CMAKE_SOURCE_DIR}/tests/world/TravelFixture.cpp
        ${CMAKE_SOURCE_DIR}/tests/world/MptWriter.cpp
        ${CMAKE_SOURCE_DIR}/tests/world/NavMeshFixtures.cpp
        ${CMAKE_SOURCE_DIR}/tests/net/TestGateway.cpp)
endif()
