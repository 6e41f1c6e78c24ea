# The engine's own headers (everything in cordic/ beside its public
# <cordic/cordic.h>) are for the engine and for the programs that link
# cordic_engine_internals on purpose, by their bare names.  Any other source
# reaching one by its path through the source tree ("cordic/lanes.h") fails
# this check.
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/*.c ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h)
set(found "")
foreach(source IN LISTS sources)
    if(source MATCHES "^(build|cordic)/")
        continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]cordic/")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "[<\"]cordic/cordic\\.h[>\"]")
            string(APPEND found "  ${source}: ${line}\n")
        endif()
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "the engine's own headers included by path outside cordic/:\n${found}")
endif()
