#!/usr/bin/env python3
"""The ratios of cordic-benchmarks over rounds taken in separate processes.

One process's rounds share its memory layout (where the loader put the
stack, the heap and the tables) and the order the harness runs them in, so
their spread says nothing of either.  This runs the program PROCESSES times,
each with Google Benchmark's random interleaving (the repetitions of all the
ratios shuffled together, a new order in every process), and gives each
ratio's median with the lowest and highest round over all of them, and the
lowest and highest of the processes' own medians.

Usage: rounds_in_processes.py BENCHMARKS [PROCESSES [ROUNDS]]
  (5 processes of 3 rounds unless given; pin it with taskset, which the
  processes inherit)
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile


def rounds_of_one_process(program, rounds, out):
    subprocess.run(
        [program, "--benchmark_filter=^(ratio/|run/clock$)", f"--benchmark_repetitions={rounds}",
         "--benchmark_enable_random_interleaving=true", "--benchmark_format=json",
         f"--benchmark_out={out}", "--benchmark_out_format=json"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    with open(out, encoding="utf-8") as f:
        runs = json.load(f)["benchmarks"]
    ratios = {}
    clock = []
    for run in runs:
        if run.get("run_type") != "iteration" or run.get("error_occurred"):
            continue
        name = run["run_name"]
        if name.startswith("ratio/") and "ratio" in run:
            ratios.setdefault(name[len("ratio/"):], []).append(run["ratio"])
        elif name == "run/clock":
            clock.append(1e-9 / run["per_item"])
    return ratios, clock


def main():
    if not 2 <= len(sys.argv) <= 4:
        sys.exit(__doc__)
    program = sys.argv[1]
    processes = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    every = {}
    medians = {}
    clocks = []
    with tempfile.TemporaryDirectory() as folder:
        for p in range(processes):
            ratios, clock = rounds_of_one_process(program, rounds, os.path.join(folder, f"run{p}.json"))
            clocks += clock
            for name, values in ratios.items():
                every.setdefault(name, []).extend(values)
                medians.setdefault(name, []).append(statistics.median(values))
    print(f"{processes} processes of {rounds} rounds; clock {min(clocks):.2f} to {max(clocks):.2f} GHz"
          if clocks else f"{processes} processes of {rounds} rounds")
    print(f"  {'':44} {'median':>6} {'[all rounds]':>17} {'[process medians]':>19}")
    for name, values in every.items():
        m = medians[name]
        print(f"  {name:44} {statistics.median(values):6.3f} [{min(values):6.3f}, {max(values):6.3f}]"
              f" [{min(m):6.3f}, {max(m):6.3f}]")


if __name__ == "__main__":
    main()
