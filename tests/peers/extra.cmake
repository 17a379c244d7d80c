# The whole road's peers as a program: the README's road command runs the client against it.
if(TARGET roadpeers)
    add_executable(peers ${CMAKE_SOURCE_DIR}/tests/peers/programs/Peers.cpp)
    target_link_libraries(peers PRIVATE roadpeers)
    target_compile_definitions(peers PRIVATE RPG_SAMPLE_PACKAGE="${CMAKE_BINARY_DIR}/package")
endif()

# The README's client command: the whole road against the peers, until the main scene runs. Its
# own temporary folder keeps the client's storage, and the launch configuration written there,
# apart from the other runs of the client.
if(TARGET peers AND TARGET client)
    set(RPG_ROAD_TMP ${CMAKE_BINARY_DIR}/road-tmp)
    file(MAKE_DIRECTORY ${RPG_ROAD_TMP})
    add_test(NAME client_runs_whole_road_on_peers
        COMMAND peers --package ${CMAKE_BINARY_DIR}/package --
                $<TARGET_FILE:client> --package ${CMAKE_BINARY_DIR}/package --login p03)
    set(road_environment "TMPDIR=${RPG_ROAD_TMP}")
    if(SANITIZE STREQUAL "thread")
        list(APPEND road_environment
            "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp")
    endif()
    # Every asset the road asks for is in the sample package.
    set_tests_properties(client_runs_whole_road_on_peers PROPERTIES
        ENVIRONMENT "${road_environment}"
        FAIL_REGULAR_EXPRESSION "加载失败|load error|no built-in template|bundle refused|cannot open for reading")
endif()
