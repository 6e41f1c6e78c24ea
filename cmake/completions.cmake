# Writes the bash and zsh completions of one program (NAME, built at
# PROGRAM) from its own --help, which each program prints from its option
# table, so that the completions name exactly the options it takes:
#   BASH  the bash-completion file (complete -F), ZSH  the zsh #compdef file.
# An option's argument FILE completes file names; an argument whose empty
# value the program refuses as "needs A, B or C" completes those words.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help failed (${status})")
endif()
string(REPLACE ";" "," help "${help}")
string(REPLACE "\n" ";" lines "${help}")

# The option lines, each with the wrapped lines of its help after it.
set(count 0)
foreach(line IN LISTS lines)
    if(line MATCHES "^  (-([A-Za-z0-9]), |    )--([a-z][a-z0-9-]*)(=([^ ]+))?( +(.*))?$")
        math(EXPR count "${count} + 1")
        set(letter_${count} "${CMAKE_MATCH_2}")
        set(long_${count} "--${CMAKE_MATCH_3}")
        set(argument_${count} "${CMAKE_MATCH_5}")
        set(about_${count} "${CMAKE_MATCH_7}")
    elseif(count GREATER 0 AND line MATCHES "^        +(.*)$")
        string(APPEND about_${count} " ${CMAKE_MATCH_1}")
    elseif(count GREATER 0)
        break()
    endif()
endforeach()
if(count EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help lists no options")
endif()

set(words "")        # what bash offers: -h --help --csv= ...
set(zsh_specs "")    # one _arguments spec a line
set(bash_cases "")   # case arms for an option's argument
foreach(i RANGE 1 ${count})
    set(letter "${letter_${i}}")
    set(long "${long_${i}}")
    set(argument "${argument_${i}}")
    # The help up to its first clause, as zsh shows it beside the option.
    string(REGEX REPLACE "(;|:| \\().*" "" about "${about_${i}}")
    string(REPLACE "'" "'\\''" about "${about}")
    string(REPLACE "[" "" about "${about}")
    string(REPLACE "]" "" about "${about}")
    string(STRIP "${about}" about)
    set(action "")
    set(equals "")
    if(argument STREQUAL "FILE")
        string(APPEND bash_cases "        ${long}) _filedir; return ;;\n")
        set(action ":file:_files")
    elseif(NOT argument STREQUAL "")
        execute_process(COMMAND "${PROGRAM}" "${long}=" OUTPUT_QUIET ERROR_VARIABLE refusal TIMEOUT 20)
        string(TOLOWER "${argument}" what)
        if(refusal MATCHES "needs ([a-z0-9-]+(, [a-z0-9-]+)* or [a-z0-9-]+), not")
            string(REGEX REPLACE ",? or |, " " " choices "${CMAKE_MATCH_1}")
            string(APPEND bash_cases "        ${long}) COMPREPLY=($(compgen -W '${choices}' -- \"$cur\")); return ;;\n")
            set(action ":${what}:(${choices})")
        else()
            string(APPEND bash_cases "        ${long}) return ;;\n")
            set(action ":${what}: ")
        endif()
    endif()
    if(NOT argument STREQUAL "")
        set(equals "=")
    endif()
    if(NOT letter STREQUAL "")
        list(APPEND words "-${letter}")
        string(APPEND zsh_specs "    '(-${letter} ${long})'{-${letter},${long}${equals}}'[${about}]${action}' \\\n")
    else()
        string(APPEND zsh_specs "    '${long}${equals}[${about}]${action}' \\\n")
    endif()
    list(APPEND words "${long}${equals}")
endforeach()
list(JOIN words " " words)
string(MAKE_C_IDENTIFIER "_${NAME}" function)

file(WRITE "${BASH}" "# bash completion for ${NAME}, written from `${NAME} --help` when it was built.
${function}()
{
    local cur prev words cword split
    _init_completion -s || return
    case $prev in
${bash_cases}    esac
    $split && return
    COMPREPLY=($(compgen -W '${words}' -- \"$cur\"))
    [[ \${COMPREPLY-} == *= ]] && compopt -o nospace
}
complete -F ${function} ${NAME}
")
file(WRITE "${ZSH}" "#compdef ${NAME}
# zsh completion for ${NAME}, written from `${NAME} --help` when it was built.
_arguments -s -S \\
${zsh_specs}    && return 0
")
