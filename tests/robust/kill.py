"""A batch stopped by a signal keeps every completed run: SHRBATCH is killed
in the middle of a long INDATA (at several moments, with several signals),
and every table line it left must have its complete report section. A
terminate or interrupt signal ends it between two writes, with whole runs in
both files; SIGKILL may cut the last section or table line, and may leave the
report sections of the runs it was writing without their table lines.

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


def kill_after(exe, indata, sig, lines, timeout):
    """Starts a batch, waits until its table holds `lines` run lines (the
    runner's bound: at most `timeout` seconds), sends `sig` and returns what
    the batch left, with the number of lines seen before the signal."""
    work = tempfile.mkdtemp(prefix="shr-kill-")
    try:
        with open(os.path.join(work, "INDATA"), "wb") as f:
            f.write(indata)
        with open(os.path.join(work, "CONSOLE"), "wb") as out:
            p = subprocess.Popen([exe], cwd=work, stdout=out, stderr=subprocess.STDOUT)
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


def main():
    exe = os.path.abspath(sys.argv[1])
    timeout = float(sys.argv[2]) if len(sys.argv) > 2 else 60
    indata = long_indata()
    failures = 0
    for sig in (signal.SIGKILL, signal.SIGTERM, signal.SIGINT):
        for lines in (1, 37, 500, 2000):
            res, seen, ended = kill_after(exe, indata, sig, lines, timeout)
            problems = bc.check(res, killed="any" if sig == signal.SIGKILL else "held")
            if ended:
                problems.append("the batch ended before the signal (exit status %d)" % res.status)
            elif res.status != -sig:
                problems.append("not ended by the signal: exit status %d" % res.status)
            kept = len(bc.table_lines(res))
            if kept < seen:
                problems.append("%d table lines before the signal, %d after" % (seen, kept))
            name = "%s after %d runs" % (signal.Signals(sig).name, lines)
            if problems:
                failures += 1
                print("FAIL %s: %s" % (name, "; ".join(problems)))
            else:
                print("ok   %s: %d runs kept" % (name, kept))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
