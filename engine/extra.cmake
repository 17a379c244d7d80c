# The bundle packer: builds bundles and the manifest from a folder of sources.
add_executable(packer ${CMAKE_SOURCE_DIR}/engine/programs/packer/main.cpp)
target_link_libraries(packer PRIVATE engine)
if(TARGET package)
    add_dependencies(package packer)
endif()
