#!/usr/bin/env python3
"""shoalrun against files too large or too odd to keep as case folders,
each made here and each run bounded in time:

- a header of 1,000,000 columns is refused at once (at most 100,000), and one
  of 100,000 duplicate-free columns is read in well under its old quadratic
  time; a name that appears twice is named with both columns;
- a wide file (30,000 carried columns, 20,000 short rows, the file of
  `1,1` rows) stays within a bounded memory (1 GB) on 1 and on 64 threads;
- a FIFO and a pipe named /dev/fd/N give every row of the file, as the file
  itself does;
- column names and cells that are no UTF-8 still give JSON Lines that a
  strict JSON reader takes, every row;
- a CSV without any line end and longer than the line limit is refused
  with the line named, and so is an INDATA with such a line in a report.

    hostile_files_test.py SHOALRUN GEN_INDATA_PY
"""
import json
import os
import resource
import subprocess
import sys
import tempfile
import time

FAILURES = []


def check(ok, what):
    if not ok:
        FAILURES.append(what)
        print("FAIL:", what)


def run(exe, args, cwd, timeout=120, **kw):
    return subprocess.run([exe] + args, cwd=cwd, capture_output=True, timeout=timeout, **kw)


def peak_rss_kb(exe, args, cwd):
    """The peak resident memory of one run of the program (kB), measured in
    a child of its own so that earlier runs do not count."""
    code = ("import resource,subprocess,sys\n"
            "p=subprocess.run(sys.argv[1:],stdout=subprocess.DEVNULL,stderr=subprocess.PIPE)\n"
            "print(p.returncode, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n")
    p = subprocess.run([sys.executable, "-c", code, exe] + args, cwd=cwd, capture_output=True,
                       timeout=300, text=True)
    status, rss = p.stdout.split()
    return int(status), int(rss)


