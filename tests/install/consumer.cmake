# One row of the install table: builds an outside consumer of the engine one
# WAY against one KIND of engine (static or shared) and checks what it gives.
#   cxx_find_package  tests/install/consumer/main.cpp through the installed
#                     CMake package, and nothing else CMake could find here;
#   cxx_pkg_config    main.cpp with the compiler line pkg-config gives for
#                     the installed cordic.pc, and no other .pc folder;
#   c_pkg_config      main.c, as C99 with every warning an error, the same way;
#   shared_object     plugin.c as an outside shared object on the engine, and
#                     a program that links only that object;
#   subdirectory      main.cpp with this project's sources (SOURCE_DIR) added
#                     by add_subdirectory, every library finder switched off:
#                     the engine alone (its own targets and no others),
#                     needing only CMake and a compiler, built under the
#                     consumer's strictest warnings as errors (consumer/);
#   c_subdirectory    the same from a C-only project (main.c as C99, every
#                     warning an error), which enables no C++ itself;
#   components        the Runtime and Development installs hold their files
#                     and not the other's;
#   library           the shared library's soname and the names it exports.
# The programs must print 45 degrees as (11586, 11585) and exit 0.  Also
# given: ENGINE_DIR (engine_install.cmake's WORK_DIR), CONSUMER_DIR,
# WORK_DIR, LIBDIR, INCLUDEDIR, MANDIR, DATADIR (relative to a prefix),
# GENERATOR, MAKE_PROGRAM, CXX, CC, PKG_CONFIG, NM, READELF, VERSION.
cmake_minimum_required(VERSION 3.25)

set(run_label "${WAY} (${KIND})")
include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)

