"""The CSV files of this folder and what each door makes of them: the
command line (`shoalrun run FILE` with the options of a case) and the
Python package (`shoalrun.compute(pandas.read_csv(FILE), errors=...)`).
cells_table_test.py runs the command line through CLI_CASES,
python/tests/test_cells_table.py the package through PY_CASES and NAMES.

The expected texts are put together from the rules, not copied from a run:
- a column whose name looks like an input's but is none is refused with
  "NAME: is this FIELD? Name the column FIELD (its values in UNIT)", then
  what each door offers to keep it (--carry=NAME, carry=[NAME]);
- an empty cell of an input column makes the row unreadable: "FILE, line L,
  column C: the cell is empty"; a cell that is no number: 'FILE, line L,
  column C: "TEXT" is not a number'; the cells without a number are empty
  in the row written (the others as given);
- with --missing=skip (errors="mask") a row whose only fault is empty
  cells (NaN) is missing, "no value for C", exit status 0, nothing on
  standard error; any other fault keeps its status;
- a missing required column: "FILE, line 1: there is no column grain_size
  (median grain size, m): every run needs it" (Python: "missing column
  'grain_size' (every run needs: depth, grain_size)").
Texts that the model's checks write (the message of a rejected run) are
not compared: only the status says what became of such a row.
"""

# Units of the input fields, as `shoalrun fields` lists them.
UNITS = {"depth": "m", "current_speed": "m/s", "wave_height": "m", "wave_period": "s",
         "grain_size": "m", "current_direction": "degrees true", "sediment_density": "kg/m3",
         "fraction": "-", "method": "-", "erosion_stress": "Pa"}


def asked(name, field):
    """The sentence both doors write about a column `name` meant for `field`."""
    unit = UNITS[field]
    return f"{name}: is this {field}? Name the column {field}" + (
        f" (its values in {unit})" if unit != "-" else "")


def cli_misspelt(file, column, name, field):
    return (f"shoalrun: {file}, line 1, column {column}: {asked(name, field)}, "
            f"or carry it through as it stands with --carry={name}\n")


def py_misspelt(name, field):
    return f"{asked(name, field)}, or leave it alone with carry=[{name!r}]"


def empty(file, line, column):
    return f"{file}, line {line}, column {column}: the cell is empty"


def not_a_number(file, line, column, text):
    return f'{file}, line {line}, column {column}: "{text}" is not a number'


NO_GRAIN_SIZE = ("shoalrun: no_grain_size.csv, line 1: there is no column grain_size "
                 "(median grain size, m): every run needs it\n")

# The command line: (file, options, exit status, standard error, rows).
# Each row: (line, status, message or None for "not compared", cells that
# the row written must hold, by column).
CLI_CASES = [
    ("misspelt.csv", [], 1, cli_misspelt("misspelt.csv", 4, "wave_heigth", "wave_height"), []),
    ("misspelt.csv", ["--carry=wave_heigth"], 0, "",
     [(2, "computed", "", {"wave_heigth": "1.5", "wave_height": "0"})]),
    ("unit_suffix.csv", [], 1, cli_misspelt("unit_suffix.csv", 2, "depth_m", "depth"), []),
    ("unit_bracket.csv", [], 1, cli_misspelt("unit_bracket.csv", 3, "wave_height[m]", "wave_height"), []),
    ("carried.csv", [], 0, "",
     [(2, "computed", "", {"station": "A", "time": "2026-01-01T00:00", "hs_buoy": "1.2"})]),
    ("no_grain_size.csv", [], 1, NO_GRAIN_SIZE, []),
    ("empty_cell.csv", [], 2, "",
     [(2, "computed", "", {"current_speed": "0.5", "wave_period": "8"}),
      (3, "unreadable", empty("empty_cell.csv", 3, "current_speed"),
       {"current_speed": "", "depth": "12", "wave_period": "8", "mass_rate": ""}),
      (4, "unreadable", empty("empty_cell.csv", 4, "wave_period"),
       {"current_speed": "0.5", "wave_period": "", "mass_rate": ""})]),
    ("empty_cell.csv", ["--missing=skip"], 0, "",
     [(2, "computed", "", {}),
      (3, "missing", "no value for current_speed", {"current_speed": "", "depth": "12", "mass_rate": ""}),
      (4, "missing", "no value for wave_period", {"wave_period": "", "mass_rate": ""})]),
    ("unreadable_cell.csv", [], 2, "",
     [(2, "computed", "", {}),
      (3, "unreadable", not_a_number("unreadable_cell.csv", 3, "current_speed", "0,45"),
       {"current_speed": "", "depth": "12", "grain_size": "3e-04"})]),
    ("unreadable_cell.csv", ["--missing=skip"], 2, "",
     [(2, "computed", "", {}),
      (3, "unreadable", not_a_number("unreadable_cell.csv", 3, "current_speed", "0,45"),
       {"current_speed": ""})]),
    ("nan_depth.csv", [], 2, "",
     [(2, "computed", "", {}),
      (3, "unreadable", empty("nan_depth.csv", 3, "depth"), {"depth": ""}),
      # "nan" is a number that is no value: the model refuses it.
      (4, "rejected", None, {})]),
    ("nan_depth.csv", ["--missing=skip"], 0, "",
     [(2, "computed", "", {}),
      (3, "missing", "no value for depth", {"depth": "", "current_speed": "0.5", "mass_rate": ""}),
      (4, "missing", "no value for depth", {"depth": "", "mass_rate": ""})]),
    ("nan_depth.csv", ["--missing=skip", "--format=jsonl"], 0, "",
     [(2, "computed", "", {}),
      (3, "missing", "no value for depth", {"depth": None, "current_speed": 0.5, "mass_rate": None}),
      (4, "missing", "no value for depth", {"depth": None, "mass_rate": None})]),
    # An integer column's cell that is no whole number: null in JSON Lines.
    ("unreadable_method.csv", ["--format=jsonl"], 2, "",
     [(2, "unreadable", 'unreadable_method.csv, line 2, column method: "2.5" is not a whole number '
                        "(from -2147483648 to 2147483647)", {"method": None, "depth": 12}),
      (3, "computed", "", {"method": 2})]),
    ("gap_and_invalid.csv", ["--missing=skip"], 2, "",
     [(2, "computed", "", {}),
      (3, "missing", "no value for depth", {}),
      (4, "rejected", None, {"depth": "-3"})]),
]

