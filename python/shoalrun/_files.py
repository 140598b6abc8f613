"""The batch program's files as frames: INDATA (read with the batch reader's
rules, and written), COHESIVE beside it, and the table SEDOUT."""
import itertools
import math
import os
import secrets
import stat
import warnings

import numpy as np
import pandas as pd

from . import _shoalrun
from ._frame import FIELDS, INPUTS, _collect, _prepare

# The fifteen values of a run line of INDATA, in order.
INDATA_COLUMNS = ("run_number", "depth", "current_speed", "current_height", "current_direction",
                  "wave_height", "wave_period", "wave_direction", "grain_size", "roughness_height",
                  "fraction", "sediment_density", "water_density", "method", "friction")
# The six numbers of COHESIVE, in order.
COHESIVE_COLUMNS = ("initial_concentration", "erosion_stress", "deposition_stress",
                    "settling_velocity", "resuspension_probability", "erosion_coefficient")
INDATA_HEADER = " #   d    U   Z  DIR  WHT   PER  WDIR    D50   RH   F  RHOS RHOW IP1 IP2"


class IndataWarning(UserWarning):
    """INDATA held runs the batch reader drops, or could not be read to its end,
    or the COHESIVE beside it could not be read."""


class SedoutWarning(UserWarning):
    """SEDOUT held a line cut short or had no header line."""


def read_indata(path):
    """Reads an INDATA file as the batch program does.

    Returns a DataFrame with one row per run that the reader takes (also the
    runs whose values it then refuses: compute(..., errors="flag") rejects
    them as the batch program does), the column `line` (the line of INDATA
    on which the run's values start) and every input column; null values
    carry the values of the run before, and the cohesive parameters come from
    the file COHESIVE in the same folder (when it cannot be read its six
    parameters are zero, as for the batch program, with an IndataWarning).
    The runs the reader drops (a value that is not a number) are in
    .attrs["dropped"] as (line, message), with an IndataWarning. A line
    longer than 16 MiB (a file with no line ends) ends the reading: the runs
    before it are kept, with an IndataWarning (a ValueError when there are
    none).

    read_indata(path) then compute(..., errors="flag") gives, run for run,
    the numbers of the batch program on that file.
    """
    if not _shoalrun.have_indata:
        raise NotImplementedError("this build of shoalrun has no INDATA reader")
    path = os.fspath(path)
    if not os.path.exists(path):
        raise FileNotFoundError(f"{path}: no such file")
    line, columns, dropped, error, cohesive_warning = _shoalrun.read_indata_columns(path)
    if error and len(line) == 0 and not dropped:
        raise ValueError(error if path in error else f"{path}: {error}")
    df = pd.DataFrame({"line": line, **{n: columns[n] for n in INPUTS}})
    df.attrs["dropped"] = list(dropped)
    df.attrs["error"] = error
    df.attrs["cohesive_warning"] = cohesive_warning
    df.attrs["units"] = {n: FIELDS[n].unit for n in INPUTS}
    df.attrs["units"]["line"] = "-"
    if cohesive_warning:
        warnings.warn(cohesive_warning, IndataWarning, stacklevel=2)
    if dropped:
        first = dropped[0]
        warnings.warn(f"{path}: {len(dropped)} run(s) dropped by the reader, the first on line "
                      f"{first[0]}: {first[1]}", IndataWarning, stacklevel=2)
    if error:
        warnings.warn(f"{error if path in error else path + ': ' + error} (the {len(df)} runs before it are kept)",
                      IndataWarning, stacklevel=2)
    return df


