# The package as pip builds it from a checkout: the tracked (and new,
# unignored) files of SOURCE_DIR are copied to WORK, so the build leaves
# the source tree alone; `pip install --no-build-isolation --no-index .` in
# a venv that sees the distribution's NumPy, setuptools, pybind11 and
# pytest (PYTHON -m venv --system-site-packages); then help(cordic) must
# show the signatures, TEST must pass on the installed package, and
# `pip uninstall` must take it away again.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
include(${SOURCE_DIR}/cmake/packaging_check.cmake)
checkout_copy("${SOURCE_DIR}" "${WORK}/src")

set(venv "${WORK}/venv")
run_checked("${WORK}" "${PYTHON}" -m venv --system-site-packages "${venv}")
set(ENV{CMAKE_BUILD_PARALLEL_LEVEL} 2)
run_checked("${WORK}" "${venv}/bin/python" -m pip install --no-build-isolation --no-index "${WORK}/src")
run_checked("${WORK}" "${venv}/bin/python" -c "import cordic\nhelp(cordic)")
foreach(expected IN ITEMS "sin_cos_many(angles, out=None, format=None)" "trace(angle, format=None)" "as_signed16(values)"
                        "VERSION")
    string(FIND "${out}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "help(cordic) does not show ${expected}:\n${out}")
    endif()
endforeach()
set(ENV{CORDIC_SOURCE_DIR} "${SOURCE_DIR}")
unset(ENV{PYTHONPATH})
run_checked("${WORK}" "${venv}/bin/python" -m pytest -q -p no:cacheprovider -W error "${TEST}")
run_checked("${WORK}" "${venv}/bin/python" -m pip uninstall -y cordic)
# The venv sees the system's packages, where a cordic may be installed
# apart from this one (the Debian package): what must be gone is the venv's.
execute_process(COMMAND "${venv}/bin/python" -c "import cordic; print(cordic.__file__)" WORKING_DIRECTORY "${WORK}"
                RESULT_VARIABLE status OUTPUT_VARIABLE where ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
if(status EQUAL 0)
    string(FIND "${where}" "${venv}/" in_venv)
    if(in_venv EQUAL 0)
        message(FATAL_ERROR "pip uninstall cordic left a cordic to import: ${where}")
    endif()
endif()