# The package on the same files read with pandas.read_csv: file -> what
# errors="raise" raises (the start of its message, or the whole of it for a
# name that looks like an input's), and the statuses (with the messages of
# missing rows) that errors="flag" and errors="mask" give; a mask entry
# that is a text is the start of what it raises.
PY_CASES = {
    "misspelt.csv": {"raise": py_misspelt("wave_heigth", "wave_height"), "whole": True},
    "unit_suffix.csv": {"raise": py_misspelt("depth_m", "depth"), "whole": True},
    "unit_bracket.csv": {"raise": py_misspelt("wave_height[m]", "wave_height"), "whole": True},
    "carried.csv": {"raise": None, "flag": ["computed"], "mask": ["computed"]},
    "no_grain_size.csv": {"raise": "missing column 'grain_size' (every run needs: depth, grain_size)"},
    "empty_cell.csv": {"raise": "column 'current_speed', row 1: ",
                       "flag": ["computed", "rejected", "rejected"],
                       "mask": [("computed", ""), ("missing", "no value for current_speed"),
                                ("missing", "no value for wave_period")]},
    # pandas reads a column with a cell "0,45" as texts: every cell of it
    # is refused, and the message names the cell that is no number.
    "unreadable_cell.csv": {"raise": "column 'current_speed', row 1: '0,45' is not a number",
                            "flag": ["rejected", "rejected"],
                            "mask": "column 'current_speed', row 1: '0,45' is not a number"},
    "nan_depth.csv": {"raise": "column 'depth', row 1: ",
                      "flag": ["computed", "rejected", "rejected"],
                      "mask": [("computed", ""), ("missing", "no value for depth"),
                               ("missing", "no value for depth")]},
    "unreadable_method.csv": {"raise": "column 'method', row 0: ", "flag": ["rejected", "computed"],
                              "mask": "column 'method', row 0: "},
    # A gap is passed over, a depth of -3 is still refused.
    "gap_and_invalid.csv": {"raise": "column 'depth', row 1: ",
                            "flag": ["computed", "rejected", "rejected"],
                            "mask": "column 'depth', row 2: "},
}

# Column names beside depth and grain_size: the input each looks like
# (None: a column carried through, or one of the output's, left aside).
NAMES = [
    ("wave_heigth", "wave_height"),      # two letters swapped
    ("dpeth", "depth"),
    ("grain_sise", "grain_size"),        # a letter changed
    ("methd", "method"),                 # a letter dropped
    ("fractions", "fraction"),           # a letter added
    ("Wave_Height", "wave_height"),      # case
    ("current speed", "current_speed"),  # a space for the underscore
    ("CURRENT-SPEED", "current_speed"),
    ("depth_m", "depth"),                # units after the name
    ("depth (m)", "depth"),
    ("wave_height[m]", "wave_height"),
    ("wave_period_s", "wave_period"),
    ("current_direction_deg", "current_direction"),
    ("sediment_density (kg/m3)", "sediment_density"),
    ("erosion_stress_Pa", "erosion_stress"),
    ("station", None),
    ("time", None),
    ("hs", None),
    ("x", None),
    ("width", None),                     # three edits from depth
    ("notes", None),
    ("mass_rate", None),                 # results of an output read again
    ("direction", None),
    ("line", None),
]