class _WholeFile:
    """A text file written whole or not at all: the text goes to a new hidden
    file in the same folder, which finish() flushes to the disk and
    put_in_place() renames over the name (keeping the permissions of the
    file it replaces);
    discard() removes it, leaving the earlier file as it was. A link is kept
    and the file it names replaced; an existing file that is no regular
    file (a device, a FIFO) and a descriptor's name are written directly."""

    def __init__(self, path):
        self.name = os.fspath(path)
        self.target = os.path.realpath(self.name)
        self.temporary = None
        try:
            mode = os.stat(self.target).st_mode
        except FileNotFoundError:
            mode = None
        if mode is not None and stat.S_ISDIR(mode):
            raise IsADirectoryError(f"{self.name}: is a folder")
        self.mode = stat.S_IMODE(mode) if mode is not None and stat.S_ISREG(mode) else None
        # A device, a FIFO or the name of an open descriptor (/dev/stdout)
        # takes the text as it comes.
        if (mode is not None and not stat.S_ISREG(mode)) or self.name.startswith(("/dev/", "/proc/")):
            self.file = open(self.name, "w", encoding="ascii", newline="\n")
            return
        folder = os.path.dirname(self.target)
        base = os.path.basename(self.target)
        while True:
            candidate = os.path.join(folder, f".{base}.{secrets.token_hex(4)}.part")
            try:
                # 0o666 less the umask: the permissions of any new file.
                fd = os.open(candidate, os.O_WRONLY | os.O_CREAT | os.O_EXCL | getattr(os, "O_BINARY", 0),
                             0o666)
                break
            except FileExistsError:
                continue
            except OSError as e:
                raise type(e)(e.errno, f"{self.name}: cannot be written: no file can be made in "
                                       f"{folder or '.'} ({e.strerror}), where it is written whole "
                                       "before it is put in place") from None
        self.temporary = candidate
        try:
            self.file = os.fdopen(fd, "w", encoding="ascii", newline="\n")
        except BaseException:
            os.close(fd)
            self.discard()
            raise

    def finish(self):
        """Flushes the text to the disk and closes the file."""
        try:
            self.file.flush()
            if self.temporary is not None:
                os.fsync(self.file.fileno())
            self.file.close()
        except BaseException:
            self.discard()
            raise

    def put_in_place(self):
        """Renames the finished file over the name."""
        if self.temporary is None:
            return
        try:
            if self.mode is not None:
                os.chmod(self.temporary, self.mode)
            os.replace(self.temporary, self.target)
            self.temporary = None
        except BaseException:
            self.discard()
            raise

    def discard(self):
        file = getattr(self, "file", None)
        if file is not None and not file.closed:
            try:
                file.close()
            except OSError:
                pass
        if self.temporary is not None:
            try:
                os.unlink(self.temporary)
            except FileNotFoundError:
                pass
            self.temporary = None


def _free_form(value, integer):
    if integer:
        return str(int(value))
    # The shortest decimal that reads back to the same double.
    text = repr(float(value))
    return text.upper() if text in ("nan", "inf", "-inf") else text


def write_indata(data=None, path=None, **columns):
    """Writes the runs as an INDATA file (a header line, then one line of
    fifteen values per run, each the shortest decimal that reads back to the
    same double), with the defaults of compute() for columns not given.

    When the runs use the cohesive method (method 7), their six parameters
    are written to COHESIVE in the same folder (the defaults of compute()
    where no cohesive columns are given, so that the batch program computes
    what compute() computes and never an older COHESIVE's): the file holds
    one set, so they must be the same for every such run.

    Each file is written whole into a new file beside it and renamed into
    place when complete: a write that fails (a full disk) or is interrupted
    leaves the earlier files as they were and no temporary file.
    """
    if path is None:
        raise TypeError("write_indata() needs the path of the INDATA file")
    given = _collect(data, columns)
    arrays, bad, shape = _prepare(given)
    for name, items in bad.items():
        row, value = items[0]
        raise ValueError(f"column {name!r}, row {row}: {value!r} is not a number")
    n = shape[0]
    from ._frame import DEFAULTS
    values = {}
    for name in INDATA_COLUMNS + COHESIVE_COLUMNS:
        values[name] = arrays[name] if name in arrays else np.full(n, float(DEFAULTS[name]))
    for name in ("run_number", "method", "friction"):
        v = values[name]
        whole = np.isfinite(v) & (v == np.floor(v)) & (np.abs(v) < 2**31)
        if not whole.all():
            row = int(np.argmin(whole))
            raise ValueError(f"column {name!r}, row {row}: {v[row]!r} is not a whole number of 32 bits")

    cohesive = None
    rows = np.flatnonzero(values["method"] == 7)
    if rows.size:
        sets = np.stack([values[c][rows] for c in COHESIVE_COLUMNS], axis=1)
        differ = np.flatnonzero((sets != sets[0]).any(axis=1))
        if differ.size:
            raise ValueError(
                f"the cohesive parameters differ between runs of method 7 (rows {rows[0]} and "
                f"{rows[differ[0]]}): COHESIVE holds one set for the whole INDATA")
        cohesive = sets[0]

    path = os.fspath(path)
    integer = {"run_number", "method", "friction"}
    cols = [[_free_form(x, name in integer) for x in values[name]] for name in INDATA_COLUMNS]
    # Both files are written whole beside their names and put in place
    # together at the end: an error or an interrupt (KeyboardInterrupt)
    # while writing leaves the earlier INDATA and COHESIVE as they were.
    files = []
    try:
        indata = _WholeFile(path)
        files.append(indata)
        indata.file.write(INDATA_HEADER + "\n")
        for row in range(n):
            indata.file.write(" ".join(c[row] for c in cols) + "\n")
        if cohesive is not None:
            beside = _WholeFile(os.path.join(os.path.dirname(os.path.abspath(path)), "COHESIVE"))
            files.append(beside)
            beside.file.write(" ".join(_free_form(x, False) for x in cohesive)
                              + "    " + " ".join(FIELDS[c].record_name for c in COHESIVE_COLUMNS) + "\n")
        for f in files:
            f.finish()
        for f in files:
            f.put_in_place()
    except BaseException:
        for f in files:
            f.discard()
        raise


