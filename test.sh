#!/usr/bin/env bash
# Builds everything and runs every test: the unit, end-to-end, soak,
# install, Python and hardware (the Verilog modules on every angle) tests in
# the optimised build and again under AddressSanitizer and
# UndefinedBehaviorSanitizer (the optimised build also runs the portable
# engine's exhaustive check on an ATmega328P under simavr, a Cortex-M0 under
# qemu-system-arm, RISC-V rv32imc under qemu-system-riscv32 and an 8051
# under s51), the engine's exhaustive check built for 32-bit ARM and AArch64
# Linux and run under qemu-arm and qemu-aarch64, the same check and a
# firmware for a bare Cortex-M4 run under qemu-system-arm, then the two fuzz
# targets (the keys typed, the import of a port's dump) for a minute between
# them (CORDIC_FUZZ_SECONDS).  Warnings are errors with --werror (as CI runs it).
# The C++ sources are checked against the committed .clang-format first.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
need_packages cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev libncurses-dev libvterm-dev \
    clang libclang-rt-dev libmpfr-dev libcairo2-dev libfftw3-dev nlohmann-json3-dev groff-base mandoc \
    g++-arm-linux-gnueabihf qemu-user clang-format iverilog python3 python3-jsonschema \
    gcc-arm-none-eabi libnewlib-arm-none-eabi libstdc++-arm-none-eabi-newlib qemu-system-arm \
    python3-dev python3-numpy python3-pybind11 pybind11-dev python3-pytest python3-setuptools python3-venv man-db bash-completion zsh \
    dpkg-dev debhelper dh-python lintian
# The report's CI forms: the example CI files read with PyYAML, the HTML page
# loaded in headless Chromium.
need_packages python3-yaml chromium
# The RTL checks (rtl/): Verilator, Yosys (with ABC, for the formal proofs)
# and GHDL (the VHDL modules), beside Icarus Verilog above.
need_packages verilator yosys ghdl
# The engine on the small processors (tests/targets/, in the release tests)
# and on AArch64: their compilers, C libraries and simulators.
need_packages gcc-avr avr-libc simavr sdcc sdcc-ucsim qemu-system-misc gcc-riscv64-unknown-elf \
    picolibc-riscv64-unknown-elf gcc-aarch64-linux-gnu g++-aarch64-linux-gnu

werror=OFF
for arg in "$@"; do
    case "$arg" in
        --werror) werror=ON ;;
        *) echo "usage: ./test.sh [--werror]" >&2; exit 2 ;;
    esac
done

echo "== format"
if ! git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror; then
    echo "format: FAILED (clang-format -i the files above)"
    exit 1
fi
jobs=$(nproc)

for preset in release sanitize; do
    echo "== $preset: build"
    quietly cmake --preset "$preset" -DCORDIC_WERROR="$werror"
    cmake --build --preset "$preset" -j "$jobs"
    echo "== $preset: tests"
    ctest --preset "$preset" -j "$jobs"
done

echo "== arm: build and check the engine"
quietly cmake --preset arm -DCORDIC_WERROR="$werror"
cmake --build --preset arm -j "$jobs"
ctest --preset arm
quietly cmake --install build/arm --prefix build/arm/prefix

# AArch64 Linux under qemu-aarch64: the whole engine, its NEON batch form
# among them, through the same exhaustive check as every target.
echo "== aarch64: build and check the engine"
quietly cmake --preset aarch64 -DCORDIC_WERROR="$werror"
cmake --build --preset aarch64 -j "$jobs"
ctest --preset aarch64

# The engine on a bare Cortex-M4 (mps2-an386 under qemu-system-arm, through
# semihosting): its exhaustive check, the C consumer, and the firmware's
# sizes from its own build.
echo "== cortex-m4: build, check the engine and size the firmware"
quietly cmake --preset cortex-m4 -DCORDIC_WERROR="$werror"
cmake --build --preset cortex-m4 -j "$jobs"
ctest --preset cortex-m4

echo "== fuzz: build"
quietly cmake --preset fuzz -DCORDIC_WERROR="$werror"
cmake --build --preset fuzz -j "$jobs"
quietly cmake --install build/fuzz --prefix build/fuzz/prefix
# Each fuzzer adds what it finds to its first corpus folder: a copy, so the
# committed seeds stay as they are.  The time is shared between the two.
seconds=${CORDIC_FUZZ_SECONDS:-60}
share=$(( (seconds + 1) / 2 ))
for target in input:corpus import:import_corpus; do
    name=${target%%:*}
    seeds=${target#*:}
    rm -rf "build/fuzz/$seeds"
    cp -r "tests/fuzz/$seeds" "build/fuzz/$seeds"
    echo "== fuzz: cordic_${name}_fuzz, ${share} s"
    if ! "build/fuzz/tests/fuzz/cordic_${name}_fuzz" -max_total_time="$share" -timeout=5 -print_final_stats=1 \
        -artifact_prefix="build/fuzz/${name}-" "build/fuzz/$seeds" >"build/fuzz/${name}.log" 2>&1; then
        tail -n 60 "build/fuzz/${name}.log"
        echo "fuzz: FAILED (the input that failed is build/fuzz/${name}-*)"
        exit 1
    fi
    grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "build/fuzz/${name}.log"
done
