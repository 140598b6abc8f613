#!/usr/bin/env python3
"""Wall times of the Python package against SHRBATCH, and of runs on a local
Dask cluster of 1, 2, 4 and 8 worker processes.

    PYTHONPATH=build/python python3 bench/python_bench.py build/bin/SHRBATCH \
        [--runs 100000] [--cluster-runs 1000000] [--repeat 3] [--workers 1,2,4,8]

1. The mixed corpus of `--runs` runs (gen_indata.py mixed): SHRBATCH on all
   processors and under `taskset -c 0`, against shoalrun.compute on all
   processors and with threads=1 pinned to processor 0 (the same runs, read
   once with read_indata; compute formats no text). Medians of --repeat.
2. `--cluster-runs` runs of the mixed corpus on a distributed.LocalCluster of
   k worker processes with one thread each, the input persisted on the
   workers first, the results persisted there (not gathered): wall time,
   speed-up over one worker, efficiency = speed-up / k.
3. The overhead of a partition: one worker, the same 10^5 runs in 40, 400
   and 4000 partitions; the slope of the wall time over the partition count.
"""
import argparse
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent


def median_time(fn, repeat):
    times = []
    for _ in range(repeat):
        t = time.perf_counter()
        fn()
        times.append(time.perf_counter() - t)
    return statistics.median(times)


def make_corpus(folder, runs, seed=1):
    folder.mkdir(parents=True, exist_ok=True)
    with open(folder / "INDATA", "wb") as f:
        subprocess.run([sys.executable, str(HERE / "gen_indata.py"), "mixed", str(runs), "--seed", str(seed)],
                       stdout=f, check=True)
    return folder / "INDATA"


def shrbatch_time(exe, folder, repeat, pin=False):
    cmd = (["taskset", "-c", "0"] if pin else []) + [str(exe)]

    def once():
        with open(folder / "CONSOLE", "wb") as out:
            subprocess.run(cmd, cwd=folder, stdout=out, check=False)
    return median_time(once, repeat)


def library_part(args, shoalrun):
    work = pathlib.Path(tempfile.mkdtemp(prefix="shoalrun-bench-"))
    indata = make_corpus(work, args.runs)
    t = time.perf_counter()
    df = shoalrun.read_indata(indata)
    read = time.perf_counter() - t
    rows = []
    rows.append(("SHRBATCH, all processors", shrbatch_time(args.shrbatch, work, args.repeat)))
    rows.append(("shoalrun.compute, all processors",
                 median_time(lambda: shoalrun.compute(df, errors="flag"), args.repeat)))
    rows.append(("SHRBATCH, taskset -c 0", shrbatch_time(args.shrbatch, work, args.repeat, pin=True)))
    before = os.sched_getaffinity(0)
    os.sched_setaffinity(0, {0})
    try:
        rows.append(("shoalrun.compute, threads=1 on processor 0",
                     median_time(lambda: shoalrun.compute(df, errors="flag", threads=1), args.repeat)))
    finally:
        os.sched_setaffinity(0, before)
    print(f"\n{args.runs} runs of the mixed corpus ({os.cpu_count()} processors); "
          f"read_indata took {read:.3f} s\n")
    print("| | wall time (s) | runs/s |")
    print("|---|---|---|")
    for name, sec in rows:
        print(f"| {name} | {sec:.3f} | {args.runs / sec:,.0f} |")
    return df


def timed_batch(client, ddf, shoalrun, wait):
    """A function that computes the results of ddf on the cluster and keeps
    them there until it returns. Each call is a graph of its own (another
    run_number, which only the texts of warnings show): a graph of the
    same keys would find the results of the last call still held."""
    calls = [0]

    def once():
        calls[0] += 1
        out = client.persist(shoalrun.dask.compute(ddf, errors="flag", run_number=calls[0]))
        wait(out)
        del out
    return once


def cluster_part(args, shoalrun):
    import dask.dataframe as dd
    import shoalrun.dask
    from distributed import Client, LocalCluster, wait

    work = pathlib.Path(tempfile.mkdtemp(prefix="shoalrun-bench-"))
    df = shoalrun.read_indata(make_corpus(work, args.cluster_runs, seed=2))
    runs = len(df)
    parts = args.partitions
    env = {"PYTHONPATH": os.environ.get("PYTHONPATH", "")}
    results = []
    for k in args.workers:
        with LocalCluster(n_workers=k, threads_per_worker=1, processes=True, dashboard_address=None,
                          memory_limit=0, env=env) as cluster, Client(cluster) as client:
            ddf = client.persist(dd.from_pandas(df, npartitions=parts))
            wait(ddf)

            once = timed_batch(client, ddf, shoalrun, wait)
            once()  # the workers import the package and warm up
            results.append((k, median_time(once, args.repeat)))
    base = results[0][1]
    print(f"\n{runs} runs of the mixed corpus in {parts} partitions on a local cluster "
          "(worker processes with one thread each)\n")
    print("| workers | wall time (s) | speed-up | speed-up / workers |")
    print("|---|---|---|---|")
    for k, sec in results:
        print(f"| {k} | {sec:.2f} | {base / sec:.2f} | {base / sec / k:.2f} |")

    # The cost of a partition: the same runs cut into more and more partitions.
    sub = df.iloc[:100_000]
    times = []
    with LocalCluster(n_workers=1, threads_per_worker=1, processes=True, dashboard_address=None,
                      memory_limit=0, env=env) as cluster, Client(cluster) as client:
        for p in (40, 400, 4000):
            ddf = client.persist(dd.from_pandas(sub, npartitions=p))
            wait(ddf)

            once = timed_batch(client, ddf, shoalrun, wait)
            once()
            times.append((ddf.npartitions, median_time(once, args.repeat)))
    (p0, t0), (p2, t2) = times[0], times[-1]
    slope = (t2 - t0) / (p2 - p0)
    print(f"\n{len(sub)} runs on one worker: "
          + ", ".join(f"{p} partitions {t:.2f} s" for p, t in times)
          + f"; overhead per partition {slope * 1e3:.2f} ms "
          f"(= the time of about {slope / (t0 / len(sub)):.0f} runs)")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("shrbatch", type=pathlib.Path)
    ap.add_argument("--runs", type=int, default=100_000)
    ap.add_argument("--cluster-runs", type=int, default=1_000_000)
    ap.add_argument("--partitions", type=int, default=64)
    ap.add_argument("--repeat", type=int, default=3)
    ap.add_argument("--workers", default="1,2,4,8")
    ap.add_argument("--skip-cluster", action="store_true")
    args = ap.parse_args()
    args.workers = [int(w) for w in args.workers.split(",")]
    args.shrbatch = args.shrbatch.resolve()
    import shoalrun
    library_part(args, shoalrun)
    if not args.skip_cluster:
        cluster_part(args, shoalrun)


if __name__ == "__main__":
    main()
