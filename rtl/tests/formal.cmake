# One formal check (ctest): Yosys reads the module's sources and the check's
# properties (rtl/tests/formal/), turns them into an and-inverter graph
# (AIGER, every register without a start value starting free), and ABC
# proves it.  Run with
#   -DYOSYS= -DABC=          the two programs
#   -DSOURCES=               the Verilog files, a list (the check's last)
#   -DTOP=                   the check's module, -DPARAMS= its "NAME=VALUE"s
#   -DENGINE=pdr             an unbounded proof (property directed
#                            reachability) of every assertion, or
#   -DENGINE=window:F        every assertion in the first F clocks from a
#                            free state, the clocks unrolled into one
#                            combinational miter proven by SAT sweeping
#                            (iprove): a whole proof for a check written so
#                            that F clocks cover every run (its comment says
#                            why)
#   -DENGINE=no_path:FROM:TO no path through logic alone (no register) from
#                            port FROM to port TO of TOP
#   -DEXPECT=proved|fails    a real module is proved, a fault build fails
#   -DWORK=                  a scratch folder
# Prints the engine's verdict and its time.
file(MAKE_DIRECTORY ${WORK})
string(TIMESTAMP started "%s")
set(read "read_verilog -formal")
foreach(source IN LISTS SOURCES)
    string(APPEND read " ${source}")
endforeach()
set(chparam "")
foreach(param IN LISTS PARAMS)
    string(REPLACE "=" " " param "${param}")
    string(APPEND chparam "chparam -set ${param} ${TOP}\n")
endforeach()

if(ENGINE MATCHES "^no_path:([A-Za-z_0-9]+):([A-Za-z_0-9]+)$")
    set(from ${CMAKE_MATCH_1})
    set(to ${CMAKE_MATCH_2})
    file(WRITE ${WORK}/check.ys "${read}\n${chparam}prep -top ${TOP}\nflatten\nopt -full\n"
                                "select -assert-none w:${from} %coe* w:${to} %i\n")
    execute_process(COMMAND ${YOSYS} -q -s ${WORK}/check.ys RESULT_VARIABLE status OUTPUT_VARIABLE out
                    ERROR_VARIABLE out)
    if(status EQUAL 0)
        set(verdict proved)
        set(says "no path through logic alone from ${from} to ${to}")
    else()
        set(verdict fails)
        string(REGEX MATCH "Assertion failed[^\n]*" says "${out}")
        if(NOT says)
            message(FATAL_ERROR "yosys failed (${status}):\n${out}")
        endif()
    endif()
else()
    file(WRITE ${WORK}/check.ys "${read}\n${chparam}prep -top ${TOP}\nasync2sync\nflatten\nopt -full\ntechmap\n"
                                "opt -fast\ndffunmap\nabc -g AND -fast\nopt_clean\n"
                                "write_aiger -zinit ${WORK}/check.aig\n")
    execute_process(COMMAND ${YOSYS} -q -s ${WORK}/check.ys RESULT_VARIABLE status OUTPUT_VARIABLE out
                    ERROR_VARIABLE out)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "yosys failed (${status}):\n${out}")
    endif()
    if(ENGINE STREQUAL "pdr")
        set(script "read_aiger ${WORK}/check.aig; strash; pdr")
        set(proved_regex "Property proved")
        set(failed_regex "Output [0-9]+ of miter [^\n]* was asserted in frame [0-9]+")
    elseif(ENGINE MATCHES "^window:([0-9]+)$")
        set(script "read_aiger ${WORK}/check.aig; strash; frames -F ${CMAKE_MATCH_1} -i; strash; orpos; iprove")
        set(proved_regex "UNSATISFIABLE")
        set(failed_regex "SATISFIABLE \\(output = 0\\)")
    else()
        message(FATAL_ERROR "unknown ENGINE ${ENGINE}")
    endif()
    execute_process(COMMAND ${ABC} -c "${script}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    string(REGEX MATCH "${failed_regex}" failed "${out}")
    string(REGEX MATCH "${proved_regex}" proved "${out}")
    if(failed)
        set(verdict fails)
        set(says "${failed}")
    elseif(proved AND status EQUAL 0)
        set(verdict proved)
        set(says "${proved}")
    else()
        message(FATAL_ERROR "ABC gave no verdict (${status}):\n${out}")
    endif()
endif()

string(TIMESTAMP finished "%s")
math(EXPR seconds "${finished} - ${started}")
if(NOT verdict STREQUAL EXPECT)
    message(FATAL_ERROR "${TOP}: ${verdict}, expected ${EXPECT}: ${says}")
endif()
message(STATUS "${TOP}: ${verdict} (${says}), ${seconds} s")
