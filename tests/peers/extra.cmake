# The whole road's peers as a program: the README's road command runs the client against it.
if(TARGET roadpeers)
    add_executable(peers ${CMAKE_SOURCE_DIR}/tests/peers/programs/Peers.cpp)
    target_link_libraries(peers PRIVATE roadpeers)
    target_compile_definitions(peers PRIVATE RPG_SAMPLE_PACKAGE="${CMAKE_BINARY_DIR}/package")
endif()
