"""Hostile INDATA files: every column bad in every way, broken bytes and line
ends, empty and enormous files. Each batch must end (the runner kills it
after a bound), without a signal, with a defined exit status, with every
table line backed by its complete report section, and with no text of a
number that is not finite.

    hostile.py PATH/TO/SHRBATCH [TIMEOUT_SECONDS]
"""

import os
import random
import sys
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import batchcheck as bc  # noqa: E402

HEADER = b" #   d    U   Z  DIR  WHT   PER  WDIR    D50   RH   F  RHOS RHOW IP1 IP2\r\n"
COLUMNS = ["IRUN", "D", "U", "Z", "DIR", "WHT", "PER", "WDIR", "D50", "RH", "F",
           "RHOS", "RHOW", "IP1", "IP2"]

# Sound runs, one per method and flow kind: (U, WHT, PER, IP1, IP2).
FLOWS = [(0.5, 0.0, 0.0), (0.0, 1.5, 8.0), (0.4, 2.0, 10.0)]


def sound_runs():
    runs = []
    n = 1
    for ip1 in range(1, 8):
        for ip2 in (1, 2):
            for u, wht, per in FLOWS:
                if (ip1 == 6 or ip2 == 2) and wht == 0:
                    continue  # the Smith method needs waves
                runs.append([str(n), "20.0", str(u), "1.0", "45.0", str(wht), str(per),
                             "60.0", "0.0003", "0.02", "1", "2650", "1025", str(ip1), str(ip2)])
                n += 1
    return runs


# Texts put into one column: numbers that the reader reads (any outcome the
# general checks allow), and words, which it cannot.
BAD_NUMBERS = ["-1", "0", "-0", "1e308", "-1e308", "1e-308", "-1e-308", "1D308", "4.9e-324",
               "1e-400", "1e400", "-1e400", "NaN", "nan", "Inf", "-inf", "Infinity",
               "+INFINITY", "2147483647", "-2147483648", "2147483648", "-2147483649",
               "99999999999999999999", "1" * 400, "0." + "0" * 300 + "1",
               "123456789012345678901234567890e-20", "3.4028235e38", "1e38", "-1e38",
               "1e10", "1e-10", "359.999999", "-720", "1e16"]
# Texts that are not a number of any field's type: the reader drops the run
# with a warning that names its line, text and field, whatever the column.
WORDS = ["abc", "+", "-", ".", "e5", "1e", "1e+", "1.2.3", "0x10", "--1", "1-",
         "\u00e9".encode("utf-8").decode("latin-1"), "\xff\xfe", "1\x00", "\x00",
         "2*x", "0*1", "*", "**", "1*2*3"]
# Texts that are read as more than one value or as null values.
SHIFTS = ["2*", "1,5", ",", "3*7"]


def line(values):
    return (" ".join(values)).encode("latin-1") + b"\r\n"


def column_cases():
    """One INDATA per (column, bad text): the text in that column of every
    sound run, then one sound run, which must be computed unless the batch
    was stopped."""
    cases = []
    base = sound_runs()
    for col, name in enumerate(COLUMNS):
        for text in BAD_NUMBERS + WORDS + SHIFTS:
            body = b"".join(line(r[:col] + [text] + r[col + 1:]) for r in base)
            tail = line(["999"] + base[0][1:])
            cases.append(("%s=%r" % (name, text), HEADER + body + tail, text in WORDS))
    return cases


