# Generated assemblies of 3, 30 and 300 classes (about 20 KB, 0.2 MB and 1.7 MB) for the reader
# benchmark, each with its symbol file.
set(bench_il ${CMAKE_BINARY_DIR}/fixtures/il-bench)
set(bench_il_outputs)
foreach(classes 3 30 300)
    set(name Bench${classes})
    add_custom_command(
        OUTPUT ${bench_il}/${name}.cs
        COMMAND ${CMAKE_COMMAND} -E make_directory ${bench_il}
        COMMAND ${CMAKE_COMMAND} -DOUT=${bench_il}/${name}.cs -DCLASSES=${classes}
            -P ${CMAKE_SOURCE_DIR}/bench/interp/GenerateAssemblySource.cmake
        DEPENDS ${CMAKE_SOURCE_DIR}/bench/interp/GenerateAssemblySource.cmake
        COMMENT "Generating the benchmark assembly source of ${classes} classes")
    rpg_csharp_library(${bench_il}/${name}.dll SOURCES ${bench_il}/${name}.cs
        COMMENT "Compiling the benchmark assembly of ${classes} classes")
    list(APPEND bench_il_outputs ${bench_il}/${name}.dll)
endforeach()
add_custom_target(il_bench_fixture DEPENDS ${bench_il_outputs})
if(TARGET bench_interp)
    add_dependencies(bench_interp il_bench_fixture)
    target_compile_definitions(bench_interp PRIVATE RPG_IL_BENCH_DIR="${bench_il}")
endif()

# The workloads of the execution benchmark, built against the client API stub, which lies
# beside them for mono to load.
rpg_csharp_library(${bench_il}/ClientApi.dll
    SOURCES ${CMAKE_SOURCE_DIR}/tests/fixtures/il/ClientApi.cs
    COMMENT "Compiling the client API stub for the execution benchmark")
rpg_csharp_library(${bench_il}/Workloads.dll SOURCES ${CMAKE_SOURCE_DIR}/bench/interp/Workloads.cs
    REFERENCES ${bench_il}/ClientApi.dll COMMENT "Compiling the execution benchmark workloads")
add_custom_target(il_bench_workloads DEPENDS ${bench_il}/Workloads.dll)

# The type-shape, execution and hot-fix host assemblies of the interpreter's tests, for the
# environment, execution and hot-fix benchmarks.
if(TARGET bench_interp)
    add_dependencies(bench_interp il_fixtures il_bench_workloads)
    target_compile_definitions(bench_interp PRIVATE
        RPG_IL_KINDS="${CMAKE_BINARY_DIR}/fixtures/il/Kinds.dll"
        RPG_IL_EXEC="${CMAKE_BINARY_DIR}/fixtures/il/Exec.dll"
        RPG_IL_HOST="${CMAKE_BINARY_DIR}/fixtures/il/HotFixHost.dll"
        RPG_IL_HOST_SYMBOLS="${CMAKE_BINARY_DIR}/fixtures/il/HotFixHost.dll.mdb"
        RPG_IL_WORKLOADS="${bench_il}/Workloads.dll")
endif()

# The class-library workloads, built optimised as a shipped hot-fix is.
rpg_csharp_library(${bench_il}/LibraryWorkloads.dll
    SOURCES ${CMAKE_SOURCE_DIR}/bench/interp/LibraryWorkloads.cs OPTIMIZE
    COMMENT "Compiling the class-library benchmark workloads")
add_custom_target(il_bench_library DEPENDS ${bench_il}/LibraryWorkloads.dll)
if(TARGET bench_interp)
    add_dependencies(bench_interp il_bench_library)
    target_compile_definitions(bench_interp PRIVATE
        RPG_IL_LIBRARY_WORKLOADS="${bench_il}/LibraryWorkloads.dll")
endif()

# The same workloads under mono, as the yardstick of the interpreter's speed.
rpg_csharp_library(${bench_il}/WorkloadRunner.exe
    SOURCES ${CMAKE_SOURCE_DIR}/bench/interp/WorkloadRunner.cs
    REFERENCES ${bench_il}/Workloads.dll PROGRAM
    COMMENT "Compiling the workload runner for mono")
# Loading the 300-class benchmark assembly through mono's reflection, the yardstick of our load.
rpg_csharp_library(${bench_il}/LoadRunner.exe SOURCES ${CMAKE_SOURCE_DIR}/bench/interp/LoadRunner.cs
    PROGRAM COMMENT "Compiling the assembly load runner for mono")
add_custom_target(il_bench_runner DEPENDS ${bench_il}/WorkloadRunner.exe ${bench_il}/LoadRunner.exe)
if(TARGET bench_interp)
    add_dependencies(bench_interp il_bench_runner)
    target_compile_definitions(bench_interp PRIVATE
        RPG_IL_WORKLOAD_RUNNER="${bench_il}/WorkloadRunner.exe"
        RPG_IL_LOAD_RUNNER="${bench_il}/LoadRunner.exe")
endif()
