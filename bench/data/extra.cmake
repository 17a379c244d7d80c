# The benchmarks build their packs with the tests' pack writer.
if(TARGET bench_data)
    target_sources(bench_data PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/TestPackWriter.cpp)
    target_include_directories(bench_data PRIVATE ${CMAKE_SOURCE_DIR}/tests)
endif()
