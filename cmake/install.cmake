# What cmake --install gives: the programs this build has, each with its man
# page, and the engine as a package for other projects: the library
# (libcordic.a, or libcordic.so.1 with BUILD_SHARED_LIBS=ON), its header
# <cordic/cordic.h>, the cordic(3) man page, a CMake package config
#     find_package(cordic 1.0 REQUIRED)
#     target_link_libraries(app PRIVATE cordic::cordic)
# and cordic.pc for pkg-config.  Every path in the package is relative to
# where it lies, so an install with --prefix anywhere works as it is.
#
# Two components, for `cmake --install --component`:
#   Runtime      what a program needs to run: the programs and their man
#                pages, the shared library (libcordic.so.1), the licence;
#   Development  what building against the engine needs: the header, the
#                static library or the shared library's link name, the CMake
#                and pkg-config files, cordic(3), the licence.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The man pages are written in roff by hand; only the version is filled in.
# Installed programs find a shared engine beside them, in the install's
# library folder, wherever the prefix is; in a folder the linker searches
# anyway (a distribution's /usr/lib/<triplet>) they need no search path.
file(RELATIVE_PATH cordic_bin_to_lib "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${CMAKE_INSTALL_LIBDIR}")
list(FIND CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES "${CMAKE_INSTALL_FULL_LIBDIR}" cordic_system_libdir)
foreach(program IN ITEMS cordic-bench cordic-report)
    if(TARGET ${program})
        if(BUILD_SHARED_LIBS AND cordic_system_libdir EQUAL -1)
            set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/${cordic_bin_to_lib}")
        endif()
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
        configure_file(${PROJECT_SOURCE_DIR}/man/${program}.1.in ${PROJECT_BINARY_DIR}/man/${program}.1 @ONLY)
        install(FILES ${PROJECT_BINARY_DIR}/man/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
                COMPONENT Runtime)
    endif()
endforeach()
# Shell completions, bash's and zsh's, written from each program's --help
# (its option table) once it is built, installed where bash-completion and
# zsh look for them.
set(CORDIC_ZSH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/zsh/site-functions CACHE STRING
    "Where cmake --install puts the zsh completions, under the prefix unless absolute (Debian's zsh also reads share/zsh/vendor-completions)")
if(NOT CMAKE_CROSSCOMPILING)
    foreach(program IN ITEMS cordic-bench cordic-report)
        if(TARGET ${program})
            set(completions ${PROJECT_BINARY_DIR}/completions/${program} ${PROJECT_BINARY_DIR}/completions/zsh/_${program})
            add_custom_command(OUTPUT ${completions}
                COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DNAME=${program} -DBASH=${PROJECT_BINARY_DIR}/completions/${program}
                        -DZSH=${PROJECT_BINARY_DIR}/completions/zsh/_${program} -P ${CMAKE_CURRENT_LIST_DIR}/completions.cmake
                DEPENDS ${program} ${CMAKE_CURRENT_LIST_DIR}/completions.cmake
                COMMENT "Writing the shell completions of ${program}")
            add_custom_target(cordic_completions_${program} ALL DEPENDS ${completions})
            install(FILES ${PROJECT_BINARY_DIR}/completions/${program}
                    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT Runtime)
            install(FILES ${PROJECT_BINARY_DIR}/completions/zsh/_${program} DESTINATION ${CORDIC_ZSH_COMPLETION_DIR}
                    COMPONENT Runtime)
        endif()
    endforeach()
endif()

configure_file(${PROJECT_SOURCE_DIR}/man/cordic.3.in ${PROJECT_BINARY_DIR}/man/cordic.3 @ONLY)
# Each name of cordic(3)'s NAME section (every call of the header, which a
# test checks) gets a page of its own that is cordic(3), a ".so" line, so
# that `man cordic_sin_cos` opens it.
file(READ ${PROJECT_SOURCE_DIR}/man/cordic.3.in cordic_page)
string(REGEX MATCH "\\.SH NAME\n[^\\]*" cordic_names "${cordic_page}")
string(REGEX MATCHALL "cordic_[a-z0-9_]+" cordic_names "${cordic_names}")
set(cordic_call_pages "")
foreach(name IN LISTS cordic_names)
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/man/${name}.3 CONTENT ".so man3/cordic.3\n")
    list(APPEND cordic_call_pages ${PROJECT_BINARY_DIR}/man/${name}.3)
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/man/cordic.3 ${cordic_call_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man3
        COMPONENT Development)

# The licence travels with either half.
foreach(component IN ITEMS Runtime Development)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/cordic COMPONENT ${component})
endforeach()

# The JSON Schema of cordic-report --json, for tools that read it.
if(TARGET cordic-report)
    install(FILES ${PROJECT_SOURCE_DIR}/share/cordic-report.schema.json DESTINATION ${CMAKE_INSTALL_DATADIR}/cordic)
endif()

set(cordic_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/cordic)
install(TARGETS cordic_engine EXPORT cordic_targets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
    FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development)
install(EXPORT cordic_targets NAMESPACE cordic:: FILE cordicTargets.cmake DESTINATION ${cordic_cmake_dir}
        COMPONENT Development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/cordicConfig.cmake.in
    ${PROJECT_BINARY_DIR}/package/cordicConfig.cmake INSTALL_DESTINATION ${cordic_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/cordicConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/cordicConfig.cmake ${PROJECT_BINARY_DIR}/package/cordicConfigVersion.cmake
    DESTINATION ${cordic_cmake_dir} COMPONENT Development)

# cordic.pc finds the prefix from its own folder (pkg-config's ${pcfiledir}),
# unless the library or header folder was given as an absolute path.
set(cordic_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${cordic_pc_dir}")
    set(cordic_pc_prefix "${CMAKE_INSTALL_PREFIX}")
else()
    file(RELATIVE_PATH cordic_pc_up "/prefix/${cordic_pc_dir}" "/prefix")
    string(REGEX REPLACE "/$" "" cordic_pc_up "${cordic_pc_up}")
    set(cordic_pc_prefix "\${pcfiledir}/${cordic_pc_up}")
endif()
foreach(dir IN ITEMS LIBDIR INCLUDEDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
        set(cordic_pc_${dir} "${CMAKE_INSTALL_${dir}}")
    else()
        set(cordic_pc_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
    endif()
endforeach()
# An install with the static library alone has nothing for the plain
# `pkg-config --libs` to prefer over it, so that line names the mathematics
# library it needs too; a shared engine carries it itself.
set(cordic_pc_static_libs "")
if(NOT BUILD_SHARED_LIBS)
    set(cordic_pc_static_libs " -lm")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/cordic.pc.in ${PROJECT_BINARY_DIR}/package/cordic.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/cordic.pc DESTINATION ${cordic_pc_dir} COMPONENT Development)
