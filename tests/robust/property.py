"""Many random, physically plausible runs through the real SHRBATCH: every
method, both friction methods, currents alone, waves alone and both. Every
run must be computed, every printed number must be finite and fit its field,
PCTBED + PCTSUS must not exceed 100, SEDIR must lie in [0, 360) under waves,
and each run's table line must be 75 characters.

    property.py PATH/TO/SHRBATCH [RUNS] [TIMEOUT_SECONDS_PER_FILE]
"""

import math
import os
import random
import re
import sys
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import batchcheck as bc  # noqa: E402

HEADER = b" #   d    U   Z  DIR  WHT   PER  WDIR    D50   RH   F  RHOS RHOW IP1 IP2\r\n"
RUNS_PER_FILE = 100


def log_uniform(rng, lo, hi):
    return math.exp(rng.uniform(math.log(lo), math.log(hi)))


def random_run(rng, irun):
    """One plausible shelf run, as the fifteen INDATA values and its flow kind."""
    kind = rng.choice(("current", "waves", "combined"))
    ip1 = rng.randint(1, 7)
    # The Smith method and the Smith friction method need waves.
    ip2 = rng.randint(1, 2) if kind != "current" else 1
    if ip1 == 6 and kind == "current":
        kind = "combined"
        ip2 = rng.randint(1, 2)
    d = log_uniform(rng, 3.0, 150.0)
    u = rng.uniform(0.05, 1.5) if kind != "waves" else 0.0
    z = rng.uniform(0.2, min(5.0, 0.5 * d))
    wht = rng.uniform(0.2, min(6.0, 0.4 * d)) if kind != "current" else 0.0
    per = rng.uniform(4.0, 16.0) if kind != "current" else 0.0
    # Cohesive sediment is mud; the other methods get sand to fine gravel.
    d50 = log_uniform(rng, 2e-6, 3e-5) if ip1 == 7 else log_uniform(rng, 1.5e-4, 4e-3)
    rh = rng.choice((0.0, log_uniform(rng, 1e-3, 0.1)))
    values = ["%d" % irun, "%.3f" % d, "%.3f" % u, "%.3f" % z, "%.2f" % rng.uniform(0, 359.99),
              "%.3f" % wht, "%.2f" % per, "%.2f" % rng.uniform(0, 359.99), "%.7f" % d50,
              "%.4f" % rh, "%.2f" % rng.uniform(0.1, 1.0), "%.1f" % rng.uniform(2500, 2750),
              "%.1f" % rng.uniform(1000, 1030), "%d" % ip1, "%d" % ip2]
    return values, kind


# A fixed-column number of the report or the table; a field of asterisks is
# a value that did not fit or was not finite.
FIELD_AFTER = {
    "PCTBED": re.compile(r"^ {10}PERCENT OF TIME IN ONLY BEDLOAD TRANSPORT PHASE =(.{7})$"),
    "PCTSUS": re.compile(r"^ {10}PERCENT OF TIME IN SUSPENDED LOAD TRANSPORT PHASE =(.{7})$"),
    "SEDIR": re.compile(r"^ {10}DIRECTION OF NET SEDIMENT TRANSPORT =(.{7}) DEGREES TRUE$"),
}
# The model's own texts that hold asterisks.
LITERAL_STARS = re.compile(r"\*\*\*WARNING\*\*\*|\*\*\* FATAL \*\*\*\*|M\*\*3/S/M")


def section_values(body):
    found = {}
    for line in body:
        for name, rx in FIELD_AFTER.items():
            m = rx.match(line)
            if m:
                found[name] = m.group(1)
    return found


def too_big_for_table(body):
    """Whether the report's SEDM (G12.4) is a finite rate beyond F11.7."""
    for k, l in enumerate(body):
        if l.startswith("     TIME-AVERAGED NET SEDIMENT TRANSPORT =") and k + 1 < len(body):
            try:
                sedm = float(body[k + 1][43:55])
            except ValueError:
                return False
            return math.isfinite(sedm) and (sedm >= 999.99999995 or sedm <= -99.99999995)
    return False


def check_file(exe, runs, timeout):
    data = HEADER + b"".join((" ".join(v)).encode() + b"\r\n" for v, _ in runs)
    res = bc.run_batch(exe, data, timeout)
    problems = bc.check(res)
    if res.status != bc.EXIT_NORMAL:
        problems.append("exit status %d; console ends %r"
                        % (res.status, res.console[-200:].decode("latin-1")))
    if "**" in LITERAL_STARS.sub("", res.console.decode("latin-1")):
        problems.append("asterisks on the console (a value that is not finite)")
    out, _ = bc.split_lines(res.outdata or b"")
    sections = bc.report_sections(out)
    table = bc.table_lines(res)
    if len(table) != len(runs):
        problems.append("%d runs but %d table lines" % (len(runs), len(table)))
    for (values, kind), (num, body), line in zip(runs, sections, table):
        tag = "run %s (%s, %s)" % (num.strip(), kind, " ".join(values))
        text = "\n".join(body) + "\n" + line
        # Asterisks are a finite value too large for its field only where a
        # wider form of the same value shows it: the table's SEDM (F11.7)
        # beside the report's G12.4, the Bagnold factor (F4.2) beside the
        # console's 1PE16.8 (checked for the whole batch below).
        starred = [l for l in text.split("\n") if "**" in LITERAL_STARS.sub("", l)]
        for l in starred:
            if l == line and "*" not in l[:59] + l[70:] and too_big_for_table(body):
                continue
            if l.startswith("           EFFICIENCY FACTOR, K = "):
                continue
            problems.append("%s: a field of asterisks in %r" % (tag, l))
        if len(line) != 75:
            problems.append("%s: table line of %d characters" % (tag, len(line)))
        v = section_values(body)
        try:
            if values[13] != "7":
                pctbed, pctsus = float(v["PCTBED"]), float(v["PCTSUS"])
                if pctbed < 0 or pctsus < 0 or pctbed + pctsus > 100.005:
                    problems.append("%s: PCTBED %s + PCTSUS %s" % (tag, v["PCTBED"], v["PCTSUS"]))
            sedir = v["SEDIR"]
            if kind != "current":
                # SEDIR in F7.2 (rounded) and in the table's I5 (truncated).
                if sedir.strip().startswith("-") or float(sedir) > 360.0:
                    problems.append("%s: SEDIR %s" % (tag, sedir))
                if not 0 <= int(line[70:75]) < 360:
                    problems.append("%s: table SEDIR %s" % (tag, line[70:75]))
        except (KeyError, ValueError) as e:
            problems.append("%s: report field missing or unreadable (%s)" % (tag, e))
    return problems


def main():
    exe = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 3000
    timeout = float(sys.argv[3]) if len(sys.argv) > 3 else 120
    rng = random.Random(8)
    runs = [random_run(rng, i % 999 + 1) for i in range(count)]
    files = [runs[k:k + RUNS_PER_FILE] for k in range(0, count, RUNS_PER_FILE)]
    with ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
        results = list(pool.map(lambda f: check_file(exe, f, timeout), files))
    failed = 0
    for problems in results:
        for p in problems[:20]:
            print("FAIL", p)
        failed += bool(problems)
    kinds = {}
    for _, k in runs:
        kinds[k] = kinds.get(k, 0) + 1
    print("%d random runs (%s) in %d files, %d files failed"
          % (count, ", ".join("%d %s" % (n, k) for k, n in sorted(kinds.items())),
             len(files), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
