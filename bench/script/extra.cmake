# The route benchmark lays its navigation mesh with the world tests' mesh builder.
if(TARGET bench_script)
    target_sources(bench_script PRIVATE ${CMAKE_SOURCE_DIR}/tests/world/NavMeshFixtures.cpp)
    target_include_directories(bench_script PRIVATE ${CMAKE_SOURCE_DIR}/tests)
endif()
