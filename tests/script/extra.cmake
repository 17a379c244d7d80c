# The facade's route tests read maps written by the world tests' map writer.
if(TARGET test_script)
    target_sources(test_script PRIVATE ${CMAKE_SOURCE_DIR}/tests/world/MptWriter.cpp
        ${CMAKE_SOURCE_DIR}/tests/world/NavMeshFixtures.cpp
        ${CMAKE_SOURCE_DIR}/tests/world/TravelFixture.cpp)
endif()
