# The client starts its first scene from the sample package and exits cleanly.
if(TARGET client)
    add_test(NAME client_runs_sample_package
        COMMAND client --package ${CMAKE_BINARY_DIR}/package --frames 3)
endif()
