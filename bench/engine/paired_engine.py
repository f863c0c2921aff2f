#!/usr/bin/env python3
"""Paired speed comparison of two bench_engine builds.

Runs OLD and NEW one after the other, ROUNDS times, on the same programs, and
prints per case the median of the new/old realtime ratios of each round (and
the ratio of the best runs), so
that the machine's drift between minutes cancels out. Ends with one
`ratio NAME = X.XX` line per oversampling factor (geometric mean over the
cases of that factor).

Usage: paired_engine.py OLD NEW [ROUNDS [PROGRAM...]]
"""
import math
import statistics
import subprocess
import sys


def run(binary, program):
    out = subprocess.run([binary, "1", "-", str(program)], capture_output=True, text=True, check=True).stdout
    cases = {}
    for line in out.splitlines():
        parts = line.split()
        for i, token in enumerate(parts):
            if token.endswith("x") and token[:-1].isdigit() and i >= 2 and parts[i - 1].isdigit():
                cases[(program, parts[i - 1], token)] = float(parts[i + 1].rstrip("x"))
                break
    return cases


def main():
    old, new = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    programs = [int(p) for p in sys.argv[4:]] or [11]
    ratios = {}
    speeds = {}
    for _ in range(rounds):
        for program in programs:
            a = run(old, program)
            b = run(new, program)
            for key in a:
                ratios.setdefault(key, []).append(b[key] / a[key])
                speeds.setdefault(key, []).append((a[key], b[key]))
    by_factor = {}
    for key in sorted(ratios):
        median = statistics.median(ratios[key])
        old_speed = statistics.median(s[0] for s in speeds[key])
        new_speed = statistics.median(s[1] for s in speeds[key])
        best = max(s[1] for s in speeds[key]) / max(s[0] for s in speeds[key])
        print(f"program {key[0]:2d} {key[1]:>5} Hz {key[2]:>3}: old {old_speed:5.1f}x new {new_speed:5.1f}x"
              f"  new/old median {median:.3f}, of the best runs {best:.3f}")
        by_factor.setdefault(key[2], []).append(median)
    for factor, values in sorted(by_factor.items()):
        mean = math.exp(sum(math.log(v) for v in values) / len(values))
        print(f"ratio engine_new_vs_old_{factor} = {mean:.2f}")


main()
