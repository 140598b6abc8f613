"""A batch stopped by a signal keeps whole runs: SHRBATCH is killed in the
middle of a long INDATA (at several moments, with several signals, on all
processors and on one), and every table line it left must have its complete
report section. A hangup, terminate or interrupt signal writes the runs the
batch holds and ends it, with whole runs in both files and every run it had
written still there; SIGKILL keeps the runs written (perhaps fewer than
were computed), may cut the last section or table line, and may leave the
report sections of the runs it was writing without their table lines. A
batch waiting for its next run on a pipe ends at once at a terminate signal,
with the runs it held.

    kill.py PATH/TO/SHRBATCH [TIMEOUT_SECONDS]
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import batchcheck as bc  # noqa: E402
import hostile  # noqa: E402

RUNS = 200000


def long_indata():
    good = hostile.sound_runs()
    lines = [" ".join([str(i % 999 + 1)] + good[i % len(good)][1:]) for i in range(RUNS)]
    return hostile.HEADER + "\r\n".join(lines).encode() + b"\r\n"


def table_count(path):
    try:
        with open(path, "rb") as f:
            return f.read().count(b"\n") - 1
    except FileNotFoundError:
        return -1


def one_processor():
    """Keeps the calling process (a child about to start SHRBATCH) to one of
    the processors it may use: the batch then computes one run after the
    other and holds whole runs for a write of many."""
    os.sched_setaffinity(0, {min(os.sched_getaffinity(0))})


def kill_after(exe, indata, sig, lines, timeout, one=False):
    """Starts a batch (on one processor if `one`), waits until its table
    holds `lines` run lines (the runner's bound: at most `timeout` seconds),
    sends `sig` and returns what the batch left, with the number of lines
    seen before the signal."""
    work = tempfile.mkdtemp(prefix="shr-kill-")
    try:
        with open(os.path.join(work, "INDATA"), "wb") as f:
            f.write(indata)
        with open(os.path.join(work, "CONSOLE"), "wb") as out:
            p = subprocess.Popen([exe], cwd=work, stdout=out, stderr=subprocess.STDOUT,
                                 preexec_fn=one_processor if one else None)
            deadline = time.monotonic() + timeout
            seen = table_count(os.path.join(work, "SEDOUT"))
            while seen < lines and p.poll() is None and time.monotonic() < deadline:
                time.sleep(0.002)
                seen = table_count(os.path.join(work, "SEDOUT"))
            ended_by_itself = p.poll() is not None
            p.send_signal(sig)
            p.wait()
        res = bc.Result(p.returncode, False,
                        bc.read_or_none(os.path.join(work, "CONSOLE")),
                        bc.read_or_none(os.path.join(work, "OUTDATA")),
                        bc.read_or_none(os.path.join(work, "SEDOUT")))
        return res, seen, ended_by_itself
    finally:
        shutil.rmtree(work, ignore_errors=True)


def waiting_on_a_pipe(exe, timeout):
    """A batch that reads INDATA from a pipe whose writer has sent a few runs
    and then waits: a terminate signal must end it at once (it does not wait
    for more input), by the signal, with the runs it computed whole in both
    files. Returns the problems."""
    work = tempfile.mkdtemp(prefix="shr-kill-pipe-")
    runs = hostile.sound_runs()[:3]
    try:
        fifo = os.path.join(work, "INDATA")
        os.mkfifo(fifo)
        with open(os.path.join(work, "CONSOLE"), "wb") as out:
            p = subprocess.Popen([exe], cwd=work, stdout=out, stderr=subprocess.STDOUT,
                                 preexec_fn=one_processor)
            try:
                writer = os.open(fifo, os.O_WRONLY)
                lines = [" ".join([str(i + 1)] + r[1:]) for i, r in enumerate(runs)]
                os.write(writer, hostile.HEADER + "\r\n".join(lines).encode() + b"\r\n")
                # The runs sent are computed and written (each as soon as it
                # is done: the input may keep the batch waiting).
                deadline = time.monotonic() + min(timeout, 10)
                while (table_count(os.path.join(work, "SEDOUT")) < len(runs)
                       and time.monotonic() < deadline):
                    time.sleep(0.01)
                written = table_count(os.path.join(work, "SEDOUT"))
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(timeout=min(timeout, 10))
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
                    return ["still running 10 s after a terminate signal while waiting for input"]
                finally:
                    os.close(writer)
            finally:
                if p.poll() is None:
                    p.kill()
                    p.wait()
        res = bc.Result(p.returncode, False,
                        bc.read_or_none(os.path.join(work, "CONSOLE")),
                        bc.read_or_none(os.path.join(work, "OUTDATA")),
                        bc.read_or_none(os.path.join(work, "SEDOUT")))
        problems = bc.check(res, killed="held")
        if written < len(runs):
            problems.append("%d runs sent, %d in SEDOUT after 10 s of waiting for more"
                            % (len(runs), max(written, 0)))
        if res.status != -signal.SIGTERM:
            problems.append("not ended by the signal: exit status %d" % res.status)
        kept = len(bc.table_lines(res))
        if kept != len(runs):
            problems.append("%d runs sent, %d table lines kept" % (len(runs), kept))
        return problems
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    exe = os.path.abspath(sys.argv[1])
    timeout = float(sys.argv[2]) if len(sys.argv) > 2 else 60
    indata = long_indata()
    failures = 0
    cases = [(sig, lines, False) for sig in (signal.SIGKILL, signal.SIGTERM, signal.SIGINT)
             for lines in (1, 37, 500, 2000)]
    cases += [(sig, lines, True) for sig in (signal.SIGKILL, signal.SIGTERM, signal.SIGINT,
                                             signal.SIGHUP) for lines in (1, 37, 500)]
    for sig, lines, one in cases:
        res, seen, ended = kill_after(exe, indata, sig, lines, timeout, one)
        problems = bc.check(res, killed="any" if sig == signal.SIGKILL else "held")
        if ended:
            problems.append("the batch ended before the signal (exit status %d)" % res.status)
        elif res.status != -sig:
            problems.append("not ended by the signal: exit status %d" % res.status)
        kept = len(bc.table_lines(res))
        if kept < seen:
            problems.append("%d table lines before the signal, %d after" % (seen, kept))
        name = "%s after %d runs%s" % (signal.Signals(sig).name, lines,
                                       " on one processor" if one else "")
        if problems:
            failures += 1
            print("FAIL %s: %s" % (name, "; ".join(problems)))
        else:
            print("ok   %s: %d runs kept" % (name, kept))
    # ThreadSanitizer holds a signal that comes during a blocking read until
    # the read returns, so under it a batch blocked on a pipe cannot be ended
    # by the signal; that case is checked on the other builds.
    with open(exe, "rb") as f:
        sanitized = b"__tsan_init" in f.read()
    if sanitized:
        print("skip SIGTERM while waiting on a pipe: a ThreadSanitizer build delays signals in a blocking read")
        return 1 if failures else 0
    problems = waiting_on_a_pipe(exe, timeout)
    if problems:
        failures += 1
        print("FAIL SIGTERM while waiting on a pipe: %s" % "; ".join(problems))
    else:
        print("ok   SIGTERM while waiting on a pipe")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
