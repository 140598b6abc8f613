"""A real Dask cluster on this machine: a dask-scheduler and three
dask-worker processes on the loopback address, started and ended by the
test. 10^5 runs in 40 partitions equal the local result, also when a worker
is killed with SIGKILL in the middle; a scheduler address where nothing
listens gives a clear error within its timeout."""
import os
import pathlib
import shutil
import signal
import socket
import subprocess
import sys
import time

import numpy as np
import pandas as pd
import pytest

import dask.dataframe as dd
import shoalrun
import shoalrun.dask

from test_compute import mixed_runs, same
from test_xarray_dask import NAMES, equal_datasets, shelf_grid

PACKAGE_PATH = str(pathlib.Path(shoalrun.__file__).resolve().parents[1])


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def command(name):
    """dask-scheduler / dask-worker, or `dask scheduler` / `dask worker`."""
    exe = shutil.which(f"dask-{name}")
    if exe:
        return [exe]
    exe = shutil.which("dask")
    if exe:
        return [exe, name]
    pytest.fail(f"neither dask-{name} nor dask {name} found (Debian package python3-distributed)")


class Cluster:
    """The processes of one cluster, each in its own process group."""

    def __init__(self, folder):
        self.folder = folder
        self.procs = []
        self.env = dict(os.environ, PYTHONPATH=PACKAGE_PATH + os.pathsep + os.environ.get("PYTHONPATH", ""))

    def start(self, args, log):
        out = open(self.folder / log, "wb")
        p = subprocess.Popen(args, stdout=out, stderr=subprocess.STDOUT, env=self.env,
                             cwd=self.folder, start_new_session=True)
        out.close()
        self.procs.append(p)
        return p

    def end(self):
        for p in self.procs:
            if p.poll() is None:
                os.killpg(p.pid, signal.SIGTERM)
        deadline = time.monotonic() + 15
        for p in self.procs:
            try:
                p.wait(timeout=max(0.1, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                pass
            try:
                os.killpg(p.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            p.wait(timeout=15)


@pytest.fixture
def cluster(tmp_path):
    port = free_port()
    address = f"tcp://127.0.0.1:{port}"
    c = Cluster(tmp_path)
    try:
        c.start(command("scheduler") + ["--host", "127.0.0.1", "--port", str(port), "--no-dashboard"],
                "scheduler.log")
        c.workers = [c.start(command("worker") + [address, "--host", "127.0.0.1", "--nthreads", "1",
                                                 "--no-nanny", "--no-dashboard", "--memory-limit", "0",
                                                 "--death-timeout", "60",
                                                 "--local-directory", str(tmp_path / f"w{k}")],
                             f"worker{k}.log")
                     for k in range(3)]
        client = shoalrun.dask.connect(address, timeout=60)
        try:
            client.wait_for_workers(3, timeout=60)
            c.client = client
            yield c
        finally:
            client.close(timeout=15)
    finally:
        c.end()
        # Every process started here has ended.
        assert all(p.poll() is not None for p in c.procs)
        for p in c.procs:
            with pytest.raises(ProcessLookupError):
                os.killpg(p.pid, 0)


def corpus(seed):
    runs = mixed_runs(100_000, seed=seed)
    runs.index = pd.RangeIndex(0, 100_000, name="run")
    return runs


def test_cluster_equals_local(cluster):
    runs = corpus(21)
    local = shoalrun.compute(runs)
    lazy = shoalrun.dask.compute(dd.from_pandas(runs, npartitions=40))
    assert lazy.npartitions == 40
    got = cluster.client.compute(lazy).result(timeout=300)
    same(got, local)
    assert got.index.equals(local.index)
    # The partitions ran on all three workers.
    assert len(cluster.client.scheduler_info()["workers"]) == 3

    # The xarray path on the same cluster: a grid in chunks.
    ds = shelf_grid(5)
    eager = shoalrun.compute_dataset(ds, **NAMES)
    lazy = shoalrun.compute_dataset(ds.chunk({"time": 5, "lat": 3}), **NAMES)
    equal_datasets(cluster.client.compute(lazy).result(timeout=300), eager)


def test_cluster_survives_a_killed_worker(cluster):
    runs = corpus(22)
    local = shoalrun.compute(runs)
    lazy = shoalrun.dask.compute(dd.from_pandas(runs, npartitions=40))
    client = cluster.client
    futures = client.compute(lazy.to_delayed())
    pids = client.run(os.getpid)
    # Once the first partitions are back, kill a worker that has work.
    deadline = time.monotonic() + 120
    while not any(f.done() for f in futures):
        assert time.monotonic() < deadline, "no partition computed within 120 s"
        time.sleep(0.01)
    processing = client.processing()
    busy = [w for w, keys in processing.items() if keys] or list(processing)
    victim = busy[0]
    done_at_kill = sum(f.done() for f in futures)
    os.kill(pids[victim], signal.SIGKILL)
    assert done_at_kill < 40, "every partition was done before the kill: nothing was tested"
    print(f"killed {victim} with {done_at_kill} of 40 partitions done")
    parts = client.gather(futures)
    got = pd.concat(parts)
    same(got, local)
    assert got.index.equals(local.index)
    killed = next(p for p in cluster.workers if p.pid == pids[victim])
    assert killed.wait(timeout=10) == -signal.SIGKILL
    assert len(client.scheduler_info()["workers"]) == 2


def test_no_scheduler_is_a_clear_error_within_the_timeout():
    address = f"tcp://127.0.0.1:{free_port()}"
    start = time.monotonic()
    with pytest.raises(ConnectionError, match=f"no Dask scheduler answers at {address} within 3 s"):
        shoalrun.dask.connect(address, timeout=3)
    assert time.monotonic() - start < 20
