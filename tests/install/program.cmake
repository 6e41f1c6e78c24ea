# An installed program against its installed man page: `PROGRAM --version`
# prints "NAME VERSION" (and fails, with the reason, on a full disk, as
# --help does); every option that `PROGRAM --help` lists (the lines
# that start with blanks and a dash) appears in PAGE as groff renders it,
# every option the page's OPTIONS section gives an entry of its own is one
# that --help lists, and groff renders the page without a warning.  Also given: GROFF, and
# FULL_STATUS, the exit status of an output that could not be written.
cmake_minimum_required(VERSION 3.25)

foreach(file IN ITEMS "${PROGRAM}" "${PAGE}")
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()

execute_process(COMMAND "${PROGRAM}" --version RESULT_VARIABLE status OUTPUT_VARIABLE version
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0 OR NOT version STREQUAL "${NAME} ${VERSION}")
    message(FATAL_ERROR "${NAME} --version gave status ${status} and '${version}', not '${NAME} ${VERSION}'")
endif()

execute_process(COMMAND "${PROGRAM}" --help RESULT_VARIABLE status OUTPUT_VARIABLE help)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NAME} --help gave status ${status}")
endif()

# Either text to a full disk is a failure, with its reason and the status
# the program gives a lost output (FULL_STATUS).
foreach(option IN ITEMS --help --version)
    execute_process(COMMAND "${PROGRAM}" ${option} OUTPUT_FILE /dev/full RESULT_VARIABLE status
                    ERROR_VARIABLE errors)
    if(NOT status EQUAL FULL_STATUS OR NOT errors MATCHES "No space left on device")
        message(FATAL_ERROR "${NAME} ${option} to /dev/full gave status ${status} and '${errors}'")
    endif()
endforeach()
# An option line: blanks, then the options (up to the first two blanks),
# then their description, as in "  -h, --help     show this help and exit".
set(options "")
string(REPLACE "\n" ";" lines "${help}")
foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]+(-[^ \t]*([ ][^ \t]+)*)")
        string(REGEX MATCHALL "--?[A-Za-z0-9][A-Za-z0-9_-]*" found "${CMAKE_MATCH_1}")
        list(APPEND options ${found})
    endif()
endforeach()
if(NOT options)
    message(FATAL_ERROR "${NAME} --help lists no options:\n${help}")
endif()

# Plain text, no hyphenation, lines long enough that no option is broken.
execute_process(COMMAND "${GROFF}" -man -Tascii -P-cbou -rHY=0 -rLL=300n -ww "${PAGE}" RESULT_VARIABLE status
                OUTPUT_VARIABLE page ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff on ${PAGE} (status ${status}):\n${warnings}")
endif()
set(missing "")
foreach(option IN LISTS options)
    string(REGEX REPLACE "([.+*?^$()\\[\\]|\\\\])" "\\\\\\1" pattern "${option}")
    if(NOT " ${page} " MATCHES "[^A-Za-z0-9_-]${pattern}[^A-Za-z0-9_-]")
        list(APPEND missing "${option}")
    endif()
endforeach()
if(missing)
    list(JOIN missing ", " missing)
    message(FATAL_ERROR "${NAME}: options in --help but not in ${PAGE}: ${missing}")
endif()
# The other way: each option that heads an entry (the line after .TP) of
# the page's OPTIONS section is one the program still takes.
file(READ "${PAGE}" source)
string(REGEX MATCH "\n\\.SH OPTIONS\n(.*)" section "${source}")
string(REGEX REPLACE "\n\\.SH .*" "" section "${CMAKE_MATCH_1}")
string(REPLACE "\\-" "-" section "${section}")
string(REGEX MATCHALL "\\.TP\n[^\n]*" tags "${section}")
set(stale "")
foreach(tag IN LISTS tags)
    string(REGEX MATCHALL "[ \"]--?[A-Za-z0-9][A-Za-z0-9_-]*" found " ${tag}")
    foreach(option IN LISTS found)
        string(SUBSTRING "${option}" 1 -1 option)
        if(NOT option IN_LIST options)
            list(APPEND stale "${option}")
        endif()
    endforeach()
endforeach()
if(NOT tags)
    message(FATAL_ERROR "${PAGE} has no entries in its OPTIONS section")
endif()
if(stale)
    list(JOIN stale ", " stale)
    message(FATAL_ERROR "${NAME}: options in ${PAGE} but not in --help: ${stale}")
endif()
list(JOIN options " " options)
message(STATUS "${NAME} ${VERSION}; the man page has every option of --help: ${options}")
