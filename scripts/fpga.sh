#!/usr/bin/env bash
# The RTL modules on iCE40 FPGAs: each synthesised by `yosys synth_ice40`
# and placed and routed by `nextpnr-ice40` for an HX8K (ct256 package) and
# an UP5K (sg48), over several seeds; prints, per module and device, the
# logic cells, LUTs, carries, flip-flops and DSP blocks used and the maximum
# frequency over the seeds (median, lowest, highest).  The modules' 52 pins
# do not fit the SG48's 39, so on the UP5K each is measured inside
# rtl/fpga/cordic_harness.v (an LFSR feeding the angle, the outputs reduced
# to one pin); the script shows the module's own failure to place there
# first.  The AXI4-Stream wrapper (rtl/cordic_axis.v) of each core is
# measured on the HX8K too.  SEEDS (default 8) seeds a figure, at most 3
# place-and-route runs at once.  Everything goes to build/fpga/; the table
# also to build/fpga/figures.md.  About a minute in all.
#
# scripts/fpga.sh --costs: instead, the cost of each member of the family
# (MEMBERS, default the table of rtl_members: 16/16/14 12/12/10 18/18/16
# 20/20/18) for both modules, the logic cells and the median clock over the
# seeds on the HX8K (the bare module) and the UP5K (in the harness), written
# to rtl/costs.csv, the figures the family's explorer reads.  A few
# minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
need_packages yosys nextpnr-ice40 fpga-icestorm

out=build/fpga
mkdir -p "$out"
seeds=${SEEDS:-8}
rtl=rtl
sources="$rtl/cordic_pipelined.v $rtl/cordic_iterative.v $rtl/cordic_axis.v $rtl/fpga/cordic_harness.v"
# The clock each timing report is checked against, per module and device
# (--timing-allow-fail: a figure below it is reported, not an error).
declare -A ask=([pipelined,hx8k]=160 [iterative,hx8k]=110 [pipelined,up5k]=70 [iterative,up5k]=45)

echo "== $(yosys -V); $(nextpnr-ice40 --version 2>&1 | head -n 1)"

# synth TOP NAME [CHPARAM]: the netlist as JSON and the cell counts.
synth() {
    local top=$1 name=$2 param=${3:-}
    yosys -q -l "$out/$name.yosys.log" -p "read_verilog $sources; $param synth_ice40 -top $top -json $out/$name.json; tee -q -o $out/$name.stat stat" \
        >/dev/null
}

# cells NAME KIND...: the sum of the yosys cell counts of those kinds.
cells() {
    local name=$1
    shift
    local pattern
    pattern=$(printf '|%s' "$@")
    awk -v p="^(${pattern:1})\$" '$1 ~ p {n += $2} END {print n + 0}' "$out/$name.stat"
}

# pnr NAME DEVICE PACKAGE MHZ SEED: one place and route; its log.
pnr() {
    local name=$1 device=$2 package=$3 mhz=$4 seed=$5
    nextpnr-ice40 "--$device" --package "$package" --json "$out/$name.json" --pcf-allow-unconstrained \
        --freq "$mhz" --seed "$seed" --timing-allow-fail --asc "$out/$name.$device.$seed.asc" \
        -l "$out/$name.$device.$seed.log" -q >/dev/null 2>&1
}

# measure NAME DEVICE PACKAGE MHZ: every seed; sets lc (logic cells) and
# median, low, high (MHz over the seeds).
measure() {
    local name=$1 device=$2 package=$3 mhz=$4
    local seed running=0
    for seed in $(seq 1 "$seeds"); do
        pnr "$name" "$device" "$package" "$mhz" "$seed" &
        running=$((running + 1))
        if [ "$running" -eq 3 ]; then
            wait -n
            running=$((running - 1))
        fi
    done
    wait
    local mhz_list
    # The last "Max frequency" line of a log is the routed design's.
    mhz_list=$(for seed in $(seq 1 "$seeds"); do
        grep 'Max frequency for clock' "$out/$name.$device.$seed.log" | tail -n 1 | sed -E 's/.*: ([0-9.]+) MHz.*/\1/'
    done | sort -n)
    lc=$(grep -E '^Info:[[:space:]]+ICESTORM_LC:[[:space:]]+[0-9]+/' "$out/$name.$device.1.log" | tail -n 1 | awk '{print $3}' | tr -d /)
    read -r median low high < <(echo "$mhz_list" | awk '{v[NR] = $1} END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.1f %.1f %.1f\n", m, v[1], v[NR]}')
}

