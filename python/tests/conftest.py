"""Shared pieces of the package's tests: where SHRBATCH and the sources are,
running SHRBATCH in a folder, and the Fortran edit descriptors the batch
program prints its numbers with."""
import math
from decimal import ROUND_HALF_UP, Decimal
import os
import pathlib
import shutil
import subprocess
import sys

import pytest

SOURCE_DIR = pathlib.Path(os.environ.get("SHOALRUN_SOURCE_DIR",
                                         pathlib.Path(__file__).resolve().parents[2]))


def _shrbatch():
    exe = os.environ.get("SHOALRUN_SHRBATCH")
    if exe:
        return pathlib.Path(exe)
    for build in ("build-h15", "build"):
        p = SOURCE_DIR / build / "bin" / "SHRBATCH"
        if p.exists():
            return p
    return None


@pytest.fixture(scope="session")
def shrbatch():
    exe = _shrbatch()
    if exe is None or not exe.exists():
        pytest.fail("SHRBATCH not found: set SHOALRUN_SHRBATCH (the CTest test does)")
    return exe


def run_shrbatch(exe, folder, timeout=120):
    """Runs SHRBATCH in `folder`; returns its exit status."""
    with open(pathlib.Path(folder) / "CONSOLE", "wb") as console:
        return subprocess.run([str(exe)], cwd=folder, stdout=console, stderr=subprocess.STDOUT,
                              timeout=timeout).returncode


def gen_indata(kind, runs, seed, path):
    with open(path, "wb") as f:
        subprocess.run([sys.executable, str(SOURCE_DIR / "bench" / "gen_indata.py"), kind, str(runs),
                        "--seed", str(seed)], stdout=f, check=True)


def copy_case(case_dir, folder):
    for name in ("INDATA", "COHESIVE"):
        if (case_dir / name).exists():
            shutil.copy(case_dir / name, folder / name)


# The edit descriptors of the report and the table, from their definitions,
# with the batch program's rounding (the exact binary value, a tie rounded
# half away from zero): Fw.d rounds to d decimals (asterisks when the number
# does not fit; the zero before the point is left out when only that makes
# it fit), Iw of a real truncates toward zero, Ew.d is 0.d...dE+xx, 1PEw.d
# is d.d...dE+xx, and the batch program's Gw.d is F in w-4 columns (d minus
# the integer digits of the value) and four blanks for 0.1 <= |x| < 10^d,
# else E.

def _round(x, d):
    return Decimal(x).quantize(Decimal(1).scaleb(-d), rounding=ROUND_HALF_UP)


def edit_f(x, w, d):
    if not math.isfinite(x):
        return "*" * w
    s = format(_round(x, d), "f")
    if d == 0:
        s += "."
    if len(s) > w and s.startswith("0."):
        s = s[1:]
    elif len(s) > w and s.startswith("-0."):
        s = "-" + s[2:]
    return s.rjust(w) if len(s) <= w else "*" * w


def edit_i(x, w):
    s = str(int(x))  # truncation toward zero
    return s.rjust(w) if len(s) <= w else "*" * w


def _significant(x, digits):
    """|x| > 0 as `digits` significant digits and the power of ten p with
    |x| ~ 0.digits x 10^p."""
    v = Decimal(abs(x))
    p = v.adjusted() + 1
    q = v.scaleb(-p).quantize(Decimal(1).scaleb(-digits), rounding=ROUND_HALF_UP)
    if q >= 1:
        p += 1
        q = v.scaleb(-p).quantize(Decimal(1).scaleb(-digits), rounding=ROUND_HALF_UP)
    return format(q, "f")[2:], p


def _exponent(p):
    return f"E{p:+03d}" if abs(p) <= 99 else f"{p:+04d}"


def edit_e(x, w, d):
    if not math.isfinite(x):
        return "*" * w
    if x == 0:
        s = "0." + "0" * d + "E+00"
    else:
        digits, p = _significant(x, d)
        s = ("-" if x < 0 else "") + "0." + digits + _exponent(p)
    return s.rjust(w) if len(s) <= w else "*" * w


def edit_pe(x, w, d):
    if not math.isfinite(x):
        return "*" * w
    if x == 0:
        s = "0." + "0" * d + "E+00"
    else:
        digits, p = _significant(x, d + 1)
        s = ("-" if x < 0 else "") + digits[0] + "." + digits[1:] + _exponent(p - 1)
    return s.rjust(w) if len(s) <= w else "*" * w


def edit_g(x, w, d):
    ax = abs(x)
    if not math.isfinite(x) or ax == 0 or ax < 0.1 or ax >= 10 ** d:
        return edit_e(x, w, d)
    k = 0
    while k < d and ax >= 10 ** k:
        k += 1
    return edit_f(x, w - 4, d - k) + "    "
