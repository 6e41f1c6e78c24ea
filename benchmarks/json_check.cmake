# Runs cordic-benchmarks briefly with Google Benchmark's flags for JSON to the
# console and to a file, two repetitions and a filter, and checks what came
# out: both parse as JSON, they hold only the benchmark asked for, the file
# has both repetitions, the context carries the project's version, and the
# summary went to the error stream, not into the JSON; and that a full disk
# fails the run.
# Called by ctest as: cmake -DBENCHMARKS=... -DOUT=... -DVERSION=... -P json_check.cmake
set(name "one_call/loop_overhead")
file(REMOVE "${OUT}")
execute_process(
    COMMAND "${BENCHMARKS}" --benchmark_format=json "--benchmark_filter=^${name}$" --benchmark_repetitions=2
            --benchmark_min_time=0.01 "--benchmark_out=${OUT}" --benchmark_out_format=json
    OUTPUT_VARIABLE console
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cordic-benchmarks exited with ${status}:\n${errors}")
endif()

# string(JSON) stops with an error where its argument is not JSON.
function(check_version json where)
    string(JSON version GET "${json}" context cordic_version)
    if(NOT version STREQUAL VERSION)
        message(FATAL_ERROR "${where}: context.cordic_version is '${version}', the project's version is '${VERSION}'")
    endif()
endfunction()

check_version("${console}" "the console")
if(console MATCHES "cordic-benchmarks ${VERSION}:")
    message(FATAL_ERROR "the summary was written into the JSON output")
endif()
if(NOT errors MATCHES "cordic-benchmarks ${VERSION}:")
    message(FATAL_ERROR "no summary on the error stream:\n${errors}")
endif()

# A table that cannot be written is a failure, with its reason, whatever
# the figures.
execute_process(
    COMMAND "${BENCHMARKS}" --benchmark_format=json "--benchmark_filter=^${name}$" --benchmark_repetitions=1
            --benchmark_min_time=0.01
    OUTPUT_FILE /dev/full
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)
if(NOT status EQUAL 1 OR NOT errors MATCHES "cannot write standard output: No space left on device")
    message(FATAL_ERROR "cordic-benchmarks to /dev/full gave status ${status}:\n${errors}")
endif()

# Counts the entries of a benchmarks array, failing on any other benchmark.
function(count_runs json result_iterations result_aggregates)
    string(JSON entries LENGTH "${json}" benchmarks)
    set(iterations 0)
    set(aggregates 0)
    if(entries GREATER 0)
        math(EXPR last "${entries} - 1")
        foreach(i RANGE ${last})
            string(JSON run_name GET "${json}" benchmarks ${i} run_name)
            string(JSON run_type GET "${json}" benchmarks ${i} run_type)
            if(NOT run_name STREQUAL name)
                message(FATAL_ERROR "the filter let '${run_name}' through")
            endif()
            if(run_type STREQUAL "iteration")
                math(EXPR iterations "${iterations} + 1")
            else()
                math(EXPR aggregates "${aggregates} + 1")
            endif()
        endforeach()
    endif()
    set(${result_iterations} ${iterations} PARENT_SCOPE)
    set(${result_aggregates} ${aggregates} PARENT_SCOPE)
endfunction()

count_runs("${console}" console_iterations console_aggregates)
if(console_aggregates EQUAL 0)
    message(FATAL_ERROR "the console JSON has no aggregates of the two repetitions")
endif()

if(NOT EXISTS "${OUT}")
    message(FATAL_ERROR "--benchmark_out wrote no file")
endif()
file(READ "${OUT}" saved)
count_runs("${saved}" saved_iterations saved_aggregates)
if(NOT saved_iterations EQUAL 2)
    message(FATAL_ERROR "the file holds ${saved_iterations} repetitions, not 2")
endif()
check_version("${saved}" "the file")
