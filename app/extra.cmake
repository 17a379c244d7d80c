# The client starts its first scene from the sample package and exits cleanly.
add_test(NAME client_runs_sample_package
    COMMAND client --package ${CMAKE_BINARY_DIR}/package --frames 3)
