# A generated assembly of roughly half a megabyte for the reader benchmark.
find_program(RPG_MCS mcs REQUIRED)
set(bench_il ${CMAKE_BINARY_DIR}/fixtures/il-bench)
add_custom_command(
    OUTPUT ${bench_il}/Bench.cs
    COMMAND ${CMAKE_COMMAND} -E make_directory ${bench_il}
    COMMAND ${CMAKE_COMMAND} -DOUT=${bench_il}/Bench.cs -DCLASSES=90
        -P ${CMAKE_SOURCE_DIR}/bench/interp/GenerateAssemblySource.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/bench/interp/GenerateAssemblySource.cmake
    COMMENT "Generating the benchmark assembly source")
add_custom_command(
    OUTPUT ${bench_il}/Bench.dll ${bench_il}/Bench.dll.mdb
    COMMAND ${RPG_MCS} -nologo -warn:0 -target:library -debug -out:${bench_il}/Bench.dll
        ${bench_il}/Bench.cs
    DEPENDS ${bench_il}/Bench.cs
    COMMENT "Compiling the benchmark assembly")
add_custom_target(il_bench_fixture DEPENDS ${bench_il}/Bench.dll)
if(TARGET bench_interp)
    add_dependencies(bench_interp il_bench_fixture)
    target_compile_definitions(bench_interp PRIVATE
        RPG_IL_BENCH="${bench_il}/Bench.dll" RPG_IL_BENCH_SYMBOLS="${bench_il}/Bench.dll.mdb")
endif()