def file_cases(rng):
    good = sound_runs()
    crlf = b"".join(line(r) for r in good)
    lf = crlf.replace(b"\r\n", b"\n")
    cr = crlf.replace(b"\r\n", b"\r")
    one = line(good[0])
    cases = [
        ("empty file", b"", False),
        ("header only", HEADER, False),
        ("header without line end", HEADER.rstrip(b"\r\n"), False),
        ("LF line ends", HEADER.replace(b"\r\n", b"\n") + lf, False),
        ("CR-only line ends", HEADER.replace(b"\r\n", b"\r") + cr, False),
        ("no final line end", HEADER + crlf.rstrip(b"\r\n"), False),
        ("blank lines and tabs", HEADER + b"\r\n\t\r\n" + crlf.replace(b" ", b" \t "), False),
        ("NUL bytes between runs", HEADER + b"\x00\r\n" + crlf + b"\x00" * 1000, False),
        ("NUL bytes in a run", HEADER + one.replace(b" ", b"\x00") + crlf, False),
        ("invalid UTF-8 in the header", b"\xff\xfe\xc3\x28\xa0\xa1\r\n" + crlf, False),
        ("invalid UTF-8 after the values", HEADER + one.rstrip(b"\r\n") + b" \xc3\x28\xff\r\n", False),
        ("1 MB header", b"#" * (1 << 20) + b"\r\n" + crlf, False),
        ("1 MB line of blanks", HEADER + b" " * (1 << 20) + b"\r\n" + crlf, False),
        ("1 MB of digits", HEADER + b"7" * (1 << 20) + b"\r\n" + crlf, False),
        ("1 MB after a run", HEADER + one.rstrip(b"\r\n") + b" x" * (1 << 19) + b"\r\n", False),
        ("1 MB of values on one line", HEADER + b"1 " * (1 << 19) + b"\r\n", False),
        ("1 MB of commas", HEADER + b"," * (1 << 20) + b"\r\n" + crlf, False),
        ("one value per line", HEADER + b"\r\n".join(one.split()) + b"\r\n", False),
        ("huge repeat counts", HEADER + b"1 2147483647*1.0 3 4\r\n"
         + b"99999999999999999999*2 9 9\r\n" + b"1000000000* 5\r\n" + crlf, False),
        ("slash ends", HEADER + b"/\r\n" + b"1 20 /\r\n" + crlf + b"/", False),
        ("nulls only", HEADER + b"," * 14 + b"\r\n" + b"15*\r\n" + crlf, False),
        # Run 500 of 1000 has a grain too fine for Ackers-White: it gets its
        # message and no results, and the batch goes on with run 501.
        ("run not computed in the middle",
         HEADER + b"".join(line([str(i)] + good[i % len(good)][1:]) if i != 500 else
                           line(["500"] + good[0][1:8] + ["0.00001"] + good[0][9:13] + ["5", "1"])
                           for i in range(1, 1001)), False),
        # Densities near the top of the double range: the Smith method's
        # settling exponent is infinite (a regression: the Kelvin functions'
        # recurrence in the order never ended).
        ("huge densities under the Smith method",
         HEADER + b"117 28.138 1.341 4.341 48.615 5.708 8.231 281.38 0.027844 0.11137 0.5562"
         b" 4.2948796530056564e+175 4.2451021181091896e+175 6 0\r\n", False),
        ("many short runs",
         HEADER + b"".join(line([str(i)] + good[i % len(good)][1:]) for i in range(1, 3000)), False),
    ]
    # Random bytes (fixed seed, made here rather than stored), and random
    # mixtures of numbers, words and separators.
    for k in range(3):
        data = rng.randbytes(2 << 20)
        cases.append(("2 MB of random bytes #%d" % k, data, False))
    tokens = BAD_NUMBERS + WORDS + ["1", "2", "7", "0.0003", "1025", "2650", "20", ",", "/",
                                    "3*", "15*0", "\r", "\n", "\r\n", "\t", " "]
    for k in range(3):
        parts = [HEADER]
        size = 0
        while size < (3 << 20):
            t = rng.choice(tokens).encode("latin-1") + rng.choice([b" ", b",", b"\r\n", b""])
            parts.append(t)
            size += len(t)
        cases.append(("3 MB of random tokens #%d" % k, b"".join(parts), False))
    return cases


