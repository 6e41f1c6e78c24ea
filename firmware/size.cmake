# The firmware's size as this build made it: the sections of ELF (SIZE -A)
# and the engine's symbols looked up by name in its symbol table (NM,
# demangled), written to OUT and shown.  Fails when a symbol that must be
# there is missing, and when any floating-point routine was linked: the
# engine needs none on the target.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${SIZE}" -A "${ELF}" RESULT_VARIABLE status OUTPUT_VARIABLE sections ERROR_VARIABLE problem)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${SIZE} -A ${ELF}: ${problem}")
endif()
execute_process(COMMAND "${NM}" -S -C --defined-only "${ELF}" RESULT_VARIABLE status OUTPUT_VARIABLE symbols
                ERROR_VARIABLE problem)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} ${ELF}: ${problem}")
endif()

# Section sizes by name; a section the program lacks counts 0.
foreach(section IN ITEMS .text .ARM.exidx .data .bss)
    string(REPLACE "." "\\." pattern "${section}")
    if(sections MATCHES "\n${pattern}[ \t]+([0-9]+)")
        set(size_${section} ${CMAKE_MATCH_1})
    else()
        set(size_${section} 0)
    endif()
endforeach()
math(EXPR code "${size_.text} + ${size_.ARM.exidx} + ${size_.data}")
math(EXPR ram "${size_.data} + ${size_.bss}")

# A symbol's size by its name as written in the source (the part before any
# parameter list).
function(symbol_size name out_var)
    string(REGEX REPLACE "([][.+*?^$()|\\\\])" "\\\\\\1" pattern "${name}")
    if(symbols MATCHES "(^|\n)[0-9a-f]+ ([0-9a-f]+) [A-Za-z] (void )?${pattern}(\\(|\n)")
        math(EXPR size "0x${CMAKE_MATCH_2}")
        set(${out_var} ${size} PARENT_SCOPE)
    else()
        set(${out_var} "" PARENT_SCOPE)
    endif()
endfunction()

string(CONCAT report "The firmware ${ELF}\n  code (flash): ${code} bytes: .text ${size_.text} (code and constants),"
       " .ARM.exidx ${size_.ARM.exidx}, .data's initial values ${size_.data}\n"
       "  RAM: ${ram} bytes: .data ${size_.data}, .bss ${size_.bss}, besides the stack\n")
set(engine_code 0)
foreach(entry IN ITEMS "cordic_sin_cos:code" "cordic_rotate:code" "cordic_tables:constants")
    string(REPLACE ":" ";" entry "${entry}")
    list(GET entry 0 name)
    list(GET entry 1 kind)
    symbol_size("${name}" size)
    if(size STREQUAL "")
        if(name STREQUAL "cordic_sin_cos")
            message(FATAL_ERROR "${ELF} lacks cordic_sin_cos:\n${symbols}")
        elseif(name STREQUAL "cordic_tables")
            # The steps read the arctangents as constants of the code; the
            # table object is linked only for a program that reads it.
            string(APPEND report "  ${name}: not linked (the steps' arctangents are constants in the code)\n")
        else()
            string(APPEND report "  ${name}: inlined into its caller\n")
        endif()
        continue()
    endif()
    if(kind STREQUAL "code")
        math(EXPR engine_code "${engine_code} + ${size}")
    endif()
    string(APPEND report "  ${name}: ${size} bytes of ${kind}\n")
endforeach()
string(APPEND report "  the engine's code: ${engine_code} bytes\n")

# No floating point: neither the C library's atan or sqrt nor the run-time
# library's soft double-precision arithmetic.
if(symbols MATCHES "(^|\n)[0-9a-f]+ [0-9a-f]+ [A-Za-z] (atan|sqrt|__aeabi_d[a-z0-9]+|__aeabi_f[a-z0-9]+)\n")
    message(FATAL_ERROR "${ELF} carries floating point (${CMAKE_MATCH_2}):\n${symbols}")
endif()
string(APPEND report "  no floating-point routine linked\n")
file(WRITE "${OUT}" "${report}")
message(STATUS "${report}")
