#!/usr/bin/env bash
# The engine on a Cortex-M4: the cortex-m4 preset's firmware (firmware/sizes.cpp
# built by arm-none-eabi-g++ -Os for -mcpu=cortex-m4 -mthumb), its sizes as
# that build reports them (firmware/size.cmake), and the instructions one
# cordic_sin_cos call executes, counted in an instruction trace of the
# firmware under qemu-system-arm on the Cortex-M4 board mps2-an386.  The
# engine's functions are found by name in the firmware's own symbol table.
# Everything goes to build/cortex-m4/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
need_packages cmake ninja-build gcc-arm-none-eabi libstdc++-arm-none-eabi-newlib libnewlib-arm-none-eabi qemu-system-arm

out=build/cortex-m4
elf=$out/firmware/cordic_firmware.elf
quietly cmake --preset cortex-m4
cmake --build --preset cortex-m4 >/dev/null
echo "== $(arm-none-eabi-g++ --version | head -n 1)"
ctest --preset cortex-m4 -R cordic_firmware_size >/dev/null
cat "$out/firmware/firmware_size.txt"

# The address range of each engine function, by its demangled name; the
# trace below counts the instructions executed inside them.
ranges=""
while read -r address size kind name rest; do
    case "$kind" in [tTwW]) ;; *) continue ;; esac
    case "$name $rest" in cordic_sin_cos* | "void cordic_rotate<"*) ;; *) continue ;; esac
    ranges+="$((16#$address)) $((16#$address + 16#$size)) "
done < <(arm-none-eabi-nm -S -C --defined-only "$elf")
[ -n "$ranges" ] || { echo "no engine function in $elf" >&2; exit 1; }

echo "== executed, traced one instruction at a time under qemu-system-arm -M mps2-an386"
timeout 300 qemu-system-arm -M mps2-an386 -nographic -monitor none -serial none \
    -semihosting-config enable=on,target=native -kernel "$elf" \
    -singlestep -d exec,nochain -D "$out/trace.log"
echo "  the firmware's check of 45 degrees: passed"
# One call: a run of trace lines whose program counter is inside the engine.
awk -v ranges="$ranges" 'function hex(s,   v, i) {v = 0; s = tolower(s); for (i = 1; i <= length(s); ++i) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1; return v}
    BEGIN {n = split(ranges, r, " "); for (i = 1; i + 1 <= n; i += 2) {lo[i] = r[i]; hi[i] = r[i + 1]}}
    /^Trace/ {split($4, f, "/"); pc = hex(f[2]); inside = 0
              for (i in lo) if (pc >= lo[i] && pc < hi[i]) inside = 1
              if (inside) c++; else if (c) {calls[++k] = c; c = 0}}
    END {if (c) calls[++k] = c; line = ""; for (i = 1; i <= k; ++i) line = line " " calls[i];
         printf "  instructions per call, for the angles 8192 0 10923 16384 40000 65535:%s\n", line}' "$out/trace.log"
