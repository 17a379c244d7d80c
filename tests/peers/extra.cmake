# The whole road's peers as a program: the README's road command runs the client against it.
if(TARGET roadpeers)
    add_executable(peers ${CMAKE_SOURCE_DIR}/tests/peers/programs/Peers.cpp)
    target_link_libraries(peers PRIVATE roadpeers)
    target_compile_definitions(peers PRIVATE RPG_SAMPLE_PACKAGE="${CMAKE_BINARY_DIR}/package")
    # The option tests run it too.
    if(TARGET test_app)
        add_dependencies(test_app peers)
    endif()
endif()

# The README's client command: the whole road against the peers, on for 20 s with the fight.
# Its own temporary folder keeps the client's storage, and the launch configuration written
# there, apart from the other runs of the client. Any warning or error that
# road-expected-lines.txt does not name fails it.
if(TARGET peers AND TARGET client)
    set(RPG_ROAD_TMP ${CMAKE_BINARY_DIR}/road-tmp)
    file(MAKE_DIRECTORY ${RPG_ROAD_TMP})
    add_test(NAME client_runs_whole_road_on_peers
        COMMAND ${CMAKE_COMMAND} -DEXPECTED=${CMAKE_CURRENT_LIST_DIR}/road-expected-lines.txt
                -P ${CMAKE_CURRENT_LIST_DIR}/QuietRoad.cmake
                $<TARGET_FILE:peers> --package ${CMAKE_BINARY_DIR}/package --
                $<TARGET_FILE:client> --package ${CMAKE_BINARY_DIR}/package --login p03
                --seconds 20)
    set(road_environment "TMPDIR=${RPG_ROAD_TMP}")
    if(SANITIZE STREQUAL "thread")
        list(APPEND road_environment
            "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp")
    endif()
    # Every asset the road asks for is in the sample package, whatever level its failure logs at.
    set_tests_properties(client_runs_whole_road_on_peers PROPERTIES
        ENVIRONMENT "${road_environment}" TIMEOUT 300
        FAIL_REGULAR_EXPRESSION "加载失败|load error|no built-in template|bundle refused|cannot open for reading")
endif()
