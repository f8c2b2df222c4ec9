#!/usr/bin/env python3
"""Runs commands in turn, round after round (A B A B ...), so that a drift of the machine's speed
touches every command alike, and prints each command's median wall time and peak memory, and for each
later command (a reference) the median of the first command's per-round ratios to it.

  paired.py RUNS NAME 'PREPARE' 'COMMAND' [NAME 'PREPARE' 'COMMAND']...

PREPARE (untimed, may be '') and COMMAND are shell command lines; write 'exec ' before a single
program so that its own peak memory is measured. A failing COMMAND ends the benchmark.
"""
import os
import statistics
import subprocess
import sys
import time


def run(command):
    start = time.monotonic()
    process = subprocess.Popen(["sh", "-c", command])
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.monotonic() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.exit(f"failed ({process.returncode}): {command}")
    return wall, usage.ru_maxrss / 1024.0  # MiB


def main():
    runs = int(sys.argv[1])
    specs = [sys.argv[i:i + 3] for i in range(2, len(sys.argv), 3)]
    walls = {name: [] for name, _, _ in specs}
    peaks = {name: [] for name, _, _ in specs}
    for _ in range(runs):
        for name, prepare, command in specs:
            if prepare:
                subprocess.run(["sh", "-c", prepare], check=True)
            wall, peak = run(command)
            walls[name].append(wall)
            peaks[name].append(peak)
    first = specs[0][0]
    for name, _, _ in specs:
        w = walls[name]
        line = (f"  {name:<28} median {statistics.median(w):8.3f} s  (min {min(w):.3f}, max {max(w):.3f})"
                f"  peak {statistics.median(peaks[name]):7.1f} MiB")
        if name != first:
            ratio = statistics.median(a / b for a, b in zip(walls[first], w))
            line += f"  {first}/{name} = {ratio:.2f}"
        print(line, flush=True)


if __name__ == "__main__":
    main()