# figures NAME DEVICE PACKAGE MHZ LABEL: every seed, then one table row.
figures() {
    local name=$1 device=$2 package=$3 mhz=$4 label=$5
    measure "$name" "$device" "$package" "$mhz"
    printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$label" "$device $package" "$lc" \
        "$(cells "$name" SB_LUT4)" "$(cells "$name" SB_CARRY)" \
        "$(cells "$name" SB_DFF SB_DFFE SB_DFFSR SB_DFFSS SB_DFFR SB_DFFS SB_DFFESR SB_DFFESS SB_DFFER SB_DFFES)" \
        "$(cells "$name" SB_MAC16)" "$median" "$low" "$high" "$seeds" | tee -a "$out/figures.md"
}

started=$(date +%s)
if [ "${1:-}" = "--costs" ]; then
    csv=rtl/costs.csv
    {
        echo "# The cost of each member of the family on iCE40 FPGAs, written by"
        echo "# scripts/fpga.sh --costs ($(yosys -V | cut -d' ' -f1-2), nextpnr-ice40 $(nextpnr-ice40 --version 2>&1 | head -n 1 | sed 's/.*(\(.*\)).*/\1/'))."
        echo "# Logic cells (nextpnr) and the clock, median over $seeds seeds, of each module:"
        echo "# on the HX8K (ct256) the bare module, on the UP5K (sg48) the module in"
        echo "# rtl/fpga/cordic_harness.v (the module's pins do not fit the package)."
        echo "value_bits,angle_bits,steps,module,device,logic_cells,mhz_median,seeds"
    } >"$out/costs.csv"
    for member in ${MEMBERS:-16/16/14 12/12/10 18/18/16 20/20/18}; do
        IFS=/ read -r w p n <<<"$member"
        tag="${w}_${p}_${n}"
        for module in pipelined iterative; do
            iterative=0
            [ "$module" = iterative ] && iterative=1
            set_member="chparam -set VALUE_BITS $w -set ANGLE_BITS $p -set STEPS $n"
            synth "cordic_$module" "${module}_$tag" "$set_member cordic_$module;"
            synth cordic_harness "harness_${module}_$tag" "$set_member -set ITERATIVE $iterative cordic_harness;"
            measure "${module}_$tag" hx8k ct256 "${ask[$module,hx8k]}"
            echo "$w,$p,$n,$module,hx8k,$lc,$median,$seeds" | tee -a "$out/costs.csv"
            measure "harness_${module}_$tag" up5k sg48 "${ask[$module,up5k]}"
            echo "$w,$p,$n,$module,up5k,$lc,$median,$seeds" | tee -a "$out/costs.csv"
        done
    done
    cp "$out/costs.csv" "$csv"
    echo "== $csv; $(($(date +%s) - started)) s in all"
    exit 0
fi
synth cordic_pipelined pipelined
synth cordic_iterative iterative
synth cordic_harness harness_pipelined "chparam -set ITERATIVE 0 cordic_harness;"
synth cordic_harness harness_iterative "chparam -set ITERATIVE 1 cordic_harness;"
synth cordic_axis axis_pipelined "chparam -set ITERATIVE 0 cordic_axis;"
synth cordic_axis axis_iterative "chparam -set ITERATIVE 1 cordic_axis;"

echo "== the module's own 52 pins on the UP5K's SG48:"
if pnr pipelined up5k sg48 60 1; then
    echo "  placed (not expected)"
else
    echo "  $(grep -m 1 ERROR "$out/pipelined.up5k.1.log")"
fi

header='| design | device | logic cells | LUTs | carries | flip-flops | DSP blocks | MHz median | lowest | highest | seeds |'
echo "$header" | tee "$out/figures.md"
echo '|---|---|---|---|---|---|---|---|---|---|---|' | tee -a "$out/figures.md"
figures pipelined hx8k ct256 "${ask[pipelined,hx8k]}" cordic_pipelined
figures iterative hx8k ct256 "${ask[iterative,hx8k]}" cordic_iterative
figures harness_pipelined up5k sg48 "${ask[pipelined,up5k]}" "cordic_pipelined in the harness"
figures harness_iterative up5k sg48 "${ask[iterative,up5k]}" "cordic_iterative in the harness"
figures axis_pipelined hx8k ct256 "${ask[pipelined,hx8k]}" "cordic_axis, pipelined"
figures axis_iterative hx8k ct256 "${ask[iterative,hx8k]}" "cordic_axis, iterative"

# The routed design packs into a bitstream.
icepack "$out/pipelined.hx8k.1.asc" "$out/pipelined.hx8k.bin"
echo "== bitstream: $out/pipelined.hx8k.bin ($(stat -c %s "$out/pipelined.hx8k.bin") bytes); $(($(date +%s) - started)) s in all"
