# Nothing of the client in the fuzz build.
if(NOT TARGET client)
    return()
endif()

# The boot program: the start-up chain of the first scene, the scene stubs and the class lookup
# by name, in a library of its own so that tests/app links it; main.cpp alone is the client's.
file(GLOB BOOT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/*.cpp)
list(REMOVE_ITEM BOOT_SOURCES ${CMAKE_SOURCE_DIR}/app/main.cpp)
add_library(boot STATIC ${BOOT_SOURCES})
target_link_libraries(boot PUBLIC game ${CMAKE_DL_LIBS})
set_property(TARGET client PROPERTY SOURCES ${CMAKE_SOURCE_DIR}/app/main.cpp)
target_link_libraries(client PRIVATE -Wl,--whole-archive boot -Wl,--no-whole-archive)
# The game module loaded at run time finds the engine and the game in the program.
set_target_properties(client PROPERTIES ENABLE_EXPORTS ON)

# The main game module: its entry answers the game's component classes by name.
add_library(gamecode MODULE ${CMAKE_SOURCE_DIR}/app/gamecode/GameCodeModule.cpp)
target_include_directories(gamecode PRIVATE ${CMAKE_SOURCE_DIR})
target_include_directories(gamecode PRIVATE $<TARGET_PROPERTY:rpg_deps,INTERFACE_INCLUDE_DIRECTORIES>)
set_target_properties(gamecode PROPERTIES PREFIX "" OUTPUT_NAME gamecode
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/modules)

# The package holds the module compressed, and names its MD5 and version in "version".
add_executable(gamecodepack ${CMAKE_SOURCE_DIR}/app/programs/GameCodePack.cpp)
target_link_libraries(gamecodepack PRIVATE engine)
add_dependencies(package gamecodepack gamecode)
add_custom_command(TARGET package POST_BUILD
    COMMAND $<TARGET_FILE:gamecodepack> $<TARGET_FILE:gamecode> ${CMAKE_SOURCE_DIR}/samples/version
            ${CMAKE_BINARY_DIR}/package 1
    COMMENT "Packing the main game module")

# The script pack from the sample's scripts and the configuration pack from its tables.
add_executable(samplepack ${CMAKE_SOURCE_DIR}/app/programs/SamplePack.cpp)
target_link_libraries(samplepack PRIVATE game)
add_dependencies(package samplepack)
set(RPG_SAMPLE_RESOURCES ${CMAKE_BINARY_DIR}/package/MMOResources/Android)
add_custom_command(TARGET package POST_BUILD
    COMMAND $<TARGET_FILE:samplepack> ${RPG_SAMPLE_RESOURCES}/plugin
            ${CMAKE_SOURCE_DIR}/samples/lua .lua keep
    COMMAND $<TARGET_FILE:samplepack> ${RPG_SAMPLE_RESOURCES}/configs/config.bin
            ${CMAKE_SOURCE_DIR}/samples/configs .json strip
    COMMENT "Packing the sample scripts and tables")

# A walkable sample map for the sample's first scene.
add_executable(samplemap ${CMAKE_SOURCE_DIR}/app/programs/SampleMap.cpp)
target_link_libraries(samplemap PRIVATE game)
add_dependencies(package samplemap)
add_custom_command(TARGET package POST_BUILD
    COMMAND $<TARGET_FILE:samplemap> ${RPG_SAMPLE_RESOURCES} 1001 3000 2400
    COMMENT "Writing the sample map")

# The UI bundles of the preload step, with a font of the build machine.
find_file(RPG_SAMPLE_FONT DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH)
if(RPG_SAMPLE_FONT)
    add_executable(sampleuipack ${CMAKE_SOURCE_DIR}/app/programs/SampleUiPack.cpp)
    target_link_libraries(sampleuipack PRIVATE engine)
    add_dependencies(package sampleuipack)
    add_custom_command(TARGET package POST_BUILD
        COMMAND $<TARGET_FILE:sampleuipack> ${CMAKE_BINARY_DIR}/package ${RPG_SAMPLE_FONT}
                ${CMAKE_SOURCE_DIR}/samples/ui/lang_en.txt
        COMMENT "Packing the sample UI bundles")
endif()

# The sample's models and its HUD, named in the manifest beside the UI bundles.
add_executable(samplelook ${CMAKE_SOURCE_DIR}/app/programs/SampleLook.cpp)
target_link_libraries(samplelook PRIVATE engine)
add_dependencies(package samplelook)
add_custom_command(TARGET package POST_BUILD
    COMMAND $<TARGET_FILE:samplelook> ${CMAKE_BINARY_DIR}/package
            ${CMAKE_SOURCE_DIR}/samples/ui/mainview.json
    COMMENT "Packing the sample models and HUD")

# Last of the package's writers: the package's file list, which the update road reads.
add_executable(packagelist ${CMAKE_SOURCE_DIR}/app/programs/PackageList.cpp)
target_link_libraries(packagelist PRIVATE engine)
add_dependencies(package packagelist)
add_custom_command(TARGET package POST_BUILD
    COMMAND $<TARGET_FILE:packagelist> ${RPG_SAMPLE_RESOURCES}
    COMMENT "Listing the package's files")

# The client starts its first scene from the sample package and exits cleanly.
add_test(NAME client_runs_sample_package
    COMMAND client --package ${CMAKE_BINARY_DIR}/package --frames 3)
# As the README's client command runs it: up to the login scene, with every bundle that the
# start-up asks for found in the package.
add_test(NAME client_reaches_login_on_sample_package
    COMMAND client --package ${CMAKE_BINARY_DIR}/package
            --screenshot ${CMAKE_BINARY_DIR}/client_reaches_login.png)
set_tests_properties(client_reaches_login_on_sample_package PROPERTIES
    FAIL_REGULAR_EXPRESSION "加载失败|load error|load out time")
# Each run keeps its storage, and what it writes there, in a temporary folder of its own.
foreach(run client_runs_sample_package client_reaches_login_on_sample_package)
    set(run_environment "TMPDIR=${CMAKE_BINARY_DIR}/${run}-tmp")
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/${run}-tmp)
    if(SANITIZE STREQUAL "thread")
        list(APPEND run_environment
            "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp")
    endif()
    set_tests_properties(${run} PROPERTIES ENVIRONMENT "${run_environment}")
endforeach()
