#!/usr/bin/env python3
"""A file named with -o is written whole or not at all.

`shoalrun run INDATA -o F` and `shoalrun cycle INDATA -o F` over an existing
F, stopped by SIGTERM or SIGINT before the first row, half-way and near the
end of a long batch: F afterwards is byte for byte the earlier file (exit
status 128 + the signal) or, where the batch ended before the signal came,
the complete new file (status 0), and no temporary file is left. A write
that fails (a file-size limit, as a full disk) leaves the earlier file and
exits 1; a new file that is interrupted is not made at all; a link is kept
and the file it names replaced, with its permissions; a device (/dev/null)
is written as it is, never replaced.

    whole_output_test.py SHOALRUN GEN_INDATA_PY
"""
import os
import resource
import signal
import stat
import subprocess
import sys
import tempfile
import time

FAILURES = []
TIMEOUT = 120  # seconds any one batch may take


def check(ok, what):
    if not ok:
        FAILURES.append(what)
        print("FAIL: " + what)


def default_signals():
    # As from an interactive shell: a program started in the background of
    # a script would have SIGINT ignored, and an ignored signal stays so.
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    signal.signal(signal.SIGTERM, signal.SIG_DFL)


def start(exe, args, cwd, preexec=default_signals):
    return subprocess.Popen([exe] + args, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            stdin=subprocess.DEVNULL, preexec_fn=preexec)


def finish(p):
    try:
        _, err = p.communicate(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        p.kill()
        _, err = p.communicate()
        check(False, "a batch did not end within %d s" % TIMEOUT)
    return p.returncode, err.decode(errors="replace")


def temporaries(folder, name):
    return [n for n in os.listdir(folder) if n.startswith("." + name + ".")]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data, mode=0o644):
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, mode)


def signal_at(exe, args, work, name, moment, full_size, sig):
    """Starts the batch, waits until its temporary file exists and has grown
    to `moment` (0: as soon as it exists, before the first block of rows) of the
    complete file's size, then sends `sig`. Returns (status, stderr)."""
    p = start(exe, args, work)
    deadline = time.monotonic() + TIMEOUT
    while p.poll() is None and time.monotonic() < deadline:
        temp = temporaries(work, name)
        if temp:
            try:
                size = os.path.getsize(os.path.join(work, temp[0]))
            except OSError:
                size = None  # renamed or removed meanwhile
            if size is not None and size >= moment * full_size:
                p.send_signal(sig)
                break
        time.sleep(0.0005)
    return finish(p)


