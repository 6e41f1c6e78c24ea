# The port workflow on the RTL: the Verilator bench dumps the module's
# results for every angle as CSV, and cordic-report --import judges them.
# Run with -DBENCH= -DBENCH_ARGS= (latency;period) -DREPORT= -DDUMP= and
# -DEXPECT=pass (the verdict passes, exit 0) or -DEXPECT=caught (a fault
# build: the report fails, exit 1, and names a differing angle with the
# module's values, the first one above 0 that the bench itself found).
execute_process(COMMAND ${BENCH} ${BENCH_ARGS} --dump=${DUMP} OUTPUT_VARIABLE bench_out RESULT_VARIABLE bench_status)
if(NOT EXISTS ${DUMP})
    message(FATAL_ERROR "the bench wrote no dump (${bench_status}):\n${bench_out}")
endif()
execute_process(COMMAND ${REPORT} --no-timing --import=${DUMP} OUTPUT_VARIABLE report_out ERROR_VARIABLE report_err
                RESULT_VARIABLE report_status)
set(report_all "${report_out}\n${report_err}")
if(EXPECT STREQUAL "pass")
    if(NOT bench_status EQUAL 0 OR NOT report_status EQUAL 0)
        message(FATAL_ERROR "bench ${bench_status}, report ${report_status}, both should be 0:\n${bench_out}\n${report_all}")
    endif()
    message(STATUS "the report's verdict on the module's dump passes")
    return()
endif()

if(NOT report_status EQUAL 1)
    message(FATAL_ERROR "the report should fail the fault build with 1, gave ${report_status}:\n${report_all}")
endif()
string(REGEX MATCH "angle ([1-9][0-9]*): sine (-?[0-9]+) cosine (-?[0-9]+)" first "${bench_out}")
if(NOT first)
    message(FATAL_ERROR "the bench found no differing angle above 0:\n${bench_out}")
endif()
set(angle ${CMAKE_MATCH_1})
set(sine ${CMAKE_MATCH_2})
set(cosine ${CMAKE_MATCH_3})
# One line of the report holding the angle, then the module's sine and
# cosine, each a whole number.
string(REPLACE "\n" ";" lines "${report_all}")
set(named FALSE)
foreach(line IN LISTS lines)
    if(" ${line} " MATCHES "[^0-9-]${angle}[^0-9].*[^0-9-]${sine}[^0-9].*[^0-9-]${cosine}[^0-9]")
        set(named TRUE)
    endif()
endforeach()
if(NOT named)
    message(FATAL_ERROR "the report does not name angle ${angle} (sine ${sine}, cosine ${cosine}):\n${report_all}")
endif()
message(STATUS "the report fails the fault build and names angle ${angle}")