def main():
    exe, gen = os.path.abspath(sys.argv[1]), sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="shoalrun_hostile_") as work:
        path = lambda name: os.path.join(work, name)

        # A header of a million columns: refused at once, the count named.
        with open(path("million.csv"), "w") as f:
            f.write(",".join(["depth", "grain_size"] + ["c%d" % i for i in range(10**6)]) + "\n")
            f.write("10,0.0003\n")
        t = time.monotonic()
        p = run(exe, ["run", "million.csv", "-q", "-o", "m.csv"], work, timeout=60)
        check(p.returncode == 1 and p.stderr.decode() ==
              "shoalrun: million.csv, line 1: 1000002 columns; a file may have at most 100000\n",
              "a million columns: %d %r" % (p.returncode, p.stderr[:200]))
        check(time.monotonic() - t < 30, "a million columns refused in under 30 s")

        # 100,000 columns (the most taken): read and the row written, in
        # well under the 18 s the quadratic check took.
        names = ["depth", "grain_size"] + ["c%d" % i for i in range(99998)]
        with open(path("wide.csv"), "w") as f:
            f.write(",".join(names) + "\n")
            f.write(",".join(["10", "0.0003"] + ["x"] * 99998) + "\n")
        t = time.monotonic()
        p = run(exe, ["run", "wide.csv", "-q", "-o", "w.csv"], work, timeout=60)
        check(p.returncode == 0, "100000 columns: status %d %r" % (p.returncode, p.stderr[:200]))
        check(time.monotonic() - t < 10, "100000 columns read in under 10 s")
        with open(path("w.csv")) as f:
            header = f.readline().rstrip("\n").split(",")
            row = f.readline().rstrip("\n").split(",")
        check(header[1:99999] == names[2:] and row[1:99999] == ["x"] * 99998,
              "the 99998 carried columns in order")

        # A name twice, far apart: both columns named.
        with open(path("twice.csv"), "w") as f:
            f.write(",".join(["depth", "grain_size"] + ["c%d" % i for i in range(5000)] + ["c17"]) + "\n")
        p = run(exe, ["run", "twice.csv"], work)
        check(p.returncode == 1 and p.stderr.decode() ==
              'shoalrun: twice.csv, line 1, column 5003: the column name "c17" appears twice '
              "(first in column 20)\n", "a duplicate name: %r" % p.stderr)

        # 30,000 carried columns and 20,000 rows of "1,1" (279 kB): each row
        # is unreadable (2 cells where the header has 30,002) and keeps its
        # row; memory stays bounded on 1 and on 64 threads.
        with open(path("wide_rows.csv"), "w") as f:
            f.write(",".join(["depth", "grain_size"] + ["c%d" % i for i in range(30000)]) + "\n")
            f.write("1,1\n" * 20000)
        for jobs in ("1", "64"):
            status, rss = peak_rss_kb(exe, ["run", "wide_rows.csv", "-q", "--jobs", jobs, "-o", "wr.csv"],
                                      work)
            check(status == 2, "wide rows, %s threads: status %d" % (jobs, status))
            # (a bounded hold: under 100 MB in an ordinary build, some 450 MB
            # under the address sanitizer; every row held took 1.6 GB on one
            # thread)
            check(rss < 1024 * 1024, "wide rows, %s threads: peak %d kB (at most 1 GB)" % (jobs, rss))
            with open(path("wr.csv"), "rb") as f:
                lines = sum(1 for _ in f)
            check(lines == 20001, "wide rows, %s threads: %d lines" % (jobs, lines))
        os.remove(path("wr.csv"))

        # An INDATA of 2,000 runs through a FIFO and through a pipe named
        # /dev/fd/N: the same rows as from the file.
        with open(path("INDATA"), "wb") as f:
            subprocess.run([sys.executable, gen, "mixed", "2000"], stdout=f, check=True)
        p = run(exe, ["run", "INDATA", "-q", "-o", "file.csv"], work)
        want = open(path("file.csv"), "rb").read()
        os.mkfifo(path("fifo"))
        writer = subprocess.Popen(["sh", "-c", "cat INDATA > fifo"], cwd=work)
        p = run(exe, ["run", "fifo", "-q", "-o", "fifo.csv"], work)
        check(writer.wait(timeout=60) == 0, "the FIFO's writer ends well (not killed by a closed FIFO)")
        check(open(path("fifo.csv"), "rb").read() == want, "the FIFO gives the rows of the file")
        r, w = os.pipe()
        feeder = subprocess.Popen(["cat", "INDATA"], stdout=w, cwd=work)
        os.close(w)
        p = run(exe, ["run", "/dev/fd/%d" % r, "-q", "-o", "pipe.csv"], work, pass_fds=(r,))
        os.close(r)
        feeder.wait(timeout=60)
        have = open(path("pipe.csv"), "rb").read()
        # The rows name the same lines and runs: only the input's name differs, in no row.
        check(have == want, "a pipe as /dev/fd/N gives the rows of the file")
        p = run(exe, ["cycle", "-", "--samples", "3"],
                work, input=open(path("INDATA"), "rb").read())
        q = run(exe, ["cycle", "INDATA", "--samples", "3"], work)
        check(p.stdout == q.stdout and len(p.stdout) > 0, "cycle from standard input gives the rows of the file")

        # Names and cells that are no UTF-8: every JSON Lines row is strict
        # JSON (Python's json reads UTF-8 strictly when the bytes are decoded
        # strictly), in run and in cycle.
        bad = [b"\xff\x80\x80", b"\xc0\xaf", b"\xed\xa0\x80", b"\xf4\x90\x80\x80", b"\xe0\x80\xaf", b"ok"]
        with open(path("bad.csv"), "wb") as f:
            f.write(b"depth,grain_size," + b",".join(b"n" + x for x in bad) + b"\n")
            for k in range(len(bad)):
                f.write(b"10,0.0003," + b",".join(bad[(k + j) % len(bad)] for j in range(len(bad))) + b"\n")
        for args in (["run", "bad.csv", "--format", "jsonl", "-q"],
                     ["cycle", "bad.csv", "--format", "jsonl", "--samples", "2"]):
            p = run(exe, args, work)
            rows = []
            try:
                rows = [json.loads(line.decode("utf-8", errors="strict")) for line in p.stdout.splitlines()]
            except (UnicodeDecodeError, ValueError) as e:
                check(False, "%s: a row that is no strict JSON: %s" % (args[0], e))
            check(len(rows) == (6 if args[0] == "run" else 12), "%s: %d rows" % (args[0], len(rows)))
            if rows:
                # FF 80 80 as the Latin-1 characters of its bytes.
                check(rows[0]["extra"]["n\u00ff\u0080\u0080"] == "\u00ff\u0080\u0080",
                      "%s: the bytes that are no UTF-8 as Latin-1" % args[0])

        # A CSV whose second line has no end and is longer than 16 MiB: the
        # first run is kept, the line named.
        with open(path("endless.csv"), "wb") as f:
            f.write(b"depth,grain_size,note\n10,0.0003,a\n10,0.0003,")
            f.write(b"x" * (17 << 20))
        p = run(exe, ["run", "endless.csv", "-q", "-o", "e.csv"], work)
        check(p.returncode == 1 and p.stderr.decode() ==
              "shoalrun: endless.csv, line 3: longer than 16777216 bytes, the longest line taken (is it a "
              "text file with line ends?); the file is not read past it\n", "endless line: %r" % p.stderr)
        with open(path("e.csv")) as f:
            check(sum(1 for _ in f) == 2, "the run before the endless line is kept")
        # The report of a regular INDATA, which the batch program reads
        # itself: the same limit, nothing computed.
        with open(path("LONG"), "wb") as f:
            f.write(b" IRUN D U\n1 10 0.5 1 0 0 0 0 0.0003 0 1 2650 1025 1 1\n")
            f.write(b" " * (17 << 20) + b"\n")
        p = run(exe, ["run", "LONG", "--format", "report", "-o", "rep"], work)
        check(p.returncode == 1 and p.stderr.decode() ==
              "shoalrun: LONG, line 3: longer than 16777216 bytes, the longest line taken (is it a "
              "text file with line ends?); the file is not read past it (no run is computed)\n",
              "report of an INDATA with a long line: %r" % p.stderr)
        check(not os.path.exists(path("rep/OUTDATA")), "no report of an INDATA refused")

    print("%d passed, %d failed" % (1 if not FAILURES else 0, 1 if FAILURES else 0))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
