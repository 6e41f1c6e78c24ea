# ctest's check of cordic-rtl-constants: the committed modules hold the
# block it writes from the engine's tables today, and a write that fails is
# reported and harms nothing.  Run with -DGENERATOR=, -DMEMBERS= (its
# --members option), -DCOMMITTED= (the module files in the source tree, a
# list) and -DSCRATCH= (a scratch folder).
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
set(copies)
foreach(module IN LISTS COMMITTED)
    get_filename_component(name ${module} NAME)
    file(COPY_FILE ${module} ${SCRATCH}/${name})
    list(APPEND copies ${SCRATCH}/${name})
endforeach()
execute_process(COMMAND ${GENERATOR} ${MEMBERS} ${copies} RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cordic-rtl-constants failed (${status}): ${errors}")
endif()
foreach(module IN LISTS COMMITTED)
    get_filename_component(name ${module} NAME)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${module} ${SCRATCH}/${name} RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
        message(FATAL_ERROR "${module} differs from the engine's tables (${SCRATCH}/${name}); "
                            "regenerate it: cmake --build --preset release --target rtl_constants")
    endif()
endforeach()
message(STATUS "the modules hold the engine's tables")

# Writes that fail, each: the command (run by sh, GENERATOR, FILE and
# MEMBERS given as $0, $1 and $2), the status it must give (a number, or "failed": any but 0),
# what standard error must say, and whether FILE (a copy of the first
# module) must be left exactly as it was.
list(GET copies 0 file)
set(unmarked ${SCRATCH}/unmarked.v)
file(WRITE ${unmarked} "module unmarked;\nendmodule\n")
set(cases
    "standard output on a full disk|\"$0\" \"$2\" >/dev/full|1|cannot write standard output: No space left on device"
    "a module file on a full disk|ulimit -f 0 && exec \"$0\" \"$2\" \"$1\"|failed|"
    "a file without the block's lines|exec \"$0\" \"$2\" \"$1\" ${unmarked}|1|unmarked.v: no single pair"
)
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 what)
    list(GET fields 1 command)
    list(GET fields 2 expected)
    list(LENGTH fields count)
    set(message "")
    if(count GREATER 3)
        list(GET fields 3 message)
    endif()
    file(READ ${file} before)
    execute_process(COMMAND sh -c "${command}" ${GENERATOR} ${file} ${MEMBERS} RESULT_VARIABLE status ERROR_VARIABLE errors)
    file(READ ${file} after)
    if(expected STREQUAL "failed")
        set(right_status NOT status STREQUAL "0")
    else()
        set(right_status status STREQUAL expected)
    endif()
    if(NOT (${right_status}))
        message(FATAL_ERROR "${what}: status ${status}, not ${expected}: ${errors}")
    endif()
    if(NOT message STREQUAL "" AND NOT errors MATCHES "${message}")
        message(FATAL_ERROR "${what}: standard error says '${errors}', not '${message}'")
    endif()
    if(NOT before STREQUAL after)
        string(LENGTH "${after}" length)
        message(FATAL_ERROR "${what}: ${file} was changed (now ${length} bytes)")
    endif()
    message(STATUS "${what}: status ${status}, the file kept")
endforeach()