def main():
    exe, gen = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="shoalrun_whole_") as work:
        path = lambda n: os.path.join(work, n)  # noqa: E731
        with open(path("INDATA"), "wb") as f:
            subprocess.run([sys.executable, gen, "mixed", "60000", "--seed", "11"], stdout=f, check=True)
        with open(path("SHORT"), "wb") as f:
            subprocess.run([sys.executable, gen, "mixed", "400", "--seed", "11"], stdout=f, check=True)
        old = b"the earlier file, which an unfinished batch must leave as it was\n"

        commands = {
            "run": (["run", "INDATA", "-o", "F", "-q", "--jobs", "1"], "F"),
            "cycle": (["cycle", "SHORT", "-o", "C", "--samples", "400"], "C"),
        }
        complete = {}
        for command, (args, name) in commands.items():
            # The complete file, once to a new name and once over an earlier
            # file (whose permissions it keeps).
            status, err = finish(start(exe, [a if a != name else name + ".new" for a in args], work))
            check(status in (0, 2), "%s to a new file: status %d: %s" % (command, status, err))
            complete[command] = read(path(name + ".new"))
            write(path(name), old, 0o640)
            status, _ = finish(start(exe, args, work))
            check(read(path(name)) == complete[command], "%s over an earlier file: the complete file" % command)
            check(stat.S_IMODE(os.stat(path(name)).st_mode) == 0o640,
                  "%s over an earlier file: its permissions kept" % command)
            check(temporaries(work, name) == [], "%s: no temporary file after a complete batch" % command)

        cases = [(c, s, m) for c in ("run",) for s in (signal.SIGTERM, signal.SIGINT) for m in (0, 0.5, 0.9)]
        cases += [("cycle", signal.SIGTERM, 0.5), ("cycle", signal.SIGINT, 0)]
        for command, sig, moment in cases:
            args, name = commands[command]
            what = "%s, %s at %d%%" % (command, sig.name, moment * 100)
            write(path(name), old)
            status, err = signal_at(exe, args, work, name, moment, len(complete[command]), sig)
            now = read(path(name))
            if status == 0 or status == 2:
                # The batch ended before the signal reached it.
                check(moment >= 0.9, "%s: the batch was not stopped (status %d)" % (what, status))
                check(now == complete[command], "%s: a batch not stopped leaves the complete file" % what)
            else:
                check(status == 128 + sig, "%s: status %d, not %d: %s" % (what, status, 128 + sig, err))
                check(now == old, "%s: the earlier file is not as it was (%d bytes)" % (what, len(now)))
                check(("stopped by %s" % sig.name) in err and ("%s is left as it was" % name) in err,
                      "%s: the message: %r" % (what, err))
            check(temporaries(work, name) == [], "%s: temporary files left: %r" % (what, temporaries(work, name)))

        # Interrupted while writing a new file: no file at all.
        args = ["run", "INDATA", "-o", "NEW", "-q", "--jobs", "1"]
        status, err = signal_at(exe, args, work, "NEW", 0.5, len(complete["run"]), signal.SIGTERM)
        check(status == 143 and not os.path.exists(path("NEW")) and "no file NEW is written" in err,
              "a new file interrupted: status %d, exists %s: %r" % (status, os.path.exists(path("NEW")), err))
        check(temporaries(work, "NEW") == [], "a new file interrupted: no temporary file")

        # A write that fails part-way (a limit of 1 MB on a file's size, as
        # a full disk): the earlier file and status 1.
        def limited():
            default_signals()
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (1 << 20, resource.getrlimit(resource.RLIMIT_FSIZE)[1]))
        for command, (args, name) in commands.items():
            write(path(name), old)
            status, err = finish(start(exe, args, work, preexec=limited))
            check(status == 1, "%s, a failed write: status %d" % (command, status))
            check(read(path(name)) == old, "%s, a failed write: the earlier file is not kept" % command)
            check(temporaries(work, name) == [], "%s, a failed write: a temporary file is left" % command)
            check("%s: cannot be written: File too large (%s is left as it was)" % (name, name) in err,
                  "%s, a failed write: the message: %r" % (command, err))

        # A folder in which no file can be made: refused, the earlier file kept.
        os.mkdir(path("locked"))
        write(path("locked/F"), old)
        os.chmod(path("locked"), 0o555)
        try:
            open(path("locked/probe"), "wb").close()
            os.remove(path("locked/probe"))
            locked = False  # the permissions do not hold for this user (root)
        except OSError:
            locked = True
        if locked:
            status, err = finish(start(exe, ["run", "SHORT", "-o", "locked/F", "-q"], work))
            os.chmod(path("locked"), 0o755)
            check(status == 1 and read(path("locked/F")) == old and "no file can be made in locked" in err,
                  "a folder that takes no file: status %d: %r" % (status, err))
            check(sorted(os.listdir(path("locked"))) == ["F"], "a folder that takes no file: nothing new in it")
        else:
            os.chmod(path("locked"), 0o755)
            print("note: a read-only folder takes files for this user; that case is not checked")

        # A link: kept, the file it names replaced whole.
        os.mkdir(path("real"))
        write(path("real/rows.csv"), old, 0o600)
        os.symlink(os.path.join("real", "rows.csv"), path("link.csv"))
        status, _ = finish(start(exe, ["run", "INDATA", "-o", "link.csv", "-q", "--jobs", "1"], work))
        check(os.path.islink(path("link.csv")), "a link is kept")
        check(read(path("real/rows.csv")) == complete["run"], "the file a link names is replaced")
        check(stat.S_IMODE(os.stat(path("real/rows.csv")).st_mode) == 0o600, "the linked file's permissions")
        check(os.listdir(path("real")) == ["rows.csv"], "no temporary file beside the linked file")

        # A device takes the rows as they come and stays a device.
        status, err = finish(start(exe, ["run", "SHORT", "-o", "/dev/null", "-q"], work))
        check(status in (0, 2) and stat.S_ISCHR(os.stat("/dev/null").st_mode),
              "-o /dev/null: status %d, still a device: %r" % (status, err))

        # A descriptor's name: the rows go to the pipe that is standard output.
        p = subprocess.run([exe, "run", "SHORT", "-o", "/dev/stdout", "-q"], cwd=work, capture_output=True,
                           timeout=TIMEOUT)
        with open(path("SHORT.csv"), "wb") as f:
            subprocess.run([exe, "run", "SHORT", "-q"], cwd=work, stdout=f, timeout=TIMEOUT)
        check(p.returncode in (0, 2) and p.stdout == read(path("SHORT.csv")) and p.stdout.startswith(b"line,"),
              "-o /dev/stdout on a pipe: status %d, %d bytes: %r" % (p.returncode, len(p.stdout), p.stderr))

    print("%d failed" % len(FAILURES))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
