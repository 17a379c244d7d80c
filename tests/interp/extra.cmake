# C# fixtures compiled by mcs at build time: a compile-only stub of the client API and a
# hot-fix-style assembly built against it (and with the host tests' entry points), and an assembly of type shapes, each with its ".mdb"
# symbol file, and an assembly of methods run by the execution tests (also built optimised,
# as a shipped hot-fix is).
set(il_sources ${CMAKE_SOURCE_DIR}/tests/fixtures/il)
set(il_out ${CMAKE_BINARY_DIR}/fixtures/il)
rpg_csharp_library(${il_out}/ClientApi.dll SOURCES ${il_sources}/ClientApi.cs
    COMMENT "Compiling the client API stub assembly")
rpg_csharp_library(${il_out}/HotFix.dll SOURCES ${il_sources}/HotFix.cs ${il_sources}/Samples.cs
    REFERENCES ${il_out}/ClientApi.dll COMMENT "Compiling the hot-fix fixture assembly")
rpg_csharp_library(${il_out}/HotFixHost.dll SOURCES ${il_sources}/HotFix.cs ${il_sources}/HotFixCalls.cs
    REFERENCES ${il_out}/ClientApi.dll COMMENT "Compiling the hot-fix host fixture assembly")
rpg_csharp_library(${il_out}/Optimised/HotFixHost.dll SOURCES ${il_sources}/HotFix.cs
    ${il_sources}/HotFixCalls.cs REFERENCES ${il_out}/ClientApi.dll OPTIMIZE
    COMMENT "Compiling the hot-fix host fixture assembly as shipped (optimised)")
rpg_csharp_library(${il_out}/Kinds.dll SOURCES ${il_sources}/Kinds.cs
    COMMENT "Compiling the type-system fixture assembly")
rpg_csharp_library(${il_out}/Exec.dll SOURCES ${il_sources}/Exec.cs ${il_sources}/Faults.cs
    ${il_sources}/Loops.cs ${il_sources}/NumberCalls.cs
    COMMENT "Compiling the execution fixture assembly")
rpg_csharp_library(${il_out}/Optimised/Exec.dll SOURCES ${il_sources}/Exec.cs ${il_sources}/Faults.cs
    ${il_sources}/Loops.cs ${il_sources}/NumberCalls.cs
    OPTIMIZE
    COMMENT "Compiling the execution fixture assembly as shipped (optimised)")
# The class-library fixture, built as in development and as shipped (optimised), and the
# answers the same assembly gives on a general .NET runtime.
foreach(build IN ITEMS Debug Optimised)
    set(option "")
    if(build STREQUAL "Optimised")
        set(option OPTIMIZE)
    endif()
    rpg_csharp_library(${il_out}/${build}/Lib.dll SOURCES ${il_sources}/Lib.cs ${il_sources}/LibOrdinary.cs
        ${il_sources}/LibCycles.cs ${option}
        COMMENT "Compiling the class-library fixture assembly (${build})")
    rpg_csharp_run(${il_out}/${build}/Lib.expected PROGRAM ${il_out}/LibExpect.exe
        ARGS ${il_out}/${build}/Lib.dll ${il_out}/${build}/Lib.expected
        DEPENDS ${il_out}/${build}/Lib.dll
        COMMENT "Running the class-library fixture (${build}) under mono for its answers")
    list(APPEND build_fixtures ${il_out}/${build}/Lib.dll ${il_out}/${build}/Lib.expected)
endforeach()
rpg_csharp_library(${il_out}/LibExpect.exe SOURCES ${il_sources}/LibExpect.cs PROGRAM
    COMMENT "Compiling the class-library answer writer")
add_custom_target(il_fixtures DEPENDS ${build_fixtures} ${il_out}/HotFix.dll ${il_out}/ClientApi.dll
    ${il_out}/HotFixHost.dll
    ${il_out}/Kinds.dll ${il_out}/Exec.dll ${il_out}/Optimised/Exec.dll
    ${il_out}/Optimised/HotFixHost.dll)
if(TARGET test_interp)
    add_dependencies(test_interp il_fixtures)
    target_compile_definitions(test_interp PRIVATE
        RPG_IL_HOTFIX="${il_out}/HotFix.dll"
        RPG_IL_HOTFIX_SYMBOLS="${il_out}/HotFix.dll.mdb"
        RPG_IL_HOST="${il_out}/HotFixHost.dll"
        RPG_IL_HOST_SYMBOLS="${il_out}/HotFixHost.dll.mdb"
        RPG_IL_HOST_OPTIMISED="${il_out}/Optimised/HotFixHost.dll"
        RPG_IL_CLIENT_API="${il_out}/ClientApi.dll"
        RPG_IL_KINDS="${il_out}/Kinds.dll"
        RPG_IL_KINDS_SYMBOLS="${il_out}/Kinds.dll.mdb"
        RPG_IL_EXEC="${il_out}/Exec.dll"
        RPG_IL_EXEC_SYMBOLS="${il_out}/Exec.dll.mdb"
        RPG_IL_FIXTURES="${il_out}"
        RPG_IL_EXEC_SOURCE="${il_sources}/Exec.cs"
        RPG_IL_SAMPLES_SOURCE="${il_sources}/Samples.cs")
endif()
