#!/usr/bin/env python3
"""Microseconds a run, per transport method and kind of flow, for the library
on one thread and for SHRBATCH on one processor, for one or more builds.

    method_speed.py [--runs N] [--repeat K] [--cpu C] NAME=BUILD/bin [NAME=BUILD/bin ...]

For each method (1-7) and each kind of flow (a current alone, waves alone,
waves and current within 45 degrees of each other, and at more than 45
degrees) an INDATA of N runs of that kind is generated (the same bytes on
every machine, from the generator of gen_indata.py), then for every build:
  library  `library_batch INDATA --threads 1` pinned to processor C (`taskset
           -c C`): the processor time of the batch call alone, reading
           excluded (the wall time for a library_batch that does not give
           it);
  SHRBATCH the real program on that INDATA in a fresh folder, pinned to
           processor C: the processor time (user and system) of the whole
           program (reading, computing, writing OUTDATA, SEDOUT and the
           console).
Each figure is the median of K runs; the builds are alternated run by run, so
that a change in the machine's load falls on all of them, and processor time
is taken rather than wall time, which on a shared machine also counts the
time a process waits for its processor. A last line gives the same for the
mixed corpus of gen_indata.py (N runs). Figures are microseconds a run.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_indata  # noqa: E402

FLOWS = [("current", "current alone"), ("waves", "waves alone"),
         ("co", "co-directional"), ("orth", "orthogonal")]
METHODS = [1, 2, 3, 4, 5, 6, 7]


def cell_runs(method, flow, runs, seed=1992):
    """INDATA text of `runs` plausible runs of one method and kind of flow."""
    g = gen_indata.Stream(seed * 131 + method * 7 + len(flow))
    lines = [" #   d    U   Z  DIR  WHT   PER  WDIR    D50   RH   F  RHOS RHOW IP1 IP2"]
    for i in range(1, runs + 1):
        irun = (i - 1) % 999 + 1
        # Shallow enough that the waves reach the bed.
        depth = g.uniform(5, 30)
        u = g.uniform(0.1, 1.2) if flow != "waves" else 0.0
        z = g.pick([0.5, 1.0, 1.0, 2.0])
        cdir = g.uniform(0, 360)
        ip2 = g.pick([1, 2]) if flow in ("co", "orth") else 1
        if flow == "current":
            wht, per, wdir = 0.0, 0.0, 0.0
        else:
            wht = g.uniform(0.5, 4.0)
            per = g.uniform(6, 15)
            if flow == "waves":
                wdir = g.uniform(0, 360)
            elif flow == "co":
                # Within 45 degrees of the current's line, either way along it.
                wdir = (cdir + g.pick([0, 180]) + g.uniform(-40, 40)) % 360
            else:
                wdir = (cdir + g.pick([90, 270]) + g.uniform(-40, 40)) % 360
        d50 = g.uniform(0.000004, 0.00003) if method == 7 else g.uniform(0.00012, 0.0012)
        rh = 0.0 if g.chance(0.5) else g.uniform(0.005, 0.08)
        f = g.pick([1.0, 1.0, 0.8, 0.5])
        rhos = g.pick([2650.0, 2700.0])
        rhow = g.pick([1025.0, 1000.0])
        vals = [irun, f"{depth:.2f}", f"{u:.3f}", f"{z:.2f}", f"{cdir:.1f}", f"{wht:.2f}",
                f"{per:.2f}", f"{wdir:.1f}", f"{d50:.6f}", f"{rh:.4f}", f"{f:.2f}",
                f"{rhos:.1f}", f"{rhow:.1f}", method, ip2]
        lines.append(" ".join(str(v) for v in vals))
    return "\r\n".join(lines) + "\r\n"


def library_us(bindir, indata, runs, repeat, cpu):
    out = subprocess.run(["taskset", "-c", str(cpu), os.path.join(bindir, "library_batch"), indata,
                          "--threads", "1", "--repeat", str(repeat)],
                         check=True, capture_output=True, text=True).stdout
    # "N runs, threads 1, wall S s (median of K), R runs/s[, cpu C s]"
    counted = int(out.split()[0])
    seconds = float((out.split("cpu ")[1] if "cpu " in out else out.split("wall ")[1]).split()[0])
    return 1e6 * seconds / max(counted, 1)


def shrbatch_us(bindir, indata, runs, cpu, work):
    run = os.path.join(work, "run")
    os.makedirs(run, exist_ok=True)
    for name in ("OUTDATA", "SEDOUT", "INDATA"):
        try:
            os.remove(os.path.join(run, name))
        except FileNotFoundError:
            pass
    os.symlink(indata, os.path.join(run, "INDATA"))
    child = subprocess.Popen(["taskset", "-c", str(cpu), os.path.join(bindir, "SHRBATCH")],
                             cwd=run, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    return 1e6 * (usage.ru_utime + usage.ru_stime) / runs


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("builds", nargs="+", help="NAME=DIR, DIR holding library_batch and SHRBATCH")
    ap.add_argument("--runs", type=int, default=10000)
    ap.add_argument("--repeat", type=int, default=3)
    ap.add_argument("--cpu", type=int, default=0)
    ap.add_argument("--methods", default="1,2,3,4,5,6,7")
    a = ap.parse_args()
    builds = [b.split("=", 1) for b in a.builds]
    methods = [int(m) for m in a.methods.split(",")]
    with tempfile.TemporaryDirectory() as work:
        cells = [(m, f) for m in methods for f, _ in FLOWS] + [("mixed", "mixed")]
        header = f"{'method':>6} {'flow':<15}" + "".join(
            f" {name + ' lib':>12} {name + ' SHRBATCH':>15}" for name, _ in builds)
        print(header)
        for m, f in cells:
            indata = os.path.join(work, f"INDATA.{m}.{f}")
            with open(indata, "w", newline="") as out:
                if m == "mixed":
                    subprocess.run([sys.executable, os.path.join(os.path.dirname(
                        os.path.abspath(__file__)), "gen_indata.py"), "mixed", str(a.runs)],
                        stdout=out, check=True)
                else:
                    out.write(cell_runs(m, f, a.runs))
            lib = {name: [] for name, _ in builds}
            bat = {name: [] for name, _ in builds}
            for _ in range(a.repeat):
                for name, bindir in builds:
                    lib[name].append(library_us(bindir, indata, a.runs, 1, a.cpu))
                    bat[name].append(shrbatch_us(bindir, indata, a.runs, a.cpu, work))
            label = dict(FLOWS).get(f, f)
            row = f"{str(m):>6} {label:<15}"
            for name, _ in builds:
                row += f" {statistics.median(lib[name]):12.2f} {statistics.median(bat[name]):15.2f}"
            print(row, flush=True)


if __name__ == "__main__":
    main()
