# cordic(3) names every call: its NAME section, as mandoc shows it, is
# "name, name, ... - what" with exactly the names the header HEADER declares
# (CORDIC_API); lexgrog (what man-db's index reads) finds each name; and
# `man NAME` in the install's man folder (MANDIR) opens cordic(3) for each.
file(READ "${HEADER}" header)
# Each declaration that opens a line with CORDIC_API, up to its ";" or
# its parameters: the name is its last word.
string(REGEX MATCHALL "\nCORDIC_API [^;(]*" declarations "${header}")
set(calls "")
foreach(declaration IN LISTS declarations)
    string(REGEX MATCH "([a-z0-9_]+) *$" name "${declaration}")
    list(APPEND calls "${CMAKE_MATCH_1}")
endforeach()

execute_process(COMMAND "${MANDOC}" -Tascii -O width=500 "${PAGE}" OUTPUT_VARIABLE shown RESULT_VARIABLE status)
# Bold is overstruck (a character, a backspace, the character again).
string(ASCII 8 backspace)
string(REGEX REPLACE ".${backspace}" "" shown "${shown}")
string(REGEX MATCH "\nNAME\n([^\n]*)\n" name_line "${shown}")
string(STRIP "${CMAKE_MATCH_1}" name_line)
# "a, b, c - what": the names, each followed by ", " but the last.
string(FIND "${name_line}" " - " dash)
string(SUBSTRING "${name_line}" 0 ${dash} names)
string(REPLACE ", " ";" names "${names}")
set(well_formed ON)
foreach(name IN LISTS names)
    if(NOT name MATCHES "^[a-z0-9_]+$")
        set(well_formed OFF)
    endif()
endforeach()
list(SORT names)
list(SORT calls)
list(JOIN calls ", " listed)
if(NOT status EQUAL 0 OR dash EQUAL -1 OR NOT well_formed OR NOT names STREQUAL calls)
    message(FATAL_ERROR "cordic(3)'s NAME reads \"${name_line}\", not the calls of ${HEADER} "
                        "as \"name, name, ... - what\" (${listed})")
endif()

execute_process(COMMAND "${LEXGROG}" "${PAGE}" OUTPUT_VARIABLE index RESULT_VARIABLE status)
foreach(call IN LISTS calls)
    string(FIND "${index}" "\"${call} - " at)
    if(NOT status EQUAL 0 OR at EQUAL -1)
        message(FATAL_ERROR "lexgrog does not find ${call} in cordic(3):\n${index}")
    endif()
    execute_process(COMMAND "${MAN}" -M "${MANDIR}" -P cat 3 "${call}" OUTPUT_VARIABLE opened ERROR_VARIABLE problem
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT opened MATCHES "CORDIC\\(3\\)")
        message(FATAL_ERROR "man -M ${MANDIR} 3 ${call} does not open cordic(3): ${problem}")
    endif()
endforeach()
message(STATUS "cordic(3) for each of: ${listed}")
