#!/usr/bin/env bash
# Builds cordic-report (optimised) and runs it with the arguments given, for
# example:  ./report.sh --plot=docs/accuracy.svg
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
need_packages cmake ninja-build g++ pkg-config libncurses-dev libmpfr-dev libcairo2-dev libfftw3-dev nlohmann-json3-dev

quietly cmake --preset report
quietly cmake --build --preset report
exec ./build/report/report/cordic-report "$@"
