# The running scene is reached on the whole road: the boot program, the game module it loads and
# the game's loopback peers, linked as the client and its road test link them. The start-up
# benchmark runs the built client against the same peers.
if(TARGET bench_app)
    add_dependencies(bench_app package client)
    target_link_options(bench_app PRIVATE
        "LINKER:--whole-archive,$<TARGET_FILE:boot>,$<TARGET_FILE:game>,--no-whole-archive")
    target_link_libraries(bench_app PRIVATE boot roadpeers)
    target_compile_definitions(bench_app PRIVATE RPG_CLIENT="$<TARGET_FILE:client>"
        RPG_SAMPLE_PACKAGE="${CMAKE_BINARY_DIR}/package")
    set_target_properties(bench_app PROPERTIES ENABLE_EXPORTS ON)
endif()
