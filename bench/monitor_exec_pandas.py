#!/usr/bin/python3
"""The pandas peer of bench_monitor_exec: the same 1 000 000 rows (made
with the same rule of thumb, not the same random numbers: the rates, not
the counts, are compared) filtered by the three row predicates and grouped
into 10 000 groups with COUNT, SUM, MEAN, MIN and MAX by pandas, over a
frame loaded before the timing. Prints rows per second of each, the best of
three; with --rates only the two numbers, which bench_monitor_exec reads and
sets beside its own rates in the summary."""
import sys
import time

try:
    import numpy as np
    import pandas as pd
except ImportError:
    print("monitor_exec_pandas: pandas is not installed (python3-pandas); skipped")
    sys.exit(1 if "--rates" in sys.argv[1:] else 0)

ROWS = 1000000
GROUPS = 10000


def frame():
    random = np.random.default_rng(7)
    return pd.DataFrame({
        "AMOUNT": random.integers(0, 1000, ROWS),
        "QTY": random.integers(0, 50, ROWS),
        "PRICE": random.integers(0, 10000, ROWS) / 100.0,
        "CITY": random.choice(["Paris", "Lyon", "Nice", "Brest", "Lille"], ROWS),
        "CODE": np.where(random.integers(0, 20, ROWS) == 0, None, "C1"),
        "GRP": random.integers(0, GROUPS, ROWS),
    })


def rate(work):
    best = None
    for _ in range(3):
        start = time.perf_counter()
        work()
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return ROWS / best


def main():
    data = frame()

    def filters():
        p1 = int((data.AMOUNT > 500).sum())
        p2 = int(((data.QTY < 10) & (data.CITY == "Paris")).sum())
        p3 = int(((data.PRICE * data.QTY > 2000) | data.CODE.isna()).sum())
        return p1, p2, p3

    def groups():
        g = data.groupby("GRP").agg({"AMOUNT": ["count", "sum", "mean", "min", "max"],
                                     "PRICE": ["sum", "mean", "min", "max"]})
        return int((g[("AMOUNT", "mean")] > 540).sum())

    lines = [("three row rules (pandas)", rate(filters)), ("group rule, 10 000 groups (pandas)", rate(groups))]
    if "--rates" in sys.argv[1:]:
        print("%.0f %.0f" % (lines[0][1], lines[1][1]))
        return
    for what, value in lines:
        print("%-44s pandas %12.0f rows/s" % (what, value))


if __name__ == "__main__":
    main()
