# The option tests run the client program itself on the sample package.
if(TARGET test_app)
    add_dependencies(test_app client package gamecode)
    # The boot program's classes and every game class register by name, as in the client; the
    # game module loaded at run time finds them in the test program.
    target_link_options(test_app PRIVATE
        "LINKER:--whole-archive,$<TARGET_FILE:boot>,$<TARGET_FILE:game>,--no-whole-archive")
    target_link_libraries(test_app PRIVATE boot)
    set_target_properties(test_app PROPERTIES ENABLE_EXPORTS ON)
    target_compile_definitions(test_app PRIVATE
        RPG_GAMECODE_MODULE="$<TARGET_FILE:gamecode>")
endif()
# The whole road runs against the game's loopback peers.
if(TARGET test_app)
    target_link_libraries(test_app PRIVATE roadpeers)
endif()
