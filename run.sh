#!/usr/bin/env bash
# Builds cordic-bench (optimised, program only) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
need_packages cmake ninja-build g++ pkg-config libncurses-dev

quietly cmake --preset app
quietly cmake --build --preset app
exec ./build/app/app/cordic-bench