def expectations(name, res, all_dropped):
    """What the case itself implies, beyond the general checks."""
    problems = []
    runs = [l[:3] for l in bc.table_lines(res)]
    if name == "empty file" and (res.status != bc.EXIT_INPUT_ERROR or res.outdata is not None
                                 or res.sedout is not None):
        problems.append("an empty INDATA must end with an input error and create no output")
    if name.startswith("header") and (res.status != bc.EXIT_NORMAL or runs):
        problems.append("a header-only INDATA must end normally with no table line")
    if name in SOUND_FILES and (res.status != bc.EXIT_NORMAL or len(runs) != len(sound_runs())):
        problems.append("%d of %d sound runs computed, exit status %d"
                        % (len(runs), len(sound_runs()), res.status))
    if name == "huge densities under the Smith method" and (res.status != bc.EXIT_NORMAL
                                                            or runs != ["117"]):
        problems.append("exit status %d and table lines %s; expected 0 and run 117"
                        % (res.status, runs))
    if name == "run not computed in the middle":
        want = [bc.i3(i) for i in range(1, 1001) if i != 500]
        if res.status != bc.EXIT_PARTIAL or runs != want:
            problems.append("exit status %d and %d table lines; expected 2 and every run but 500"
                            % (res.status, len(runs)))
        stop = b"\n\n FINE SEDIMENT - THEORY NOT APPLICABLE\n FOR BT#500\n"
        if stop not in (res.console or b"") or stop not in (res.outdata or b""):
            problems.append("no fine-sediment message for run 500 on the console and in OUTDATA")
        if b" RUNS READ 1000, COMPUTED 999, REJECTED 0, DROPPED 0, NOT COMPUTED 1\n" \
                not in (res.console or b""):
            problems.append("no count line of 1000 runs, one not computed")
    if name == "NUL bytes between runs" and (
            res.status != bc.EXIT_PARTIAL or len(runs) != len(sound_runs())
            or (res.outdata or b"").count(b'INDATA LINE 2: "\\x00" CANNOT BE READ AS IRUN') != 1):
        problems.append("the line of a NUL byte must be dropped with one warning, the runs after "
                        "it computed, exit status 2")
    if all_dropped:
        # Every run had an unreadable text: all are dropped, each with a
        # warning naming the column, and the sound run after them is computed.
        column = name.split("=", 1)[0]
        warned = (res.outdata or b"").count(b" CANNOT BE READ AS " + column.encode() + b" (")
        if res.status != bc.EXIT_PARTIAL or runs != ["999"]:
            problems.append("exit status %d, table lines %s, expected 2 and only run 999"
                            % (res.status, runs))
        if warned != len(sound_runs()):
            problems.append("%d warnings on %s for %d dropped runs"
                            % (warned, column, len(sound_runs())))
    elif name.split("=", 1)[-1] in NUMBER_CASES and res.status in (bc.EXIT_NORMAL,
                                                                    bc.EXIT_PARTIAL) \
            and "999" not in runs:
        problems.append("the sound run after the bad ones was not computed")
    return problems


# Case names of the bad numbers, after which the batch must go on.
NUMBER_CASES = {repr(t) for t in BAD_NUMBERS}

# Files whose every run is sound despite their bytes and line ends.
SOUND_FILES = {"LF line ends", "CR-only line ends", "no final line end", "blank lines and tabs",
               "invalid UTF-8 in the header", "1 MB header",
               "1 MB line of blanks"}


def main():
    exe = os.path.abspath(sys.argv[1])
    timeout = float(sys.argv[2]) if len(sys.argv) > 2 else 60
    rng = random.Random(20261222)
    cases = column_cases() + file_cases(rng)
    failures = []

    def one(case):
        name, data, last_counts = case
        res = bc.run_batch(exe, data, timeout)
        return name, bc.check(res) + expectations(name, res, last_counts), res.status

    with ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
        for name, problems, status in pool.map(one, cases):
            if problems:
                failures.append((name, status, problems))
    for name, status, problems in failures:
        print("FAIL %s (exit status %d): %s" % (name, status, "; ".join(problems)))
    print("%d hostile INDATA files, %d failed" % (len(cases), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
