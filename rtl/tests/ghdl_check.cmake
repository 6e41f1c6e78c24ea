# One GHDL check of the VHDL modules (ctest): analyses the sources (VHDL-2008)
# into a work folder of its own, then elaborates and runs the bench with its
# generics; the bench's lines are the test's output.  Run with -DGHDL=,
# -DSOURCES= (a list, the bench last), -DGENERICS= (a list of NAME=VALUE)
# and -DWORK= (a scratch folder).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${GHDL} -a --std=08 --workdir=${WORK} ${SOURCES} RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "ghdl -a failed (${status}):\n${out}")
endif()
set(generics)
foreach(generic IN LISTS GENERICS)
    list(APPEND generics -g${generic})
endforeach()
execute_process(COMMAND ${GHDL} --elab-run --std=08 --workdir=${WORK} ghdl_bench ${generics} --ieee-asserts=disable
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the bench failed (${status})")
endif()
