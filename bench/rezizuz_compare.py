#!/usr/bin/env python3
"""Times the Soundex and Metaphone of Python's jellyfish module over the
name tokens that bench_rezizuz writes (one a line) and prints the rates in
tokens per second, for comparison with the RezizuZ library's rate.

    python3 bench/rezizuz_compare.py <tokens file>
"""
import sys
import time
import warnings

warnings.simplefilter("ignore", DeprecationWarning)

try:
    import jellyfish
except ImportError:
    print("jellyfish is not installed (Debian: python3-jellyfish)")
    sys.exit(1)


def rate(function, tokens, rounds=3):
    best = None
    for _ in range(rounds):
        start = time.perf_counter()
        for t in tokens:
            function(t)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return len(tokens) / best


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        tokens = [line.rstrip("\n") for line in f if line.strip()]
    print("jellyfish %s soundex:   %12.0f tokens/s" %
          (getattr(jellyfish, "__version__", ""), rate(jellyfish.soundex, tokens)))
    print("jellyfish %s metaphone: %12.0f tokens/s" %
          (getattr(jellyfish, "__version__", ""), rate(jellyfish.metaphone, tokens)))


if __name__ == "__main__":
    main()
