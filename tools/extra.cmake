# The development package beside the sample package: the same game whose start scene is the
# development scene, with the map of the driver's scene and the editor's tables (numeric model
# ids, named scenes). The tools write their files into it.
if(NOT TARGET package)
    return()
endif()
set(RPG_DEV_PACKAGE ${CMAKE_BINARY_DIR}/devpackage)
set(RPG_DEV_CONFIGS ${CMAKE_BINARY_DIR}/devpackage-configs)
set(RPG_DEV_RESOURCES ${RPG_DEV_PACKAGE}/MMOResources/Android)
add_custom_target(devpackage ALL
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${RPG_DEV_PACKAGE} ${RPG_DEV_CONFIGS}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_BINARY_DIR}/package ${RPG_DEV_PACKAGE}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/samples/dev/scenes/Start.json
            ${RPG_DEV_PACKAGE}/scenes/Start.json
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/samples/configs
            ${RPG_DEV_CONFIGS}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/samples/dev/configs
            ${RPG_DEV_CONFIGS}
    COMMAND $<TARGET_FILE:samplepack> ${RPG_DEV_RESOURCES}/configs/config.bin ${RPG_DEV_CONFIGS}
            .json strip
    COMMAND $<TARGET_FILE:samplemap> ${RPG_DEV_RESOURCES} 10101 4000 3200
    COMMAND $<TARGET_FILE:packagelist> ${RPG_DEV_RESOURCES}
    COMMENT "Building the development package")
add_dependencies(devpackage package samplepack samplemap packagelist)
# The whole-road test of the tools plays them on this package.
if(TARGET test_app)
    add_dependencies(test_app devpackage)
endif()
# As the README opens it: headless until the map editor shows the driver's map.
add_test(NAME client_opens_development_package
    COMMAND client --package ${RPG_DEV_PACKAGE})
set_tests_properties(client_opens_development_package PROPERTIES
    PASS_REGULAR_EXPRESSION "the map editor shows scene 10101"
    FAIL_REGULAR_EXPRESSION "加载失败|load error|load out time|did not get its map")
if(SANITIZE STREQUAL "thread")
    set_tests_properties(client_opens_development_package
        PROPERTIES ENVIRONMENT "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp")
endif()
