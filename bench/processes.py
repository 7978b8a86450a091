#!/usr/bin/env python3
"""bench/processes.py PLAN RESULTS: times whole processes, paired in rounds.

PLAN is a file of JSON lines, one command each:
  {"input": "x1", "bytes": 3938428, "name": "decompose", "kind": "ours",
   "argv": ["qinghe-css", "decompose", "--no-store", "/…/x1.css"],
   "prepare": ["rm", "-f", "/…/qhd.dll"],            (optional, untimed, before every run)
   "runs": 5, "warmup": true}                          (optional: false skips the warm-up)
The commands of one input run in rounds: round 0 is an untimed warm-up, then in every round
each command runs once, one after the other (so a slow moment of a shared machine hits every
command of that round, not all runs of one). Every run is a process of its own, its standard
output goes to /dev/null; the time is the wall time from the start of the process to its end
(monotonic clock), the memory the process's peak resident set (wait4). Appends one line per
command to RESULTS:
  qh-process input=x1 name=decompose kind=ours bytes=… runs=5 median_ms=… min_ms=… max_ms=…
             peak_rss_kb=… status=0
or, when a run failed, status=<exit status> reason=<last line of its standard error>.
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time


def run_once(argv, prepare):
    if prepare:
        subprocess.run(prepare, check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with tempfile.TemporaryFile() as err, open(os.devnull, "wb") as out:
        start = time.perf_counter_ns()
        process = subprocess.Popen(argv, stdout=out, stderr=err, stdin=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
        elapsed = (time.perf_counter_ns() - start) / 1e6
        process.returncode = os.waitstatus_to_exitcode(status)
        err.seek(0)
        lines = [l for l in err.read().decode("utf-8", "replace").splitlines()
                 if l.strip() and "XDG_RUNTIME_DIR" not in l]
    return elapsed, usage.ru_maxrss, process.returncode, (lines[-1] if lines else "")


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("用法：bench/processes.py PLAN RESULTS\n")
        return 2
    with open(sys.argv[1], encoding="utf-8") as f:
        commands = [json.loads(line) for line in f if line.strip()]
    groups = {}
    for c in commands:
        groups.setdefault(c["input"], []).append(c)
    with open(sys.argv[2], "a", encoding="utf-8") as results:
        for tag, group in groups.items():
            rounds = max(c["runs"] for c in group)
            times = {id(c): [] for c in group}
            peaks = {id(c): 0 for c in group}
            failed = {}
            for r in range(rounds + 1):
                sys.stderr.write(f"   {tag} 第 {r} 轮（共 {rounds} 轮，第 0 轮预热）\n")
                for c in group:
                    if id(c) in failed or r > c["runs"] or (r == 0 and not c.get("warmup", True)):
                        continue
                    ms, rss, status, reason = run_once(c["argv"], c.get("prepare"))
                    if status != 0:
                        failed[id(c)] = (status, reason)
                        continue
                    peaks[id(c)] = max(peaks[id(c)], rss)
                    if r > 0:
                        times[id(c)].append(ms)
            for c in group:
                head = f"qh-process input={tag} name={c['name']} kind={c['kind']} bytes={c['bytes']}"
                if id(c) in failed:
                    status, reason = failed[id(c)]
                    results.write(f"{head} status={status} reason={reason or '（无输出）'}\n")
                    continue
                t = times[id(c)]
                results.write(f"{head} runs={len(t)} median_ms={statistics.median(t):.2f} "
                              f"min_ms={min(t):.2f} max_ms={max(t):.2f} peak_rss_kb={peaks[id(c)]} status=0\n")
                results.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
