#!/usr/bin/env python3
"""The Python binding's cost, against its peers on the Python side.

  sin_cos(a) / (math.sin(x) + math.cos(x))         one call, random angles
  sin_cos_many(out=) / NumPy float32 sin + cos(out=)  65,536 angles a call
  sin_cos_many(out=), N threads / one thread        angles a second

Each ratio is taken in ROUNDS rounds (21 unless given), the two sides in
alternating order, each side's time the least of five runs; printed as the
median [lowest, highest] over the rounds.  Run it with the built package on
PYTHONPATH (build/release/python), pinned with taskset: the threads'
scaling needs as many cores as threads.

Usage: python_peers.py [ROUNDS]
"""

import math
import random
import statistics
import sys
import threading
import time

import numpy as np

import cordic

RADIANS_PER_UNIT = math.pi / 32768
random.seed(5)
ANGLES = [random.randrange(65536) for _ in range(4096)]
RADIANS = [a * RADIANS_PER_UNIT for a in ANGLES]
MANY = np.array(np.random.default_rng(5).integers(0, 65536, 65536), dtype=np.uint16)
MANY_FLOAT = (MANY * RADIANS_PER_UNIT).astype(np.float32)


def engine_calls():
    f = cordic.sin_cos
    for a in ANGLES:
        f(a)


def library_calls():
    s, c = math.sin, math.cos
    for x in RADIANS:
        s(x) + c(x)


OUT = (np.empty(65536, np.int16), np.empty(65536, np.int16))
FLOAT_OUT = (np.empty(65536, np.float32), np.empty(65536, np.float32))


def engine_many():
    cordic.sin_cos_many(MANY, out=OUT)


def numpy_float32():
    np.sin(MANY_FLOAT, out=FLOAT_OUT[0])
    np.cos(MANY_FLOAT, out=FLOAT_OUT[1])


def least(workload, runs=5):
    best = math.inf
    for _ in range(runs):
        start = time.perf_counter()
        workload()
        best = min(best, time.perf_counter() - start)
    return best


def threads_of(count, calls=500):
    """The time for `count` threads to make `calls` calls each, on arrays of their own."""
    arrays = [(np.empty(65536, np.int16), np.empty(65536, np.int16)) for _ in range(count)]

    def work(out):
        for _ in range(calls):
            cordic.sin_cos_many(MANY, out=out)

    workers = [threading.Thread(target=work, args=(out,)) for out in arrays]
    start = time.perf_counter()
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    return time.perf_counter() - start


def rounds_of(a, b, rounds, per_a=1.0, per_b=1.0):
    ratios = []
    for r in range(rounds):
        if r % 2 == 0:
            ta, tb = a(), b()
        else:
            tb, ta = b(), a()
        ratios.append((ta / per_a) / (tb / per_b))
    return ratios


def show(what, ratios):
    print(f"  {what:58} {statistics.median(ratios):6.3f} [{min(ratios):6.3f}, {max(ratios):6.3f}]")


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 21
    print(f"python_peers: {rounds} rounds, Python {sys.version.split()[0]}, NumPy {np.__version__}")
    show("sin_cos(a) / (math.sin(x) + math.cos(x)), per call",
         rounds_of(lambda: least(engine_calls), lambda: least(library_calls), rounds))
    show("sin_cos_many(out=) / NumPy float32 sin + cos(out=)",
         rounds_of(lambda: least(engine_many), lambda: least(numpy_float32), rounds))
    for count in (2, 4):
        # Time per call with `count` threads over time per call with one:
        # 1 / count where the threads scale perfectly.
        show(f"sin_cos_many(out=), {count} threads / 1 thread, time per call",
             rounds_of(lambda c=count: threads_of(c), lambda: threads_of(1), max(3, rounds // 4), per_a=count))


if __name__ == "__main__":
    main()
