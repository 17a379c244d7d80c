# The start-up benchmark runs the built client against the game's peers.
if(TARGET bench_app AND TARGET roadpeers AND TARGET client)
    target_link_libraries(bench_app PRIVATE roadpeers)
    target_compile_definitions(bench_app PRIVATE RPG_CLIENT="$<TARGET_FILE:client>"
        RPG_SAMPLE_PACKAGE="${CMAKE_BINARY_DIR}/package")
    add_dependencies(bench_app client package)
endif()