# Runs a consumer program, with the install's library folder on the loader's
# path for a shared engine.
function(run_consumer program)
    if(NOT WAY STREQUAL "shared_object")
        set(ENV{LD_LIBRARY_PATH} "${prefix}/${LIBDIR}")
    endif()
    execute_process(COMMAND "${program}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    message(STATUS "${WAY} (${KIND}): ${out}")
    if(NOT status EQUAL 0 OR NOT out MATCHES "\\(11586, 11585\\)")
        message(FATAL_ERROR "${WAY} (${KIND}): the consumer gave status ${status}: ${out}")
    endif()
endfunction()

# The compiler line for cordic.pc in the install, and nothing else.
function(pkg_config_flags out_var)
    set(ENV{PKG_CONFIG_LIBDIR} "${prefix}/${LIBDIR}/pkgconfig")
    unset(ENV{PKG_CONFIG_PATH})
    # The plain line, as a user types it, for the static library too.
    execute_process(COMMAND "${PKG_CONFIG}" --cflags --libs "cordic >= 1.0" RESULT_VARIABLE status
                    OUTPUT_VARIABLE flags ERROR_VARIABLE problem OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${WAY} (${KIND}): cordic.pc not usable in ${prefix}/${LIBDIR}/pkgconfig: ${problem}")
    endif()
    message(STATUS "pkg-config --cflags --libs cordic: ${flags}")
    separate_arguments(flags UNIX_COMMAND "${flags}")
    set(${out_var} ${flags} PARENT_SCOPE)
endfunction()

# Fails unless every file in `present` is under `root` and none in `absent`.
function(expect_files root)
    cmake_parse_arguments(PARSE_ARGV 1 expect "" "" "PRESENT;ABSENT")
    # A link name counts as there even when what it names is in the other
    # component.
    foreach(file IN LISTS expect_PRESENT)
        if(NOT EXISTS "${root}/${file}" AND NOT IS_SYMLINK "${root}/${file}")
            message(FATAL_ERROR "${WAY} (${KIND}): ${root} lacks ${file}")
        endif()
    endforeach()
    foreach(file IN LISTS expect_ABSENT)
        if(EXISTS "${root}/${file}" OR IS_SYMLINK "${root}/${file}")
            message(FATAL_ERROR "${WAY} (${KIND}): ${root} should not hold ${file}")
        endif()
    endforeach()
endfunction()

set(prefix "${ENGINE_DIR}/prefix")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(cmake_options -G "${GENERATOR}" -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_CXX_COMPILER=${CXX}
                  -DCMAKE_BUILD_TYPE=Release)
set(c_flags -std=c99 -Wall -Wextra -pedantic -Werror)
set(shared_name "libcordic.so.1")
set(static_name "libcordic.a")

if(WAY STREQUAL "cxx_find_package")
    run("${CMAKE_COMMAND}" -S "${CONSUMER_DIR}" -B "${WORK_DIR}/build" ${cmake_options}
        -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF
        -DCMAKE_FIND_USE_SYSTEM_ENVIRONMENT_PATH=OFF -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
    run("${CMAKE_COMMAND}" --build "${WORK_DIR}/build")
    run_consumer("${WORK_DIR}/build/consumer")
elseif(WAY STREQUAL "cxx_pkg_config")
    pkg_config_flags(flags)
    run("${CXX}" "${CONSUMER_DIR}/main.cpp" ${flags} -o "${WORK_DIR}/consumer")
    run_consumer("${WORK_DIR}/consumer")
elseif(WAY STREQUAL "c_pkg_config")
    pkg_config_flags(flags)
    run("${CC}" ${c_flags} "${CONSUMER_DIR}/main.c" ${flags} -o "${WORK_DIR}/consumer")
    run_consumer("${WORK_DIR}/consumer")
elseif(WAY STREQUAL "shared_object")
    pkg_config_flags(flags)
    run("${CC}" ${c_flags} -shared -fPIC -fvisibility=hidden "${CONSUMER_DIR}/plugin.c" ${flags} -Wl,--no-undefined
        -Wl,-rpath,${prefix}/${LIBDIR} -o "${WORK_DIR}/libplugin.so")
    run("${CC}" ${c_flags} "${CONSUMER_DIR}/plugin_user.c" -L${WORK_DIR} -lplugin -Wl,-rpath,${WORK_DIR}
        -o "${WORK_DIR}/plugin_user")
    run_consumer("${WORK_DIR}/plugin_user")
elseif(WAY STREQUAL "subdirectory" OR WAY STREQUAL "c_subdirectory")
    if(KIND STREQUAL "shared")
        set(shared ON)
    else()
        set(shared OFF)
    endif()
    set(no_finders "")
    foreach(package IN ITEMS PkgConfig Curses GTest benchmark nlohmann_json Python3 pybind11)
        list(APPEND no_finders -DCMAKE_DISABLE_FIND_PACKAGE_${package}=ON)
    endforeach()
    if(WAY STREQUAL "c_subdirectory")
        set(language -DCONSUMER_LANGUAGE=C -DCMAKE_C_COMPILER=${CC})
    else()
        set(language "")
    endif()
    run("${CMAKE_COMMAND}" -S "${CONSUMER_DIR}" -B "${WORK_DIR}/build" ${cmake_options}
        -DCORDIC_SOURCE_DIR=${SOURCE_DIR} -DBUILD_SHARED_LIBS=${shared} ${no_finders} ${language})
    run("${CMAKE_COMMAND}" --build "${WORK_DIR}/build")
    run_consumer("${WORK_DIR}/build/consumer")
elseif(WAY STREQUAL "components")
    set(licence ${DATADIR}/doc/cordic/LICENSE)
    set(development ${INCLUDEDIR}/cordic/cordic.h ${LIBDIR}/cmake/cordic/cordicConfig.cmake
                    ${LIBDIR}/pkgconfig/cordic.pc ${MANDIR}/man3/cordic.3)
    if(KIND STREQUAL "shared")
        set(runtime ${LIBDIR}/${shared_name} ${LIBDIR}/libcordic.so.${VERSION})
        list(APPEND development ${LIBDIR}/libcordic.so)
    else()
        set(runtime "")
        list(APPEND development ${LIBDIR}/${static_name})
    endif()
    expect_files("${ENGINE_DIR}/Runtime" PRESENT ${runtime} ${licence} ABSENT ${development})
    expect_files("${ENGINE_DIR}/Development" PRESENT ${development} ${licence} ABSENT ${runtime})
    expect_files("${prefix}" PRESENT ${runtime} ${development} ${licence})
    message(STATUS "components (${KIND}): Runtime has ${runtime} ${licence}; Development has ${development}")
elseif(WAY STREQUAL "library")
    set(library "${prefix}/${LIBDIR}/${shared_name}")
    run("${READELF}" -d "${library}")
    execute_process(COMMAND "${READELF}" -d "${library}" OUTPUT_VARIABLE dynamic)
    if(NOT dynamic MATCHES "\\(SONAME\\)[^\n]*\\[${shared_name}\\]")
        message(FATAL_ERROR "library: ${library} has no soname ${shared_name}:\n${dynamic}")
    endif()
    execute_process(COMMAND "${NM}" -D --defined-only "${library}" OUTPUT_VARIABLE symbols)
    string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
    set(exported "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" name "${line}")
        list(APPEND exported "${name}")
    endforeach()
    list(SORT exported)
    set(expected cordic_format_default cordic_format_derive cordic_format_sin_cos cordic_format_sin_cos16
        cordic_format_sin_cos_many cordic_format_sin_cos_many16 cordic_format_useful_steps
        cordic_gain cordic_init cordic_sin_cos cordic_sin_cos_many cordic_sin_cos_steps cordic_tables)
    if(NOT exported STREQUAL expected)
        message(FATAL_ERROR "library: ${library} exports\n  ${exported}\nnot\n  ${expected}")
    endif()
    message(STATUS "library: soname ${shared_name}; exports ${exported}")
else()
    message(FATAL_ERROR "unknown WAY '${WAY}'")
endif()
