# Compiles C# sources with mcs into a library assembly beside its ".mdb" symbol file:
#   rpg_csharp_library(OUT.dll SOURCES a.cs b.cs [REFERENCES other.dll] COMMENT "text")
function(rpg_csharp_library dll)
    cmake_parse_arguments(CS "" "COMMENT" "SOURCES;REFERENCES" ${ARGN})
    find_program(RPG_MCS mcs REQUIRED)
    set(references "")
    foreach(reference IN LISTS CS_REFERENCES)
        list(APPEND references -r:${reference})
    endforeach()
    get_filename_component(folder ${dll} DIRECTORY)
    add_custom_command(
        OUTPUT ${dll} ${dll}.mdb
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${RPG_MCS} -nologo -warn:0 -target:library -debug ${references} -out:${dll}
            ${CS_SOURCES}
        DEPENDS ${CS_SOURCES} ${CS_REFERENCES}
        COMMENT "${CS_COMMENT}")
endfunction()
