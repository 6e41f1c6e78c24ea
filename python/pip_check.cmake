# The package as pip builds it from a checkout: the tracked (and new,
# unignored) files of SOURCE_DIR are copied to WORK, so the build leaves
# the source tree alone; `pip install --no-build-isolation --no-index .` in
# a venv that sees the distribution's NumPy, setuptools, pybind11 and
# pytest (PYTHON -m venv --system-site-packages); then help(cordic) must
# show the signatures, TEST must pass on the installed package, and
# `pip uninstall` must take it away again.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND git -C "${SOURCE_DIR}" ls-files --cached --others --exclude-standard
                OUTPUT_VARIABLE files RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "git ls-files failed in ${SOURCE_DIR}: the check copies a checkout's files")
endif()
string(REGEX REPLACE "\n$" "" files "${files}")
string(REPLACE "\n" ";" files "${files}")
foreach(file IN LISTS files)
    if(EXISTS "${SOURCE_DIR}/${file}")
        get_filename_component(folder "${WORK}/src/${file}" DIRECTORY)
        file(COPY "${SOURCE_DIR}/${file}" DESTINATION "${folder}")
    endif()
endforeach()

function(run)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status OUTPUT_VARIABLE out
                    ERROR_VARIABLE out)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${ARGN} failed (${status}):\n${out}")
    endif()
    set(out "${out}" PARENT_SCOPE)
endfunction()

set(venv "${WORK}/venv")
run("${PYTHON}" -m venv --system-site-packages "${venv}")
set(ENV{CMAKE_BUILD_PARALLEL_LEVEL} 2)
run("${venv}/bin/python" -m pip install --no-build-isolation --no-index "${WORK}/src")
run("${venv}/bin/python" -c "import cordic\nhelp(cordic)")
foreach(expected IN ITEMS "sin_cos_many(angles, out=None)" "trace(angle)" "as_signed16(values)" "VERSION")
    string(FIND "${out}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "help(cordic) does not show ${expected}:\n${out}")
    endif()
endforeach()
set(ENV{CORDIC_SOURCE_DIR} "${SOURCE_DIR}")
unset(ENV{PYTHONPATH})
run("${venv}/bin/python" -m pytest -q -p no:cacheprovider -W error "${TEST}")
run("${venv}/bin/python" -m pip uninstall -y cordic)
execute_process(COMMAND "${venv}/bin/python" -c "import cordic" WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status
                OUTPUT_QUIET ERROR_QUIET)
if(status EQUAL 0)
    message(FATAL_ERROR "pip uninstall cordic left a cordic to import")
endif()
