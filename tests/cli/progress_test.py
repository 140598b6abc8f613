#!/usr/bin/env python3
"""The progress line of `shoalrun run`: on a pseudo-terminal as standard
error it shows runs done/total, runs per second and the time left, rewritten
in place and cleared at the end; nothing when standard error is redirected
to a file, nothing with --quiet, nothing for a batch shorter than about a
second; the rows are the same either way.

    progress_test.py SHOALRUN GEN_INDATA_PY
"""
import os
import pty
import re
import subprocess
import sys
import tempfile

LINE = re.compile(rb"\rshoalrun: (\d+)/(~?)(\d+) runs, (\d+) runs/s, (\d+:\d\d) left\x1b\[K")


def on_pty(cmd, env, cwd):
    """Runs cmd with standard error on a pseudo-terminal; returns (status, what the terminal got)."""
    master, slave = pty.openpty()
    with open(os.path.join(cwd, "rows.out"), "wb") as out:
        p = subprocess.Popen(cmd, stdout=out, stderr=slave, stdin=subprocess.DEVNULL, env=env, cwd=cwd)
    os.close(slave)
    got = b""
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:  # the terminal is closed once the program has ended
            break
        if not chunk:
            break
        got += chunk
    os.close(master)
    return p.wait(timeout=300), got


def main():
    exe, gen = sys.argv[1], sys.argv[2]
    fails = []
    with tempfile.TemporaryDirectory(prefix="shoalrun_progress_") as work:
        runs = 30000
        with open(os.path.join(work, "INDATA"), "wb") as f:
            subprocess.run([sys.executable, gen, "mixed", str(runs), "--seed", "5"], stdout=f, check=True)
        cmd = [exe, "run", "INDATA", "--jobs", "1"]
        env = dict(os.environ, SHOALRUN_PROGRESS_DELAY="0")

        status, tty = on_pty(cmd, env, work)
        rows = open(os.path.join(work, "rows.out"), "rb").read()
        lines = LINE.findall(tty)
        if status != 0:
            fails.append("exit status %d on a terminal" % status)
        if not lines:
            fails.append("no progress line on a terminal: %r" % tty[:300])
        else:
            done = [int(d) for d, _, _, _, _ in lines]
            if done != sorted(done):
                fails.append("runs done go backwards: %r" % done)
            for d, approx, total, rate, _ in lines:
                if int(d) > int(total) or (approx == b"" and int(total) != runs):
                    fails.append("runs %s of %s%s (%d runs in the file)" % (d, approx, total, runs))
                    break
            # The estimate of the total from the part of the file read.
            first_total = int(lines[0][2])
            if abs(first_total - runs) > runs // 5:
                fails.append("first estimate of the total %d, the file has %d" % (first_total, runs))
        if not tty.endswith(b"\r\x1b[K"):
            fails.append("the progress line is not cleared at the end: %r" % tty[-80:])
        if LINE.sub(b"", tty).replace(b"\r\x1b[K", b"") != b"":
            fails.append("other text on the terminal: %r" % LINE.sub(b"", tty)[:200])

        # Redirected standard error: no progress line, the same rows.
        with open(os.path.join(work, "err"), "wb") as err:
            p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=err, env=env, cwd=work)
        if open(os.path.join(work, "err"), "rb").read() != b"":
            fails.append("text on a redirected standard error: %r" %
                         open(os.path.join(work, "err"), "rb").read()[:200])
        if p.stdout != rows:
            fails.append("the rows differ with and without a terminal")

        # --quiet on a terminal; and a short batch with the default delay.
        status, tty = on_pty(cmd + ["--quiet"], env, work)
        if tty != b"":
            fails.append("--quiet: text on the terminal: %r" % tty[:200])
        env_default = dict(os.environ)
        env_default.pop("SHOALRUN_PROGRESS_DELAY", None)
        with open(os.path.join(work, "small"), "wb") as f:
            subprocess.run([sys.executable, gen, "mixed", "50"], stdout=f, check=True)
        status, tty = on_pty([exe, "run", "small"], env_default, work)
        if tty != b"" or status != 0:
            fails.append("a batch of 50 runs: status %d, terminal %r" % (status, tty[:200]))
    for f in fails:
        print(f)
    return 1 if fails else 0


if __name__ == "__main__":
    sys.exit(main())
