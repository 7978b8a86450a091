#!/usr/bin/env python3
"""measure.py RUNS -- COMMAND...: times a whole command and the memory of its process tree.

Runs the command RUNS times after one untimed warm-up, standard output to /dev/null. Prints one
line: median_ms=... min_ms=... max_ms=... peak_tree_mb=... status=...
The memory is the peak, over the runs, of the resident memory of the command and every process
it started (browser engines run their pages in processes of their own), sampled every 20 ms.
"""
import os
import statistics
import subprocess
import sys
import time


def tree_rss(root):
    children = {}
    for pid in os.listdir('/proc'):
        if not pid.isdigit():
            continue
        try:
            with open(f'/proc/{pid}/stat') as f:
                fields = f.read().rsplit(')', 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(pid))
        except OSError:
            continue
    total, stack = 0, [root]
    while stack:
        pid = stack.pop()
        stack.extend(children.get(pid, []))
        try:
            with open(f'/proc/{pid}/statm') as f:
                total += int(f.read().split()[1]) * 4096
        except OSError:
            pass
    return total


def run(argv):
    with open(os.devnull, 'wb') as out, open(os.devnull, 'wb') as err:
        start = time.perf_counter()
        p = subprocess.Popen(argv, stdout=out, stderr=err, stdin=subprocess.DEVNULL)
        peak = 0
        while p.poll() is None:
            peak = max(peak, tree_rss(p.pid))
            time.sleep(0.02)
        return (time.perf_counter() - start) * 1000, peak, p.returncode


def main():
    runs = int(sys.argv[1])
    argv = sys.argv[sys.argv.index('--') + 1:]
    run(argv)
    times, peaks, status = [], [], 0
    for _ in range(runs):
        ms, peak, code = run(argv)
        times.append(ms)
        peaks.append(peak)
        status = status or code
    print(f'median_ms={statistics.median(times):.0f} min_ms={min(times):.0f} max_ms={max(times):.0f} '
          f'peak_tree_mb={max(peaks) / 1048576:.0f} status={status}')


main()
