# Sources are found by folder so that new classes need no build edits.
function(rpg_sources out folder)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c)
    list(FILTER found EXCLUDE REGEX "/programs/")
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# A folder may add its own rules (extra programs, generated fixtures) in an extra.cmake file;
# they are read last, so every library, test and benchmark target exists by then.
macro(rpg_include_extras)
    file(GLOB extras CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/*/extra.cmake
        ${CMAKE_SOURCE_DIR}/tests/*/extra.cmake ${CMAKE_SOURCE_DIR}/tests/*/*/extra.cmake
        ${CMAKE_SOURCE_DIR}/bench/*/extra.cmake)
    foreach(extra IN LISTS extras)
        include(${extra})
    endforeach()
endmacro()

# The folders below `root` (relative to it) that directly hold .cpp files: one test or benchmark
# binary each.
function(rpg_source_folders out root)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE ${root} ${root}/*.cpp)
    set(folders "")
    foreach(source IN LISTS sources)
        get_filename_component(folder ${source} DIRECTORY)
        if(folder)
            list(APPEND folders ${folder})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES folders)
    set(${out} ${folders} PARENT_SCOPE)
endfunction()

# The fixture of tests that walk the hero: the travel maps with their map writer and navigation
# meshes, and the network tests' loopback gateway that reads what the client sends.
function(rpg_add_walk_fixture target)
    if(TARGET ${target})
        target_sources(${target} PRIVATE
            ${CMAKE_SOURCE_DIR}/tests/world/TravelFixture.cpp
            ${CMAKE_SOURCE_DIR}/tests/world/MptWriter.cpp
            ${CMAKE_SOURCE_DIR}/tests/world/NavMeshFixtures.cpp
            ${CMAKE_SOURCE_DIR}/tests/net/TestGateway.cpp)
    endif()
endfunction()
