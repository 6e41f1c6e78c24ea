# Runs cordic-benchmarks briefly with Google Benchmark's flags for JSON to the
# console and to a file, two repetitions and a filter, and checks what came
# out: both parse as JSON, they hold only the benchmark asked for, the file
# has both repetitions, the context carries the project's version, and the
# summary went to the error stream, not into the JSON; then the flags and
# outputs that must fail, and --version.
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

# What cannot be honoured fails with status 1 and a reason on the error
# stream, whatever the figures: a table, a help or a version that cannot be
# written, a file of --benchmark_out that cannot be written or that is also
# standard output or standard error, a summary that cannot be written to a
# full error stream, and the flags the library would take badly.  Each case:
# why, where standard output goes, whether the reason is all of the error
# stream (a refusal before any run) or its last line, the reason, then the
# arguments.
# A run that does not end within a minute (the short runs take well under a
# second) fails too.
function(expect_failure why output alone reason)
    execute_process(
        COMMAND "${BENCHMARKS}" ${ARGN}
        OUTPUT_FILE "${output}"
        ERROR_VARIABLE errors
        RESULT_VARIABLE status
        TIMEOUT 60)
    set(line "cordic-benchmarks: ${reason}\n")
    if(alone)
        set(pattern "^${line}$")
    else()
        set(pattern "\n${line}$")
    endif()
    if(NOT status EQUAL 1 OR NOT errors MATCHES "${pattern}")
        message(FATAL_ERROR "${why}: status ${status}, error stream:\n${errors}")
    endif()
endfunction()

set(short "--benchmark_filter=^${name}$" --benchmark_repetitions=1 --benchmark_min_time=0.01)
expect_failure("a table to a full disk" /dev/full FALSE "cannot write standard output: No space left on device"
               --benchmark_format=json ${short})
expect_failure("a file to a full disk" /dev/null FALSE "cannot write /dev/full: No space left on device"
               ${short} --benchmark_out=/dev/full)
expect_failure("a file in a missing folder" /dev/null TRUE
               "cannot write ${OUT}.missing/run.json: No such file or directory" ${short}
               --benchmark_out=${OUT}.missing/run.json)
expect_failure("the help to a full disk" /dev/full TRUE "cannot write standard output: No space left on device" --help)
expect_failure("the version to a full disk" /dev/full TRUE "cannot write standard output: No space left on device"
               --version)
expect_failure("no repetitions" /dev/null TRUE
               "--benchmark_repetitions=0: the number of repetitions must be at least 1" ${short}
               --benchmark_repetitions=0)
expect_failure("a negative count of repetitions" /dev/null TRUE
               "--benchmark_repetitions=-1: the number of repetitions must be at least 1" --benchmark_repetitions=-1)
expect_failure("a filter that is no regular expression" /dev/null TRUE
               "--benchmark_filter=\\[: not a regular expression: [^\n]+" "--benchmark_filter=[")
expect_failure("a filter that matches nothing" /dev/null TRUE "--benchmark_filter=none: no benchmark matches"
               --benchmark_filter=none)
expect_failure("an unknown format" /dev/null TRUE "--benchmark_format=xml: the format is console, json or csv"
               --benchmark_format=xml)
expect_failure("an unknown format of the file" /dev/null TRUE
               "--benchmark_out_format=xml: the format is console, json or csv" --benchmark_out_format=xml)
expect_failure("a minimum time of nan" /dev/null TRUE
               "--benchmark_min_time=nan: the time is a finite number of seconds, 0 or more" ${short}
               --benchmark_min_time=nan)
expect_failure("a minimum time of inf" /dev/null TRUE
               "--benchmark_min_time=inf: the time is a finite number of seconds, 0 or more" ${short}
               --benchmark_min_time=inf)
expect_failure("an unknown time unit" /dev/null TRUE "--benchmark_time_unit=parsec: the unit is ns, us, ms or s"
               ${short} --benchmark_time_unit=parsec)
expect_failure("the file is also standard output" "${OUT}.same" TRUE
               "--benchmark_out=${OUT}.same: the file is also standard output, and one of the two would be lost"
               ${short} "--benchmark_out=${OUT}.same")

# Where the error stream is the file, or full, the reason is in the file, or
# nowhere; the status says it all the same.
function(expect_failure_on_error_stream why errors_to)
    execute_process(
        COMMAND "${BENCHMARKS}" ${ARGN}
        OUTPUT_FILE /dev/null
        ERROR_FILE "${errors_to}"
        RESULT_VARIABLE status
        TIMEOUT 60)
    if(NOT status EQUAL 1)
        message(FATAL_ERROR "${why}: status ${status}")
    endif()
endfunction()

expect_failure_on_error_stream("the file is also standard error" "${OUT}.errors" ${short} "--benchmark_out=${OUT}.errors")
file(READ "${OUT}.errors" reason)
if(NOT reason STREQUAL
   "cordic-benchmarks: --benchmark_out=${OUT}.errors: the file is also standard error, and one of the two would be lost\n")
    message(FATAL_ERROR "the file that is also standard error holds:\n${reason}")
endif()
expect_failure_on_error_stream("the summary to a full error stream" /dev/full --benchmark_format=json ${short})

execute_process(COMMAND "${BENCHMARKS}" --version OUTPUT_VARIABLE version_line RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT version_line STREQUAL "cordic-benchmarks ${VERSION}\n")
    message(FATAL_ERROR "--version gave status ${status} and '${version_line}'")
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

# The file is written under a temporary name beside it and renamed into
# place: none is left behind.
get_filename_component(folder "${OUT}" DIRECTORY)
get_filename_component(base "${OUT}" NAME)
file(GLOB leftovers "${folder}/.${base}.*")
if(leftovers)
    message(FATAL_ERROR "temporaries left beside the file: ${leftovers}")
endif()