# The table SEDOUT: a header line, then per computed run I3, 7 F8.4, F11.7, I5.
SEDOUT_COLUMNS = (("run_number", 3), ("friction_factor", 8), ("ustar_current_sternberg", 8),
                  ("ustar_current_skin", 8), ("ustar_wave_transport", 8),
                  ("ustar_combined_transport", 8), ("ustar_combined_gm", 8), ("ustar_combined", 8),
                  ("mass_rate", 11), ("direction", 5))


# The width of a line of SEDOUT: I3, 7 F8.4, F11.7, I5.
SEDOUT_WIDTH = sum(width for _, width in SEDOUT_COLUMNS)
# The longest line read: a longer one (a file with no line ends) ends the reading.
MAX_LINE_BYTES = 16 << 20


def _sedout_lines(path):
    """The lines of SEDOUT (any line end), each without its line end and
    numbered from 1, read one at a time with a bound on the length of a line."""
    with open(path, "r", encoding="latin-1", newline="") as f:
        number = 0
        while True:
            text = f.readline(MAX_LINE_BYTES + 1)
            if not text:
                return
            number += 1
            body = text.rstrip("\r\n")
            if len(body) > MAX_LINE_BYTES:
                raise ValueError(f"{path}, line {number}: longer than {MAX_LINE_BYTES} bytes, the longest "
                                 "line taken (is it a text file with line ends?)")
            yield number, body


def read_sedout(path):
    """Reads the table SEDOUT of the batch program: one row per computed run,
    the columns named as the result fields they print (the header's FCWS is
    friction_factor, USTWS and USTCWS the shear velocities used for
    transport, SEDIR the direction cut to whole degrees). A field printed as
    asterisks (the number did not fit) is NaN (run_number: <NA>).

    A line cut short (a batch stopped while it wrote) keeps its row with the
    fields it cuts as NaN (the field cut in the middle too), and a file
    without its header line keeps its first run, each with a SedoutWarning;
    a field that is not a number, or a run number or direction that is not
    a whole number, is a ValueError naming the file, line and field."""
    path = os.fspath(path)
    rows = []
    cut = []
    lines = _sedout_lines(path)
    first = next(lines, None)
    if first is None:
        raise ValueError(f"{path}: empty file, no SEDOUT header")
    if first[1].split()[:2] != ["BT", "FCWS"]:
        warnings.warn(f"{path}, line 1: no SEDOUT header line (\" BT  FCWS ...\"); the line is read "
                      "as a run", SedoutWarning, stacklevel=2)
        lines = itertools.chain([first], lines)
    for number, text in lines:
        if not text.strip():
            continue
        values, start = [], 0
        short = len(text) < SEDOUT_WIDTH
        for name, width in SEDOUT_COLUMNS:
            raw = text[start:start + width]
            field = raw.strip()
            start += width
            if short and len(raw) < width:
                # cut short: the digits left may not be the number printed
                values.append(np.nan)
                continue
            if not field or "*" in field:
                values.append(np.nan)
                continue
            try:
                v = float(field)
            except ValueError:
                raise ValueError(f"{path}, line {number}: {name} {field!r} is not a number") from None
            if name in ("run_number", "direction") and not (math.isfinite(v) and v == int(v)
                                                             and abs(v) < 2**63):
                raise ValueError(f"{path}, line {number}: {name} {field!r} is not a whole number")
            values.append(v)
        if short:
            cut.append(number)
        rows.append(values)
    if cut:
        warnings.warn(f"{path}: {len(cut)} line(s) cut short (the first: line {cut[0]}, "
                      f"{SEDOUT_WIDTH} characters expected): the fields cut are NaN", SedoutWarning,
                      stacklevel=2)
    df = pd.DataFrame(rows, columns=[c for c, _ in SEDOUT_COLUMNS], dtype=np.float64)
    df["run_number"] = df["run_number"].astype("Int64")
    df["direction"] = df["direction"].astype("Int64")
    df.attrs["units"] = {c: FIELDS[c].unit for c, _ in SEDOUT_COLUMNS}
    return df
