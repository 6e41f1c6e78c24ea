# The engine's own headers (everything in cordic/ beside its public ones in
# cordic/include/cordic/) are for the engine and for the programs that link
# cordic_engine_internals on purpose, by their bare names.  Any other source
# reaching one by its path through the source tree ("cordic/lanes.h") fails
# this check.
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/*.c ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h)
file(GLOB public RELATIVE ${SOURCE_DIR}/cordic/include ${SOURCE_DIR}/cordic/include/cordic/*.h)
set(found "")
foreach(source IN LISTS sources)
    if(source MATCHES "^(build|cordic)/")
        continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]cordic/")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[^<\"]*[<\"]([^>\"]*)[>\"].*$" "\\1" header "${line}")
        list(FIND public "${header}" at)
        if(at EQUAL -1)
            string(APPEND found "  ${source}: ${line}\n")
        endif()
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "the engine's own headers included by path outside cordic/:\n${found}")
endif()
