# The option tests run the client program itself on the sample package.
if(TARGET test_app)
    add_dependencies(test_app client package)
endif()
