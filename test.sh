#!/usr/bin/env bash
# Builds everything and runs every test: first in the optimised build, then
# under AddressSanitizer and UndefinedBehaviorSanitizer.  Warnings are errors
# when CI is set.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
need_packages cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev libncurses-dev libvterm-dev

werror=OFF
[ -n "${CI:-}" ] && werror=ON
jobs=$(nproc)

for preset in release sanitize; do
    echo "== $preset: build"
    cmake --preset "$preset" -DCORDIC_WERROR="$werror" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    echo "== $preset: tests"
    ctest --preset "$preset" -j "$jobs"
done
