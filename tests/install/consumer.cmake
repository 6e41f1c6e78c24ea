# Builds tests/install/consumer/main.cpp one way and runs it:
#   WAY=find_package  the installed CMake package (PREFIX), and nothing else
#                     that CMake could find on this machine;
#   WAY=pkg_config    the compiler line that pkg-config gives for cordic.pc
#                     in PREFIX, and no other .pc folder;
#   WAY=subdirectory  this project's sources (SOURCE_DIR) through
#                     add_subdirectory, with cordic-report if REPORT is ON.
# The program must print 45 degrees as (11586, 11585) and exit 0.
# Also given: CONSUMER_DIR, WORK_DIR, LIBDIR (relative to PREFIX), GENERATOR,
# MAKE_PROGRAM, CXX, CXX_FLAGS, PKG_CONFIG.
cmake_minimum_required(VERSION 3.25)

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT status EQUAL 0)
        list(JOIN ARGN " " line)
        message(FATAL_ERROR "${WAY}: failed (${status}): ${line}\n${out}")
    endif()
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(program "${WORK_DIR}/consumer")

if(WAY STREQUAL "pkg_config")
    set(ENV{PKG_CONFIG_LIBDIR} "${PREFIX}/${LIBDIR}/pkgconfig")
    unset(ENV{PKG_CONFIG_PATH})
    execute_process(COMMAND "${PKG_CONFIG}" --cflags --libs "cordic >= 1.0" RESULT_VARIABLE status
                    OUTPUT_VARIABLE flags ERROR_VARIABLE problem OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "pkg_config: cordic.pc not usable in ${PREFIX}/${LIBDIR}/pkgconfig: ${problem}")
    endif()
    message(STATUS "pkg-config --cflags --libs cordic: ${flags}")
    separate_arguments(flags UNIX_COMMAND "${flags}")
    separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
    run("${CXX}" ${cxx_flags} "${CONSUMER_DIR}/main.cpp" ${flags} -o "${program}")
else()
    set(options -G "${GENERATOR}" -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_CXX_COMPILER=${CXX}
                "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" -DCMAKE_BUILD_TYPE=Release)
    if(WAY STREQUAL "find_package")
        # Only PREFIX: an engine installed elsewhere on this machine must not
        # stand in for a package missing from it.
        list(APPEND options -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF
             -DCMAKE_FIND_USE_SYSTEM_ENVIRONMENT_PATH=OFF -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
    elseif(WAY STREQUAL "subdirectory")
        list(APPEND options -DCORDIC_SOURCE_DIR=${SOURCE_DIR} -DCORDIC_REPORT=${REPORT})
    else()
        message(FATAL_ERROR "WAY must be find_package, pkg_config or subdirectory, not '${WAY}'")
    endif()
    run("${CMAKE_COMMAND}" -S "${CONSUMER_DIR}" -B "${WORK_DIR}/build" ${options})
    run("${CMAKE_COMMAND}" --build "${WORK_DIR}/build")
    set(program "${WORK_DIR}/build/consumer")
endif()

execute_process(COMMAND "${program}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
message(STATUS "${WAY}: ${out}")
if(NOT status EQUAL 0 OR NOT out MATCHES "\\(11586, 11585\\)")
    message(FATAL_ERROR "${WAY}: the consumer gave status ${status}: ${out}")
endif()
