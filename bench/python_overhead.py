#!/usr/bin/env python3
"""What the Python package adds to the library: shoalrun.compute(df) against
the library's batch call (library_batch) on the same runs, on the same
processors, on all of them and on one.

    PYTHONPATH=build/python python3 bench/python_overhead.py build/bin/library_batch \
        [--runs 97900] [--repeat 7] [--cpus 0-5]

The runs are the mixed corpus of gen_indata.py, read once with read_indata
(not timed). With --cpus both sides run on those processors only, with as
many threads as they hold (the machine may be shared); one thread runs on the
first of them. Prints the median wall times and their ratio.
"""
import argparse
import os
import pathlib
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent


def processors(text):
    cpus = set()
    for part in text.split(","):
        lo, _, hi = part.partition("-")
        cpus.update(range(int(lo), int(hi or lo) + 1))
    return sorted(cpus)


def library_time(exe, indata, cpus, threads, repeat):
    cmd = ["taskset", "-c", ",".join(map(str, cpus)), str(exe), str(indata),
           "--threads", str(threads), "--repeat", str(repeat)]
    out = subprocess.run(cmd, capture_output=True, text=True, check=True).stdout
    return float(re.search(r"wall ([0-9.]+) s", out).group(1))


def python_time(shoalrun, df, cpus, threads, repeat):
    before = os.sched_getaffinity(0)
    os.sched_setaffinity(0, set(cpus))
    try:
        shoalrun.compute(df, threads=threads, errors="flag")  # warm
        times = []
        for _ in range(repeat):
            t = time.perf_counter()
            shoalrun.compute(df, threads=threads, errors="flag")
            times.append(time.perf_counter() - t)
        return statistics.median(times)
    finally:
        os.sched_setaffinity(0, before)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("library_batch")
    ap.add_argument("--runs", type=int, default=97900)
    ap.add_argument("--repeat", type=int, default=7)
    ap.add_argument("--cpus", default=None, help="processors to run on (default: all this process may use)")
    args = ap.parse_args()
    import shoalrun

    cpus = processors(args.cpus) if args.cpus else sorted(os.sched_getaffinity(0))
    work = pathlib.Path(tempfile.mkdtemp(prefix="shoalrun-overhead-"))
    indata = work / "INDATA"
    with open(indata, "wb") as f:
        subprocess.run([sys.executable, str(HERE / "gen_indata.py"), "mixed", str(args.runs)],
                       stdout=f, check=True)
    df = shoalrun.read_indata(indata)
    print(f"{len(df)} runs of the mixed corpus")
    for label, use, threads in ((f"{len(cpus)} processors", cpus, len(cpus)), ("one processor", cpus[:1], 1)):
        lib = library_time(args.library_batch, indata, use, threads, args.repeat)
        py = python_time(shoalrun, df, use, threads, args.repeat)
        print(f"{label:>16}: library {lib:.3f} s, compute(df) {py:.3f} s, ratio {py / lib:.2f}")
    for p in work.iterdir():
        p.unlink()
    work.rmdir()


if __name__ == "__main__":
    main()
