# Lints one man page with mandoc: any message (an error, a warning or a
# style note such as an unparsable date or an over-long line) fails.
execute_process(COMMAND ${MANDOC} -Tlint ${PAGE} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
    message(FATAL_ERROR "mandoc -Tlint ${PAGE}:\n${out}${err}")
endif()
