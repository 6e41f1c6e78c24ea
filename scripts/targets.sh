#!/usr/bin/env bash
# What one call of the portable engine costs on each small target, beside
# the target's C library sine and cosine on the same 256 angles
# (firmware/cost.c), and the engine's code size, for docs/performance.md:
#   - ATmega328P, avr-gcc -O2 and avr-libc, under simavr: cycles by Timer 1;
#   - RISC-V rv32imc, riscv64-unknown-elf-gcc -O2 and picolibc, under
#     qemu-system-riscv32 -icount shift=0: retired instructions (minstret);
#   - 8051, SDCC --opt-code-speed (large model) and its float library, under
#     s51: machine cycles by Timer 0 (about a minute);
#   - Cortex-M0 (micro:bit) and Cortex-M4 (mps2-an386, with soft floating
#     point and again with its FPU), arm-none-eabi-gcc -O2 and newlib, under
#     qemu-system-arm: instructions from a trace of one
#     instruction per translation block, between calls of a marker function
#     (the engine alone: the instructions inside its own functions).
# Everything goes to build/targets/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
need_packages gcc-avr avr-libc simavr sdcc sdcc-ucsim qemu-system-misc gcc-riscv64-unknown-elf \
    picolibc-riscv64-unknown-elf gcc-arm-none-eabi libnewlib-arm-none-eabi qemu-system-arm

out=build/targets
mkdir -p "$out"
src=(-I. -Icordic/include/cordic)

size_of() { # ELF, nm, names...: the sizes of the named functions
    local elf=$1 nm=$2; shift 2
    local line=""
    for name in "$@"; do
        while read -r address size kind symbol; do
            [ "$symbol" = "$name" ] && line+="$name $((16#$size)) bytes; "
        done < <("$nm" -S --defined-only "$elf")
    done
    echo "$line"
}

echo "== ATmega328P: $(avr-gcc --version | head -n 1)"
avr-gcc -mmcu=atmega328p -O2 -std=c99 -ffunction-sections -fdata-sections -Wl,--gc-sections "${src[@]}" \
    firmware/cost.c firmware/avr/board.c cordic/cordic.c -lm -o "$out/avr_cost.elf"
simavr -m atmega328p -f 16000000 "$out/avr_cost.elf" 2>&1 | grep -a ": " | sed 's/\x1b\[[0-9;]*m//g; s/\.$//'
echo "  code: $(size_of "$out/avr_cost.elf" avr-nm cordic_sin_cos)"

echo "== RISC-V rv32imc: $(riscv64-unknown-elf-gcc --version | head -n 1)"
riscv64-unknown-elf-gcc --specs=picolibc.specs --oslib=semihost -march=rv32imc -mabi=ilp32 -O2 -std=c99 \
    -ffunction-sections -fdata-sections "${src[@]}" firmware/cost.c firmware/riscv/board.c cordic/cordic.c -lm \
    -Wl,--defsym=__flash=0x80000000,--defsym=__flash_size=0x100000 \
    -Wl,--defsym=__ram=0x80100000,--defsym=__ram_size=0x100000 -o "$out/riscv_cost.elf"
qemu-system-riscv32 -M virt -nographic -monitor none -serial none -bios none \
    -semihosting-config enable=on,target=native -icount shift=0 -kernel "$out/riscv_cost.elf" </dev/null
echo
echo "  code: $(size_of "$out/riscv_cost.elf" riscv64-unknown-elf-nm cordic_sin_cos cordic_rotate)"

