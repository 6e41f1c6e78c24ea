# ctest's check that rtl/cordic_constants.vh is what cordic-rtl-constants
# writes from the engine's tables today: run with -DGENERATOR=, -DCOMMITTED=
# (the file in the source tree) and -DWRITTEN= (a scratch path).
execute_process(COMMAND ${GENERATOR} ${WRITTEN} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cordic-rtl-constants failed: ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${COMMITTED} ${WRITTEN} RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${COMMITTED} differs from the engine's tables (${WRITTEN}); "
                        "regenerate it: cmake --build --preset release --target rtl_constants")
endif()
message(STATUS "${COMMITTED} matches the engine's tables")
