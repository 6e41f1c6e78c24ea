# The Debian packages as the distribution builds them: a copy of the
# checkout (SOURCE_DIR) in WORK/src, `dpkg-buildpackage -us -uc -b` with the
# tests off (nocheck, so only the product's own build dependencies are
# used), then:
# - debian/changelog carries the project's VERSION;
# - lintian reports nothing above informational;
# - each package holds its files in their places (the table below);
# - the packages' programs and Python package run from their unpacked files.
cmake_minimum_required(VERSION 3.25)
include(${SOURCE_DIR}/cmake/packaging_check.cmake)
file(REMOVE_RECURSE "${WORK}")
checkout_copy("${SOURCE_DIR}" "${WORK}/src")

run_checked("${WORK}/src" dpkg-parsechangelog -S Version)
string(STRIP "${out}" version)
if(NOT version STREQUAL VERSION)
    message(FATAL_ERROR "debian/changelog is at ${version}, the project at ${VERSION}")
endif()

set(ENV{DEB_BUILD_OPTIONS} "nocheck parallel=${JOBS}")
run_checked("${WORK}/src" dpkg-buildpackage -us -uc -b -Pnocheck)
execute_process(COMMAND dpkg-architecture -q DEB_HOST_ARCH OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND dpkg-architecture -q DEB_HOST_MULTIARCH OUTPUT_VARIABLE multiarch
                OUTPUT_STRIP_TRAILING_WHITESPACE)

# lintian's own exit status covers errors and warnings; its output is
# checked as well, so an error it only prints is not missed either.
execute_process(COMMAND lintian --fail-on error,warning "${WORK}/cordic-bench_${version}_${arch}.changes"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0 OR out MATCHES "(^|\n)[EW]: ")
    message(FATAL_ERROR "lintian finds more than information (${status}):\n${out}")
endif()
message(STATUS "lintian:\n${out}")

# Each package and what it must hold, in Debian's places.
set(packages
    "cordic-bench:${arch}|usr/bin/cordic-bench|usr/bin/cordic-report|usr/share/man/man1/cordic-bench.1.gz|usr/share/man/man1/cordic-report.1.gz|usr/share/doc/cordic-bench/README.md.gz|usr/share/doc/cordic-bench/accuracy.md.gz|usr/share/doc/cordic-bench/copyright|usr/share/cordic/cordic-report.schema.json|usr/share/bash-completion/completions/cordic-report|usr/share/zsh/vendor-completions/_cordic-report"
    "libcordic1:${arch}|usr/lib/${multiarch}/libcordic.so.1|usr/share/doc/libcordic1/copyright"
    "libcordic-dev:${arch}|usr/include/cordic/cordic.h|usr/lib/${multiarch}/libcordic.so|usr/lib/${multiarch}/pkgconfig/cordic.pc|usr/lib/${multiarch}/cmake/cordic/cordicConfig.cmake|usr/share/man/man3/cordic.3.gz|usr/share/man/man3/cordic_sin_cos.3.gz"
    "python3-cordic:${arch}|usr/lib/python3/dist-packages/cordic/__init__.py|usr/lib/python3/dist-packages/cordic/__init__.pyi|usr/lib/python3/dist-packages/cordic/py.typed"
    "cordic-rtl:all|usr/share/cordic/rtl/cordic_pipelined.v|usr/share/cordic/rtl/cordic_iterative.v|usr/share/cordic/rtl/files.f|usr/share/cordic/rtl/costs.csv"
)
set(root "${WORK}/root")
foreach(row IN LISTS packages)
    string(REPLACE "|" ";" row "${row}")
    list(POP_FRONT row package)
    string(REPLACE ":" "_${version}_" deb "${package}")
    run_checked("${WORK}/src" dpkg-deb -x "${WORK}/${deb}.deb" "${root}")
    run_checked("${WORK}/src" dpkg-deb -c "${WORK}/${deb}.deb")
    foreach(path IN LISTS row)
        string(FIND "${out}" " ./${path}\n" at)
        string(FIND "${out}" " ./${path} -> " link_at)  # a symbolic link
        if(at EQUAL -1 AND link_at EQUAL -1)
            message(FATAL_ERROR "${deb}.deb does not hold /${path}:\n${out}")
        endif()
    endforeach()
endforeach()

# Run from the unpacked files: the programs and the Python package, with the
# shared engine from libcordic1.
set(ENV{LD_LIBRARY_PATH} "${root}/usr/lib/${multiarch}")
set(ENV{PYTHONPATH} "${root}/usr/lib/python3/dist-packages")
run_checked("${WORK}/src" "${root}/usr/bin/cordic-report" --version)
run_checked("${WORK}/src" /usr/bin/python3 -c "import cordic\nprint(cordic.__file__, cordic.sin_cos(8192))")
if(NOT out MATCHES "^${root}/usr/lib/python3/dist-packages/cordic/__init__.py \\(11586, 11585\\)")
    message(FATAL_ERROR "the packaged cordic module gave: ${out}")
endif()
