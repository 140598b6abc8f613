#!/usr/bin/env python3
"""Checks scripts/compare-csv.py, which the Windows check uses to hold the
Windows build's rows against the Linux build's: small files whose verdict
is known by construction.

    compare_csv_test.py PATH/TO/compare-csv.py
"""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = None

HEADER = "line,run_number,status,message,volume_rate,direction,crest_transport\n"
ROW2 = "2,1,computed,,2.7398818217184824e-06,90,2.6836602051744486e-05\n"
ROW3 = "3,2,computed,,0.52,89.99999999999999,4.183958119670943e-21\n"
ROW4 = "4,3,not_computed,\"depth, not positive\",nan,,\n"
BASE = HEADER + ROW2 + ROW3 + ROW4


class CompareCsv(unittest.TestCase):
    def compare(self, expected, actual, *options):
        with tempfile.TemporaryDirectory() as folder:
            paths = []
            for name, text in (("expected.csv", expected), ("actual.csv", actual)):
                path = os.path.join(folder, name)
                if text is not None:
                    with open(path, "w", newline="", encoding="utf-8") as f:
                        f.write(text)
                paths.append(path)
            done = subprocess.run([sys.executable, SCRIPT, *paths, *options],
                                  capture_output=True, text=True, timeout=60)
        return done.returncode, done.stdout + done.stderr

    def test_verdicts(self):
        # (name, actual file, status, a text the output must hold)
        cases = [
            ("the same bytes", BASE, 0, "every number the same digits"),
            # 0.52 and 0.5199999999999999 are neighbouring doubles, 1 in
            # 4.6e15 apart.
            ("the last bit of a number", BASE.replace(",0.52,", ",0.5199999999999999,"), 0,
             "1 numbers agreeing to 1e-12"),
            ("a line end of the other system", BASE.replace("\n", "\r\n"), 0,
             "every number the same digits"),
            # 2.7398818217184824e-06 times (1 + 1e-9): not excused by the
            # larger 0.52 in its column.
            ("a number one part in 1e9 off",
             BASE.replace("2.7398818217184824e-06", "2.7398818244583642e-06"), 1,
             "column volume_rate"),
            # Twice the rounding residue of a rate across a right angle: far
            # inside 1e-12 of the column's 2.7e-5.
            ("a residue of rounding beside the column's scale",
             BASE.replace("4.183958119670943e-21", "8.54320133989802e-21"), 0,
             "1 numbers agreeing to 1e-12"),
            ("another status", BASE.replace("not_computed", "computed"), 1, "column status"),
            ("another message", BASE.replace("not positive", "not positive "), 1, "column message"),
            ("nan for a number", BASE.replace(",0.52,", ",nan,"), 1, "other text"),
            ("an empty cell for a number", BASE.replace(",0.52,", ",,"), 1, "other text"),
            ("a row missing", HEADER + ROW2 + ROW3, 1, "other number of rows"),
            ("a cell missing", BASE.replace(ROW2, ROW2.replace(",90,", ",")), 1,
             "other number of cells"),
            ("another header", BASE.replace("crest_transport", "trough_transport"), 1, "other header"),
            ("an empty file", "", 1, "one file is empty"),
        ]
        for name, actual, status, text in cases:
            with self.subTest(name):
                got_status, output = self.compare(BASE, actual)
                self.assertEqual(got_status, status, output)
                self.assertIn(text, output)

    def test_zero_and_negative_zero_are_one_number(self):
        expected = HEADER + ROW2.replace(",90,", ",0,")
        status, output = self.compare(expected, expected.replace(",0,", ",-0,"))
        self.assertEqual(status, 0, output)

    def test_a_column_of_residues_alone_is_compared_relatively(self):
        # Without a larger number in the column there is no scale to call
        # the two residues noise on: they differ by half.
        expected = HEADER + ROW3
        status, output = self.compare(expected, expected.replace("4.183958119670943e-21",
                                                                 "8.54320133989802e-21"))
        self.assertEqual(status, 1, output)
        self.assertIn("column crest_transport", output)

    def test_tolerance_option(self):
        actual = BASE.replace("2.7398818217184824e-06", "2.7398818244583642e-06")
        self.assertEqual(self.compare(BASE, actual, "--rel", "1e-8")[0], 0)
        self.assertEqual(self.compare(BASE, actual, "--rel", "1e-10")[0], 1)

    def test_a_file_that_cannot_be_read(self):
        status, output = self.compare(BASE, None)
        self.assertEqual(status, 2)
        self.assertIn("actual.csv", output)


if __name__ == "__main__":
    SCRIPT = sys.argv.pop(1)
    unittest.main()
