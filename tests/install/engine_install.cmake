# Builds the engine alone from SOURCE_DIR as KIND (static or shared, by
# BUILD_SHARED_LIBS) in WORK_DIR and installs it three ways, as a packager
# would: everything into WORK_DIR/prefix, and each component on its own into
# WORK_DIR/Runtime and WORK_DIR/Development.  Also given: GENERATOR,
# MAKE_PROGRAM, CXX.
cmake_minimum_required(VERSION 3.25)

set(run_label "${KIND} engine")
include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)

if(KIND STREQUAL "shared")
    set(shared ON)
elseif(KIND STREQUAL "static")
    set(shared OFF)
else()
    message(FATAL_ERROR "KIND must be static or shared, not '${KIND}'")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK_DIR}/build" -G "${GENERATOR}" -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Release -DCORDIC_PROGRAMS=OFF -DBUILD_TESTING=OFF
    -DBUILD_SHARED_LIBS=${shared})
run("${CMAKE_COMMAND}" --build "${WORK_DIR}/build")
run("${CMAKE_COMMAND}" --install "${WORK_DIR}/build" --prefix "${WORK_DIR}/prefix")
foreach(component IN ITEMS Runtime Development)
    run("${CMAKE_COMMAND}" --install "${WORK_DIR}/build" --prefix "${WORK_DIR}/${component}" --component ${component})
endforeach()
message(STATUS "${KIND} engine installed in ${WORK_DIR}")
