# run(COMMAND...): runs a command of the install checks and stops the script,
# with the command line and its output, when it fails.  The message starts
# with `run_label`, which the including script sets.
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT status EQUAL 0)
        list(JOIN ARGN " " line)
        message(FATAL_ERROR "${run_label}: failed (${status}): ${line}\n${out}")
    endif()
endfunction()
