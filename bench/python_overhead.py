#!/usr/bin/env python3
"""What the Python package adds to the library: shoalrun.compute(df) against
the library's batch call (library_batch) on the same runs, on the same
processors, on all of them and on one.

    PYTHONPATH=build/python python3 bench/python_overhead.py build/bin/library_batch \
        [--runs 100000] [--repeat 5] [--cpus 0-5]

The runs are the mixed corpus of gen_indata.py, read once with read_indata
(not timed). With --cpus both sides run on those processors only, with as
many threads as they hold (the machine may be shared); one thread runs on the
first of them. Prints, for each, the median wall times and their ratio, and
the serial part: the processor time of the interpreter's thread in a call of
compute(df) (what no number of threads takes off the wall time), per run,
with its breakdown: turning the frame's columns into arrays, the compiled
call (the str objects of the text columns, setting up and gathering the
result columns) and the frame made of the result columns. Processor times
of one thread are not stretched by other processes on the machine as wall
times are; the load average is printed beside them.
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


def timed(call, repeat):
    """Median wall time and median processor time of this thread of `call`."""
    call()  # warm
    walls, own = [], []
    for _ in range(repeat):
        c, t = time.thread_time(), time.perf_counter()
        call()
        walls.append(time.perf_counter() - t)
        own.append(time.thread_time() - c)
    return statistics.median(walls), statistics.median(own)


def python_times(shoalrun, df, cpus, threads, repeat):
    """compute(df): (wall, serial part, its breakdown by step), medians."""
    from shoalrun import _frame, _shoalrun
    before = os.sched_getaffinity(0)
    os.sched_setaffinity(0, set(cpus))
    try:
        wall, serial = timed(lambda: shoalrun.compute(df, threads=threads, errors="flag"), repeat)
        # The steps of compute(df) one by one, as it takes them.
        _, columns = timed(lambda: _frame._prepare(_frame._collect_cf(df, {}, _frame.REQUIRED)[0]),
                           repeat)
        arrays, _, shape = _frame._prepare(_frame._collect_cf(df, {}, _frame.REQUIRED)[0])
        _, compiled = timed(lambda: _shoalrun.compute_columns(arrays, shape[0], threads, True, None),
                            repeat)
        out = _shoalrun.compute_columns(arrays, shape[0], threads, True, None)[1]
        _, frame = timed(lambda: _frame._frame(out, df.index), repeat)
        return wall, serial, {"columns": columns, "compiled call": compiled, "frame": frame}
    finally:
        os.sched_setaffinity(0, before)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("library_batch")
    ap.add_argument("--runs", type=int, default=100000)
    ap.add_argument("--repeat", type=int, default=5)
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
    n = len(df)
    print(f"{n} runs of the mixed corpus, medians of {args.repeat}, "
          f"load average {os.getloadavg()[0]:.1f} at the start")
    for label, use, threads in ((f"{len(cpus)} processors", cpus, len(cpus)), ("one processor", cpus[:1], 1)):
        lib = library_time(args.library_batch, indata, use, threads, args.repeat)
        py, serial, steps = python_times(shoalrun, df, use, threads, args.repeat)
        print(f"{label:>16}: library {lib:.3f} s, compute(df) {py:.3f} s, ratio {py / lib:.2f}")
        parts = ", ".join(f"{k} {v / n * 1e6:.2f}" for k, v in steps.items())
        print(f"{'':>16}  serial part {serial / n * 1e6:.2f} us a run ({parts})")
    print(f"load average {os.getloadavg()[0]:.1f} at the end")
    for p in work.iterdir():
        p.unlink()
    work.rmdir()


if __name__ == "__main__":
    main()
