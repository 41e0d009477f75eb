#!/usr/bin/python3
"""The pandas peer of bench_monitor_exec: the benchmark's own rows, read from
the file it writes (its layout below), loaded into a frame before the
timing, filtered by the three row predicates and grouped into 10 000 groups
with COUNT, SUM, MEAN, MIN and MAX by pandas. It prints first what it
computed (the three trigger counts and the number of groups whose mean
AMOUNT is above 540), which the benchmark checks against its own counts
before it reads a rate, then rows per second of each, the best of three.

Usage: monitor_exec_pandas.py ROWS_FILE [--rates]; with --rates the output
is one line: the four counts and the two rates.

ROWS_FILE: the row count n as a little-endian 64-bit integer, then the
columns one after the other: AMOUNT, QTY and GRP as n 64-bit integers
each, PRICE as n doubles, the CITY of each row as n bytes (an index into
CITIES) and the CODE of each row as n bytes (1: null, 0: "C1")."""
import sys
import time

try:
    import numpy as np
    import pandas as pd
except ImportError:
    print("monitor_exec_pandas: pandas is not installed (python3-pandas); skipped")
    sys.exit(1 if "--rates" in sys.argv[1:] else 0)

CITIES = ["Paris", "Lyon", "Nice", "Brest", "Lille"]


def frame(path):
    with open(path, "rb") as f:
        n = int(np.frombuffer(f.read(8), dtype="<i8")[0])
        column = lambda dtype: np.frombuffer(f.read(n * np.dtype(dtype).itemsize), dtype=dtype)
        amount, qty, group, price = column("<i8"), column("<i8"), column("<i8"), column("<f8")
        city, code_null = column("u1"), column("u1")
    return pd.DataFrame({
        "AMOUNT": amount,
        "QTY": qty,
        "PRICE": price,
        "CITY": np.array(CITIES, dtype=object)[city],
        "CODE": np.where(code_null == 1, None, "C1"),
        "GRP": group,
    })


def rate(rows, work):
    best = None
    for _ in range(3):
        start = time.perf_counter()
        work()
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return rows / best


def main():
    args = [a for a in sys.argv[1:] if a != "--rates"]
    if len(args) != 1:
        print(__doc__.strip().split("\n\n")[1], file=sys.stderr)
        sys.exit(2)
    data = frame(args[0])
    rows = len(data)

    def filters():
        p1 = int((data.AMOUNT > 500).sum())
        p2 = int(((data.QTY < 10) & (data.CITY == "Paris")).sum())
        p3 = int(((data.PRICE * data.QTY > 2000) | data.CODE.isna()).sum())
        return p1, p2, p3

    def groups():
        g = data.groupby("GRP").agg({"AMOUNT": ["count", "sum", "mean", "min", "max"],
                                     "PRICE": ["sum", "mean", "min", "max"]})
        return int((g[("AMOUNT", "mean")] > 540).sum())

    counts = filters() + (groups(),)
    rates = (rate(rows, filters), rate(rows, groups))
    if "--rates" in sys.argv[1:]:
        print("%d %d %d %d %.0f %.0f" % (counts + rates))
        return
    print("trigger counts %d %d %d, groups above the mean %d" % counts)
    for what, value in zip(["three row rules (pandas)", "group rule, 10 000 groups (pandas)"], rates):
        print("%-44s pandas %12.0f rows/s" % (what, value))


if __name__ == "__main__":
    main()
