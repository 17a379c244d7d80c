# The sender tests talk to the loopback gateway peer of the network tests.
if(TARGET test_combat)
    target_sources(test_combat PRIVATE ${CMAKE_SOURCE_DIR}/tests/net/TestGateway.cpp)
endif()
