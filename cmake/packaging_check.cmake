# What the packaging checks share (included by their -P scripts):
# - checkout_copy(SOURCE DEST): they build the way a user or a distribution
#   does and so write into the tree they build; this copies the checkout's
#   tracked files, and new ones not ignored, from SOURCE to a fresh DEST,
#   leaving SOURCE as it is;
# - run_checked(DIR COMMAND...): runs COMMAND in DIR, stops the check with
#   its output if it fails, and leaves the output in `out`.
function(checkout_copy source dest)
    file(REMOVE_RECURSE "${dest}")
    execute_process(COMMAND git -C "${source}" ls-files --cached --others --exclude-standard
                    OUTPUT_VARIABLE files RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "git ls-files failed in ${source}: the check copies a checkout's files")
    endif()
    string(REGEX REPLACE "\n$" "" files "${files}")
    string(REPLACE "\n" ";" files "${files}")
    foreach(file IN LISTS files)
        if(EXISTS "${source}/${file}")
            get_filename_component(folder "${dest}/${file}" DIRECTORY)
            file(COPY "${source}/${file}" DESTINATION "${folder}")
        endif()
    endforeach()
endfunction()

function(run_checked dir)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${dir}" RESULT_VARIABLE status OUTPUT_VARIABLE out
                    ERROR_VARIABLE out)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${ARGN} failed (${status}):\n${out}")
    endif()
    set(out "${out}" PARENT_SCOPE)
endfunction()
