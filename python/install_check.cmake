# The package as a user installs it: `cmake --install BUILD_DIR --prefix
# PREFIX --component Runtime` with PREFIX as the user base
# (PYTHONUSERBASE), then PYTHON, with no PYTHONPATH, must import it from
# there and pass the tests in TEST (SOURCE_DIR: the source tree, whose
# README and version they read).
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${PREFIX}")
set(ENV{PYTHONUSERBASE} "${PREFIX}")
set(ENV{CORDIC_SOURCE_DIR} "${SOURCE_DIR}")
unset(ENV{PYTHONPATH})
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" --component Runtime
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install --component Runtime failed (${status}):\n${out}")
endif()
execute_process(COMMAND "${PYTHON}" -c "import cordic; print(cordic.__file__)" WORKING_DIRECTORY "${PREFIX}"
                RESULT_VARIABLE status
                OUTPUT_VARIABLE where ERROR_VARIABLE problem OUTPUT_STRIP_TRAILING_WHITESPACE)
string(FIND "${where}" "${PREFIX}/" at)
if(NOT status EQUAL 0 OR NOT at EQUAL 0)
    message(FATAL_ERROR "${PYTHON} did not import cordic from ${PREFIX}: '${where}' ${problem}")
endif()
message(STATUS "installed: ${where}")
execute_process(COMMAND "${PYTHON}" -m pytest -q -p no:cacheprovider -W error "${TEST}" WORKING_DIRECTORY "${PREFIX}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TEST} failed on the installed package")
endif()
