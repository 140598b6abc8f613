#!/usr/bin/env python3
"""What the Python package adds to the library: shoalrun.compute(df) against
the library's batch call (library_batch) on the same runs, on the same
processors, on all of them and on one.

    PYTHONPATH=build/python python3 bench/python_overhead.py build/bin/library_batch \
        [--runs 100000] [--repeat 5] [--cpus 0-5]

The runs are the mixed corpus of gen_indata.py, read once with read_indata
(not timed). With --cpus both sides run on those processors only, with as
many threads as they hold (the machine may be shared); one thread runs on the
first of them. Prints, for each, the median wall times and their ratio, the
processor times of all the threads of a call and their ratio, the wall
time of the library's call into results made for each call (as compute(df)
fills arrays made for each call; the first yardstick reuses one set of
results for every call) and the ratio to it, and the serial part: the processor time of the interpreter's thread in a call of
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
import resource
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


def library_time(exe, indata, cpus, threads, repeat, fresh=False):
    """Median wall time of the library's batch call, and the processor time
    of one call (of all its threads: that of `repeat` calls less that of
    one, the reading of the runs left out, over repeat - 1). With `fresh`
    each call computes into results made for it (as compute(df) fills
    arrays made for it), else into the same results every time."""
    def run(times):
        cmd = ["taskset", "-c", ",".join(map(str, cpus)), str(exe), str(indata),
               "--threads", str(threads), "--repeat", str(times), "--fresh-results", "on" if fresh else "off"]
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        out = subprocess.run(cmd, capture_output=True, text=True, check=True).stdout
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        return (float(re.search(r"wall ([0-9.]+) s", out).group(1)),
                after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime)
    wall, many = run(repeat)
    _, one = run(1)
    return wall, (many - one) / (repeat - 1)


def process_time():
    r = resource.getrusage(resource.RUSAGE_SELF)
    return r.ru_utime + r.ru_stime


def timed(call, repeat, process=False):
    """Median wall time and median processor time of this thread of `call`
    (or of every thread of the process, with `process`). The result of a
    call is let go after its time is taken (the caller keeps what it
    computed), before the next call."""
    clock = process_time if process else time.thread_time
    held = call()  # warm
    walls, own = [], []
    for _ in range(repeat):
        held = None
        c, t = clock(), time.perf_counter()
        held = call()
        walls.append(time.perf_counter() - t)
        own.append(clock() - c)
    del held
    return statistics.median(walls), statistics.median(own)


def python_times(shoalrun, df, cpus, threads, repeat):
    """compute(df): (wall, serial part, its breakdown by step), medians."""
    from shoalrun import _frame, _shoalrun
    before = os.sched_getaffinity(0)
    os.sched_setaffinity(0, set(cpus))
    try:
        wall, serial = timed(lambda: shoalrun.compute(df, threads=threads, errors="flag"), repeat)
        _, processor = timed(lambda: shoalrun.compute(df, threads=threads, errors="flag"), repeat,
                             process=True)
        # The steps of compute(df) one by one, as it takes them.
        _, columns = timed(lambda: _frame._prepare(_frame._collect_cf(df, {}, _frame.REQUIRED)[0]),
                           repeat)
        arrays, _, shape = _frame._prepare(_frame._collect_cf(df, {}, _frame.REQUIRED)[0])
        _, compiled = timed(lambda: _shoalrun.compute_columns(arrays, shape[0], threads, True, None),
                            repeat)
        out = _shoalrun.compute_columns(arrays, shape[0], threads, True, None)[1]
        _, frame = timed(lambda: _frame._frame(out, df.index), repeat)
        return wall, processor, serial, {"columns": columns, "compiled call": compiled, "frame": frame}
    finally:
        os.sched_setaffinity(0, before)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("library_batch")
    ap.add_argument("--runs", type=int, default=100000)
    ap.add_argument("--repeat", type=int, default=5, help="calls timed (at least 2)")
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
        lib, lib_processor = library_time(args.library_batch, indata, use, threads, args.repeat)
        fresh, _ = library_time(args.library_batch, indata, use, threads, args.repeat, fresh=True)
        py, py_processor, serial, steps = python_times(shoalrun, df, use, threads, args.repeat)
        print(f"{label:>16}: library {lib:.3f} s, compute(df) {py:.3f} s, ratio {py / lib:.2f}")
        print(f"{'':>16}  library into fresh results {fresh:.3f} s, ratio {py / fresh:.2f}")
        print(f"{'':>16}  processor time: library {lib_processor:.3f} s, compute(df) {py_processor:.3f} s, "
              f"ratio {py_processor / lib_processor:.2f}")
        parts = ", ".join(f"{k} {v / n * 1e6:.2f}" for k, v in steps.items())
        print(f"{'':>16}  serial part {serial / n * 1e6:.2f} us a run ({parts})")
    print(f"load average {os.getloadavg()[0]:.1f} at the end")
    for p in work.iterdir():
        p.unlink()
    work.rmdir()


if __name__ == "__main__":
    main()
