#!/usr/bin/env bash
# The engine on a Cortex-M4: its code and table sizes as
# `arm-none-eabi-g++ -Os -mcpu=cortex-m4 -mthumb` builds them, and the
# instructions one cordic_sin_cos call executes, counted twice: in the
# disassembly of the branch-free path, and in an instruction trace of a bare
# program (scripts/cortex-m4/) run under qemu-system-arm on the Cortex-M4
# board mps2-an386.  Everything goes to build/cortex-m4/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
need_packages gcc-arm-none-eabi libstdc++-arm-none-eabi-newlib libnewlib-arm-none-eabi qemu-system-arm

out=build/cortex-m4
mkdir -p "$out"
target=(-Os -mcpu=cortex-m4 -mthumb)
sin_cos=_Z14cordic_sin_costRsS_             # cordic_sin_cos(uint16_t, int16_t&, int16_t&)
rotate=_Z13cordic_rotateILi14EEvtsPKsRsS2_  # cordic_rotate<14>, which it calls

echo "== $(arm-none-eabi-g++ --version | head -n 1)"
echo "== the engine's object: arm-none-eabi-g++ -std=c++20 ${target[*]} -c cordic/cordic.cpp"
arm-none-eabi-g++ -std=c++20 "${target[@]}" -I. -c cordic/cordic.cpp -o "$out/cordic.o"
arm-none-eabi-size -A "$out/cordic.o" | awk '$1 ~ /^\.(text|rodata|data|bss)/ {sum[$1 ~ /^\.text/ ? ".text (all functions)" : $1] += $2}
    END {for (s in sum) printf "  %-22s %5d bytes\n", s, sum[s]}' | sort
echo "  by symbol (bytes):"
arm-none-eabi-nm -S --size-sort -C "$out/cordic.o" | while read -r _ size kind name; do
    printf "  %6d  %s %s\n" $((16#$size)) "$kind" "$name"
done

echo "== a bare program that calls cordic_init and cordic_sin_cos (unused code removed)"
arm-none-eabi-g++ -std=c++20 "${target[@]}" -fno-exceptions -fno-rtti -ffunction-sections -fdata-sections -I. \
    -nostartfiles -T scripts/cortex-m4/link.ld -Wl,--gc-sections --specs=nano.specs --specs=nosys.specs \
    scripts/cortex-m4/start.cpp cordic/cordic.cpp -lm -o "$out/engine.elf"
arm-none-eabi-size "$out/engine.elf"
text=$(arm-none-eabi-size "$out/engine.elf" | awk 'NR == 2 {print $1}')
engine=0
while read -r _ size kind name; do
    printf "  %6d  %s %s\n" $((16#$size)) "$kind" "$name"
    case "$kind" in [tTwW]) engine=$((engine + 16#$size)) ;; esac
done < <(arm-none-eabi-nm -S --size-sort -C "$out/engine.elf" | grep -E ' (cordic_|void cordic_)')
echo "  the engine's code: $engine bytes of the $text; the rest is the start-up code, and the C library's"
echo "  atan, sqrt and soft double-precision arithmetic that cordic_init uses"
arm-none-eabi-objdump -d --no-show-raw-insn "$out/engine.elf" >"$out/engine.dis"

# Instructions from a function's label to its return, and what in between
# could branch.
count() {
    awk -v f="<$1>:" '$2 == f {on = 1; next} on && /^$/ {exit}
        on && $1 ~ /:$/ && $2 !~ /^\./ && $2 != "nop" {n++; if ($2 ~ /^(b|bl|blx|bx|cbz|cbnz|it|tbb|tbh)$|^b[a-z][a-z]$|^b\.|^it/) branch = branch " " $2 " " $3}
        END {printf "%d instructions, %s\n", n, branch ? "branching by" branch " before the return" : "no branch before the return"}' "$out/engine.dis"
}
echo "== counted in the disassembly"
echo "  cordic_sin_cos:    $(count "$sin_cos")"
echo "  cordic_rotate<14>: $(count "$rotate")"

echo "== executed, traced one instruction at a time under qemu-system-arm -M mps2-an386"
timeout 300 qemu-system-arm -M mps2-an386 -nographic -monitor none -serial none \
    -semihosting-config enable=on,target=native -kernel "$out/engine.elf" \
    -singlestep -d exec,nochain -D "$out/trace.log"
echo "  the program's check of 45 degrees: passed"
# One call: a run of trace lines inside the two functions.
awk -v a="$sin_cos" -v b="$rotate" '{inside = $NF == a || $NF == b}
    inside {n++} !inside && n {calls[++k] = n; n = 0}
    END {if (n) calls[++k] = n; line = ""; for (i = 1; i <= k; ++i) line = line " " calls[i];
         printf "  instructions per call, for the angles 8192 0 10923 16384 40000 65535:%s\n", line}' "$out/trace.log"
awk -v a="$sin_cos" '$NF == "_Z11cordic_initv" {on = 1} $NF == a {exit} on {n++}
    END {printf "  cordic_init, once, with its soft-float atan and sqrt: %d instructions\n", n}' "$out/trace.log"
