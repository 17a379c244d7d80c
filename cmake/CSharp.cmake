# Compiles C# sources with mcs into a library assembly beside its ".mdb" symbol file:
#   rpg_csharp_library(OUT.dll SOURCES a.cs b.cs [REFERENCES other.dll] [OPTIMIZE] COMMENT "text")
# OPTIMIZE builds it as a shipped assembly is built (-optimize+); otherwise -optimize-.
function(rpg_csharp_library dll)
    cmake_parse_arguments(CS "OPTIMIZE;PROGRAM" "COMMENT" "SOURCES;REFERENCES" ${ARGN})
    find_program(RPG_MCS mcs REQUIRED)
    set(references "")
    foreach(reference IN LISTS CS_REFERENCES)
        list(APPEND references -r:${reference})
    endforeach()
    set(optimize -optimize-)
    if(CS_OPTIMIZE)
        set(optimize -optimize+)
    endif()
    set(target -target:library)
    if(CS_PROGRAM)
        set(target -target:exe)
    endif()
    get_filename_component(folder ${dll} DIRECTORY)
    add_custom_command(
        OUTPUT ${dll} ${dll}.mdb
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${RPG_MCS} -nologo -warn:0 ${target} -debug ${optimize} ${references} -out:${dll}
            ${CS_SOURCES}
        DEPENDS ${CS_SOURCES} ${CS_REFERENCES}
        COMMENT "${CS_COMMENT}")
endfunction()

# Runs a C# program built by rpg_csharp_library(... PROGRAM) under mono with arguments, for the
# file it writes: rpg_csharp_run(OUT PROGRAM prog.exe ARGS a b DEPENDS x.dll COMMENT "text")
function(rpg_csharp_run out)
    cmake_parse_arguments(RUN "" "PROGRAM;COMMENT" "ARGS;DEPENDS" ${ARGN})
    find_program(RPG_MONO mono REQUIRED)
    add_custom_command(
        OUTPUT ${out}
        COMMAND ${RPG_MONO} ${RUN_PROGRAM} ${RUN_ARGS}
        DEPENDS ${RUN_PROGRAM} ${RUN_DEPENDS}
        COMMENT "${RUN_COMMENT}")
endfunction()
