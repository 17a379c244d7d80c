# C# fixtures compiled by mcs at build time: a compile-only stub of the client API and a
# hot-fix-style assembly built against it (and with the host tests' entry points), and an assembly of type shapes, each with its ".mdb"
# symbol file, and an assembly of methods run by the execution tests.
set(il_sources ${CMAKE_SOURCE_DIR}/tests/fixtures/il)
set(il_out ${CMAKE_BINARY_DIR}/fixtures/il)
rpg_csharp_library(${il_out}/ClientApi.dll SOURCES ${il_sources}/ClientApi.cs
    COMMENT "Compiling the client API stub assembly")
rpg_csharp_library(${il_out}/HotFix.dll SOURCES ${il_sources}/HotFix.cs ${il_sources}/Samples.cs
    REFERENCES ${il_out}/ClientApi.dll COMMENT "Compiling the hot-fix fixture assembly")
rpg_csharp_library(${il_out}/HotFixHost.dll SOURCES ${il_sources}/HotFix.cs ${il_sources}/HotFixCalls.cs
    REFERENCES ${il_out}/ClientApi.dll COMMENT "Compiling the hot-fix host fixture assembly")
rpg_csharp_library(${il_out}/Kinds.dll SOURCES ${il_sources}/Kinds.cs
    COMMENT "Compiling the type-system fixture assembly")
rpg_csharp_library(${il_out}/Exec.dll SOURCES ${il_sources}/Exec.cs ${il_sources}/Faults.cs
    COMMENT "Compiling the execution fixture assembly")
add_custom_target(il_fixtures DEPENDS ${il_out}/HotFix.dll ${il_out}/ClientApi.dll
    ${il_out}/HotFixHost.dll
    ${il_out}/Kinds.dll ${il_out}/Exec.dll)
if(TARGET test_interp)
    add_dependencies(test_interp il_fixtures)
    target_compile_definitions(test_interp PRIVATE
        RPG_IL_HOTFIX="${il_out}/HotFix.dll"
        RPG_IL_HOTFIX_SYMBOLS="${il_out}/HotFix.dll.mdb"
        RPG_IL_HOST="${il_out}/HotFixHost.dll"
        RPG_IL_HOST_SYMBOLS="${il_out}/HotFixHost.dll.mdb"
        RPG_IL_CLIENT_API="${il_out}/ClientApi.dll"
        RPG_IL_KINDS="${il_out}/Kinds.dll"
        RPG_IL_KINDS_SYMBOLS="${il_out}/Kinds.dll.mdb"
        RPG_IL_EXEC="${il_out}/Exec.dll"
        RPG_IL_EXEC_SYMBOLS="${il_out}/Exec.dll.mdb"
        RPG_IL_EXEC_SOURCE="${il_sources}/Exec.cs"
        RPG_IL_SAMPLES_SOURCE="${il_sources}/Samples.cs")
endif()
