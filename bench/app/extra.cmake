# The running scene is reached on the whole road: the boot program, the game module it loads and
# the game's loopback peers, linked as the client and its road test link them.
if(TARGET bench_app)
    add_dependencies(bench_app package)
    target_link_options(bench_app PRIVATE
        "LINKER:--whole-archive,$<TARGET_FILE:boot>,$<TARGET_FILE:game>,--no-whole-archive")
    target_link_libraries(bench_app PRIVATE boot roadpeers)
    set_target_properties(bench_app PROPERTIES ENABLE_EXPORTS ON)
endif()