for cpu in cortex-m0 cortex-m4 cortex-m4f; do
    case $cpu in
        cortex-m0) board=microbit script=microbit.ld flags=(-mcpu=cortex-m0) ;;
        cortex-m4) board=mps2-an386 script=mps2_an386.ld flags=(-mcpu=cortex-m4) ;;
        # The same board with its floating-point unit in use (the start-up
        # enables it): a Cortex-M4F.
        cortex-m4f) board=mps2-an386 script=mps2_an386.ld
            flags=(-mcpu=cortex-m4 -mfloat-abi=hard -mfpu=fpv4-sp-d16) ;;
    esac
    echo "== $cpu ($board): $(arm-none-eabi-gcc --version | head -n 1)"
    elf=$out/${cpu}_cost.elf
    arm-none-eabi-gcc "${flags[@]}" -mthumb -O2 -std=c99 -ffunction-sections -fdata-sections "${src[@]}" \
        -DCOST_MARKERS firmware/cost.c tests/cross/board_hosted.c firmware/board.c cordic/cordic.c -lm -nostartfiles \
        -Lfirmware -T$script --specs=nano.specs --specs=rdimon.specs -Wl,--gc-sections -o "$elf"
    qemu-system-arm -M $board -nographic -monitor none -serial none -semihosting-config enable=on,target=native \
        -kernel "$elf" -singlestep -d exec,nochain -D "$out/${cpu}_trace.log" </dev/null >/dev/null
    mark=$(arm-none-eabi-nm "$elf" | awk '$3 == "cost_mark" {print tolower($1)}' | sed 's/^0*//')
    ranges=""
    while read -r address size kind name; do
        case "$name" in cordic_sin_cos | cordic_rotate) ranges+="$((16#$address)) $((16#$address + 16#$size)) " ;; esac
    done < <(arm-none-eabi-nm -S --defined-only "$elf")
    # Between consecutive entries of the marker: the engine (counted inside
    # its own functions), sin + cos and sinf + cosf (everything between the
    # marks, the measuring's own few instructions with them), then the
    # loop's own work.
    awk -v mark="$mark" -v ranges="$ranges" '
        function hex(s,   v, i) {v = 0; s = tolower(s); for (i = 1; i <= length(s); ++i) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1; return v}
        function span(name, a, n,   i, lo, hi) {lo = 1e9; hi = 0; for (i = 1; i <= n; ++i) {if (a[i] < lo) lo = a[i]; if (a[i] > hi) hi = a[i]}
                                                 printf "%s: %d%s instructions\n", name, lo, (hi > lo ? " to " hi : "")}
        BEGIN {n = split(ranges, r, " "); for (i = 1; i + 1 <= n; i += 2) {low[i] = r[i]; high[i] = r[i + 1]}}
        /^Trace/ {split($4, f, "/"); pc = tolower(f[2]); sub(/^0+/, "", pc)
                  inside = 0; v = hex(pc); for (i in low) if (v >= low[i] && v < high[i]) inside = 1
                  if (inside) engine++
                  if (pc == mark) {if (seen) {phase = (seen - 1) % 4; if (phase == 0) e[++ne] = engine; if (phase == 1) d[++nd] = c; if (phase == 2) fl[++nf] = c}
                                   seen++; c = 0; engine = 0} else c++}
        END {span("cordic_sin_cos, inside the engine", e, ne); span("sin + cos (double)", d, nd); span("sinf + cosf (float)", fl, nf)}' "$out/${cpu}_trace.log"
    echo "  code: $(size_of "$elf" arm-none-eabi-nm cordic_sin_cos cordic_rotate)"
done

echo "== 8051: $(sdcc --version | head -n 1)"
rm -rf "$out/mcs51" && mkdir -p "$out/mcs51"
for file in firmware/cost.c firmware/mcs51/board.c cordic/cordic.c; do
    (cd "$out/mcs51" && sdcc -mmcs51 --model-large --std-c99 --opt-code-speed -I../../.. -I../../../cordic/include/cordic \
        -c "../../../$file" 2>&1 | grep -v "warning 93" || true)
done
(cd "$out/mcs51" && sdcc -mmcs51 --model-large --xram-size 65535 --code-size 65536 cost.rel board.rel cordic.rel -o cost.ihx)
s51 -t 8052 -g -S out=/dev/stdout -I 'if=xram[0xffff]' -e run -e quit "$out/mcs51/cost.ihx" </dev/null 2>/dev/null |
    tr -d '\r' | grep -a -E "^(cordic|sinf)"
start=$(awk '$3 == "_cordic_sin_cos" {print $2}' "$out/mcs51/cost.map")
end=$(awk '$3 == "_cordic_sin_cos_many" {print $2}' "$out/mcs51/cost.map")
echo "  code: cordic_sin_cos $((16#$end - 16#$start)) bytes (the rotation inlined)"
