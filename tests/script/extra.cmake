# The facade's route tests read maps written by the world tests' map writer; its battle
# tests read what the client sends through the network tests' loopback gateway.
if(TARGET test_script)
    target_sources(test_script PRIVATE ${CMAKE_SOURCE_DIR}/tests/world/MptWriter.cpp
        ${CMAKE_SOURCE_DIR}/tests/world/NavMeshFixtures.cpp
        ${CMAKE_SOURCE_DIR}/tests/world/TravelFixture.cpp
        ${CMAKE_SOURCE_DIR}/tests/net/TestGateway.cpp)
endif()
