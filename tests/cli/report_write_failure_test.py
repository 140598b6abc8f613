#!/usr/bin/env python3
"""shoalrun run --format report into files that cannot take the whole report:
OUTDATA held to a size (the file size limit, with its signal ignored, so that
a write past it fails with "File too large") and OUTDATA on a full device.
The report ends with exit status 1 and the message that names the folder;
SEDOUT and the console hold exactly the runs whose report section reached
OUTDATA whole, never a table line or console line of a run that OUTDATA
lost.

The expected files are derived without the failure: the report of the first
n runs of the same INDATA (one run a line) is, with its closing lines taken
off, what the whole report writes up to the end of run n, and the size of
its OUTDATA is where run n's section ends. For a size limit L, the runs
kept are those whose section ends at or before L.

    report_write_failure_test.py SHOALRUN GEN_INDATA
"""
import os
import re
import resource
import signal
import subprocess
import sys
import tempfile

RUNS = 40
CLOSING = re.compile(rb"( RUNS READ [^\n]*\n)?\nALL DONE, THANK YOU FOR USING SHOALRUN92\.\n\Z")


def report(shoalrun, indata, folder, limit=None):
    def held_to_limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

    p = subprocess.run([shoalrun, "run", indata, "--format", "report", "-o", folder, "-q"],
                       capture_output=True, timeout=60,
                       preexec_fn=held_to_limit if limit is not None else None)
    outdata = None  # (not read from a device)
    if not os.path.islink(os.path.join(folder, "OUTDATA")):
        with open(os.path.join(folder, "OUTDATA"), "rb") as f:
            outdata = f.read()
    with open(os.path.join(folder, "SEDOUT"), "rb") as f:
        sedout = f.read()
    return p.returncode, p.stdout, p.stderr, outdata, sedout


def main():
    shoalrun, gen = sys.argv[1:3]
    failures = []
    with tempfile.TemporaryDirectory(prefix="shoalrun_report_full_") as work:
        lines = subprocess.run([sys.executable, gen, "mixed", str(RUNS)], capture_output=True,
                               check=True, timeout=60).stdout.splitlines(keepends=True)
        assert len(lines) == RUNS + 1, "one header line and one line a run"
        # The report of the first n runs, for every n.
        prefixes = []
        for n in range(RUNS + 1):
            indata = os.path.join(work, "first%d" % n)
            with open(indata, "wb") as f:
                f.writelines(lines[:n + 1])
            rc, console, err, outdata, sedout = report(shoalrun, indata, os.path.join(work, "out%d" % n))
            assert rc in (0, 2) and err == b"", (n, rc, err)
            m = CLOSING.search(console)
            assert m, "the report of %d runs ends with its closing lines" % n
            prefixes.append((console[:m.start()], outdata, sedout))
        whole = prefixes[RUNS][1]
        ends = [len(p[1]) for p in prefixes]
        assert all(a <= b for a, b in zip(ends, ends[1:])) and ends[-1] > 100000

        def check(name, rc, console, err, outdata, sedout, kept, reason, folder):
            expected_console = prefixes[kept][0] + (
                " CANNOT WRITE THE OUTPUT FILES OUTDATA AND SEDOUT IN %s: %s\n" % (folder, reason)).encode()
            if rc != 1:
                failures.append("%s: exit status %d, not 1" % (name, rc))
            if err != b"":
                failures.append("%s: unexpected error output %r" % (name, err[:200]))
            if sedout != prefixes[kept][2]:
                failures.append("%s: SEDOUT has %d lines, not the %d of the header and the %d runs kept"
                                % (name, sedout.count(b"\n"), prefixes[kept][2].count(b"\n"), kept))
            if console != expected_console:
                failures.append("%s: the console is not that of the %d runs kept and the message" % (name, kept))
            if outdata is not None and (not whole.startswith(outdata) or len(outdata) < ends[kept]):
                failures.append("%s: OUTDATA (%d characters) is not the report up to run %d or more"
                                % (name, len(outdata), kept))

        # Limits inside a run's section, at the end of one, and inside the
        # first run's section.
        cases = [("inside run 7", (ends[6] + ends[7]) // 2), ("at the end of run 12", ends[12]),
                 ("inside run 1", ends[1] // 2), ("inside run 31", ends[30] + 1)]
        for name, limit in cases:
            folder = os.path.join(work, "limited")
            os.makedirs(folder, exist_ok=True)
            rc, console, err, outdata, sedout = report(shoalrun, os.path.join(work, "first%d" % RUNS),
                                                       folder, limit)
            kept = max(n for n in range(RUNS + 1) if ends[n] <= limit)
            # (SEDOUT, a line a run, stays below the limit.)
            assert len(prefixes[min(kept + 1, RUNS)][2]) < limit, name
            check(name, rc, console, err, outdata, sedout, kept, "File too large", os.path.abspath(folder))
        # OUTDATA on a full device: no run reaches it, SEDOUT keeps its header.
        if os.path.exists("/dev/full"):
            folder = os.path.join(work, "full")
            os.makedirs(folder)
            os.symlink("/dev/full", os.path.join(folder, "OUTDATA"))
            rc, console, err, _, sedout = report(shoalrun, os.path.join(work, "first%d" % RUNS), folder)
            check("OUTDATA on a full device", rc, console, err, None, sedout, 0, "No space left on device",
                  os.path.abspath(folder))
    for f in failures:
        print("FAIL:", f)
    if failures:
        return 1
    print("report write failures: %d cases as derived" % (len(cases) + 1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
