#!/usr/bin/env python3
"""The web page in Debian's headless Chromium, driven by Selenium, against
the site served on 127.0.0.1: the form filled as a user fills it for a table
of runs, every shown value against the native command line's CSV; batch
files chosen in the page, the downloaded CSV, OUTDATA and SEDOUT against the
native outputs; the self-check's verdict; cancelling a batch; keyboard use
and a phone-width layout.

    site_test.py SITE NATIVE_SHOALRUN CASES [--screenshots DIR]

SITE is build-web/site, NATIVE_SHOALRUN the native build's shoalrun, CASES
tests/cases. With --screenshots the pictures of docs/web.md are taken too.
"""
import argparse
import csv
import importlib.util
import io
import math
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
spec = importlib.util.spec_from_file_location("compare_csv", os.path.join(ROOT, "scripts", "compare-csv.py"))
compare_csv = importlib.util.module_from_spec(spec)
spec.loader.exec_module(compare_csv)

ARGS = None
WAIT = 60  # seconds for anything the page does

INPUT_DEFAULTS = {"current_height": 1, "fraction": 1, "sediment_density": 2650,
                  "water_density": 1025, "method": 1, "friction": 1}
INPUTS = ["run_number", "depth", "current_speed", "current_height", "current_direction",
          "wave_height", "wave_period", "wave_direction", "grain_size", "roughness_height",
          "fraction", "sediment_density", "water_density", "method", "friction",
          "initial_concentration", "erosion_stress", "deposition_stress", "settling_velocity",
          "resuspension_probability", "erosion_coefficient"]
COHESIVE = dict(initial_concentration=50, erosion_stress=0.1, deposition_stress=2,
                settling_velocity=0.0005, resuspension_probability=0.5, erosion_coefficient=0.0002)
MIXED = dict(depth=12, current_speed=0.4, current_direction=90, wave_height=1.2, wave_period=9,
             wave_direction=60, grain_size=0.00025)

# The runs typed into the form: each method, both frictions, a current
# alone, waves alone, rough bed, refused values and warnings.
FORM_RUNS = (
    [dict(MIXED, method=m, friction=1) for m in range(1, 7)]
    + [dict(MIXED, method=m, friction=2) for m in (1, 3, 5)]
    + [dict(depth=10, current_speed=0.8, current_height=2, current_direction=45, grain_size=0.0003, method=m)
       for m in (1, 4)]
    + [dict(depth=15, wave_height=2, wave_period=10, wave_direction=120, grain_size=0.0002, method=2)]
    + [dict(depth=20, current_speed=0.7, current_direction=200, wave_height=2.5, wave_period=11,
            wave_direction=330, grain_size=0.0006, roughness_height=0.03, method=3, friction=2)]
    + [dict(depth=10, current_speed=0.5, current_direction=45, grain_size=0.000008, method=7, **COHESIVE)]
    + [dict(depth=4, current_speed=0.3, current_direction=45, wave_height=3, wave_period=10,
            wave_direction=45, grain_size=0.0003, method=1)]   # the breaking-wave warning
    + [dict(MIXED, depth=-5)]                                 # a refused value
    + [dict(MIXED, method=6, wave_height=0, wave_period=0)]  # Smith without waves: refused
)

BATCH_CASES = ["ref_misc", "ref_cohesive", "ref_unreadable_runs", "rejected_runs", "ref_long_batch"]


def native_csv(path):
    """The native command line's CSV of the runs of a file."""
    r = subprocess.run([ARGS.shoalrun, "run", path, "--format", "csv"], capture_output=True, timeout=120)
    assert r.returncode in (0, 2), r.stderr.decode()
    return r.stdout.decode("utf-8")


def numbers_agree(want, got, rel=1e-12):
    if want == got:
        return True
    try:
        a, b = float(want), float(got)
    except ValueError:
        return False
    if not (math.isfinite(a) and math.isfinite(b)):
        return False
    # The same double written otherwise is a fault of the page's layout.
    return a != b and abs(a - b) <= rel * max(abs(a), abs(b))


class Site(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The site as a user serves a local folder: python3 -m http.server,
        # on a free port of the loopback address, which it prints.
        cls.server = subprocess.Popen(
            [sys.executable, "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", ARGS.site],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = cls.server.stdout.readline()
        port = re.search(r"port (\d+)", line)
        if not port:
            cls.server.kill()
            cls.server.wait()
            raise RuntimeError(f"http.server did not start: {line!r}")
        cls.base = f"http://127.0.0.1:{port.group(1)}/"
        options = Options()
        options.binary_location = "/usr/bin/chromium"
        for a in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                  "--window-size=1280,1600", "--no-first-run", "--disable-extensions"):
            options.add_argument(a)
        cls.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        cls.driver.set_page_load_timeout(WAIT)
        cls.driver.set_script_timeout(WAIT)
        cls.work = tempfile.TemporaryDirectory()

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.terminate()
        try:
            cls.server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            cls.server.kill()
            cls.server.wait()
        cls.server.stdout.close()
        cls.work.cleanup()

    def open(self, query=""):
        self.driver.get(self.base + "index.html" + query)
        WebDriverWait(self.driver, WAIT).until(
            lambda d: d.execute_script("return document.body.dataset.ready === 'true'"))

    def wait_self_check(self):
        WebDriverWait(self.driver, WAIT).until(
            lambda d: "Checking" not in d.find_element(By.ID, "selfcheck").text)
        return self.driver.find_element(By.ID, "selfcheck").text

    def type_run(self, run):
        d = self.driver
        if any(k in run for k in COHESIVE):
            box = d.find_element(By.ID, "cohesive-box")
            if not box.get_attribute("open"):
                box.find_element(By.TAG_NAME, "summary").click()
        defaults = d.execute_script(
            "const o={}; for (const e of document.querySelectorAll('#run-form [name]')) o[e.name]=e.placeholder||e.value; return o;")
        cohesive_open = d.find_element(By.ID, "cohesive-box").get_attribute("open") is not None
        for name in INPUTS:
            if name in COHESIVE and not cohesive_open:
                continue  # folded away, at their defaults
            e = d.find_element(By.NAME, name)
            value = run.get(name)
            if e.tag_name == "select":
                Select(e).select_by_value(str(value if value is not None else 1))
                continue
            e.send_keys(Keys.CONTROL, "a")
            e.send_keys(Keys.DELETE)
            if value is not None:
                e.send_keys(repr(value) if isinstance(value, float) else str(value))
            elif name == "run_number":
                e.send_keys(defaults[name])

    def shown_values(self, within="results"):
        return self.driver.execute_script(
            "const o={}; for (const e of document.querySelectorAll('#%s [data-field]')) o[e.dataset.field]=e.dataset.value; return o;" % within)

    def blob_text(self, link_text):
        a = self.driver.find_element(By.LINK_TEXT, link_text)
        return self.driver.execute_async_script(
            "const done = arguments[1]; fetch(arguments[0]).then(r => r.text()).then(done, e => done('ERROR ' + e));",
            a.get_attribute("href"))

    def test_self_check_agrees(self):
        self.open()
        verdict = self.wait_self_check()
        self.assertEqual(verdict, "Results agree with the native build on 44 runs.")

    def test_form_runs_against_the_native_csv(self):
        path = os.path.join(self.work.name, "form_runs.csv")
        with open(path, "w", newline="") as f:
            w = csv.writer(f)
            w.writerow(INPUTS)
            # A box left empty takes the field's default in the page; a CSV
            # cell left empty is unreadable, so the native rows are given
            # the defaults themselves (those of the field table).
            for k, run in enumerate(FORM_RUNS, start=1):
                defaults = dict(INPUT_DEFAULTS, run_number=k)
                w.writerow([run.get(n, defaults.get(n, 0)) for n in INPUTS])
        native = list(csv.DictReader(io.StringIO(native_csv(path))))
        self.assertEqual(len(native), len(FORM_RUNS))
        self.open()
        statuses = set()
        for k, (run, want) in enumerate(zip(FORM_RUNS, native), start=1):
            with self.subTest(run=k, method=run.get("method")):
                self.type_run(dict(run, run_number=k))
                self.driver.find_element(By.ID, "compute").click()
                WebDriverWait(self.driver, WAIT).until(
                    lambda d: d.execute_script(
                        "const e=document.querySelector('#results [data-field=\"status\"]');"
                        "return e && document.getElementById('report').textContent.length > 0"))
                shown = self.shown_values()
                self.assertEqual(shown["status"], want["status"])
                # The numbers of the summary are the table's.
                summary = self.shown_values("summary")
                for name, value in summary.items():
                    self.assertEqual(value, shown[name], name)
                if want["status"] == "computed":
                    self.assertIn("mass_rate", summary)
                    self.assertIn("direction", summary)
                statuses.add(want["status"])
                checked = 0
                for name, value in shown.items():
                    self.assertIn(name, want)
                    self.assertTrue(numbers_agree(want[name], value),
                                    f"{name}: page {value!r}, native {want[name]!r}")
                    checked += 1
                # Every result of a computed run is shown.
                if want["status"] == "computed":
                    results = [n for n in want if n not in INPUTS and n != "line"]
                    self.assertEqual(sorted(shown), sorted(results))
                self.assertGreater(checked, 4)
                # Every warning in words (the report's lines, without its banner).
                summary = " ".join(self.driver.find_element(By.ID, "summary").text.split())
                for warning in filter(None, want["warnings"].split("\n\n")):
                    words = " ".join(warning.replace("***WARNING***", " ").split())
                    self.assertIn(words, summary)
        self.assertEqual(statuses, {"computed", "rejected"})

    def test_refused_and_unreadable_values_are_named_beside_their_box(self):
        self.open()
        # A fresh form: the two values a run must be given are empty, and
        # nothing is marked before Compute.
        for name in ("depth", "grain_size"):
            box = self.driver.find_element(By.NAME, name)
            self.assertEqual((box.get_attribute("value"), box.get_attribute("placeholder")), ("", "required"))
        self.assertEqual(self.driver.find_element(By.NAME, "water_density").get_attribute("value"), "1025")
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "[aria-invalid='true']"), [])
        self.driver.find_element(By.ID, "compute").click()
        marked = [e.get_attribute("name") for e in self.driver.find_elements(By.CSS_SELECTOR, "[aria-invalid='true']")]
        self.assertEqual(sorted(marked), ["depth", "grain_size"])
        self.type_run(dict(MIXED, depth=-5))
        reason = self.driver.find_element(By.ID, "in-depth-reason").text
        self.assertEqual(reason, "depth: -5 is not above 0")
        self.assertEqual(self.driver.find_element(By.NAME, "depth").get_attribute("aria-invalid"), "true")
        self.assertEqual(self.driver.find_element(By.ID, "in-grain_size-reason").text, "")
        # Two refused values: each box with the warning that names it.
        self.type_run(dict(MIXED, depth=-5, grain_size=0))
        depth = self.driver.find_element(By.ID, "in-depth-reason").text
        grain = self.driver.find_element(By.ID, "in-grain_size-reason").text
        self.assertEqual(depth, "depth: -5 is not above 0")
        self.assertEqual(grain, "grain_size: 0 is not above 0")
        e = self.driver.find_element(By.NAME, "wave_period")
        e.send_keys(Keys.CONTROL, "a")
        e.send_keys("nine")
        self.assertEqual(self.driver.find_element(By.ID, "in-wave_period-reason").text, '"nine" is not a number')
        e = self.driver.find_element(By.NAME, "method")
        self.assertEqual(e.tag_name, "select")

    def test_the_address_reproduces_the_run(self):
        self.open()
        self.type_run(dict(MIXED, method=4, friction=2))
        self.driver.find_element(By.ID, "compute").click()
        WebDriverWait(self.driver, WAIT).until(lambda d: self.shown_values().get("mass_rate"))
        first = self.shown_values()
        link = self.driver.current_url
        self.assertIn("method=4", link)
        self.driver.get("about:blank")
        self.driver.get(link)
        WebDriverWait(self.driver, WAIT).until(lambda d: self.shown_values().get("mass_rate"))
        self.assertEqual(self.shown_values(), first)
        self.assertEqual(self.driver.find_element(By.NAME, "method").get_attribute("value"), "4")

    def test_keyboard_alone_computes(self):
        self.open()
        e = self.driver.find_element(By.NAME, "depth")
        e.send_keys(Keys.CONTROL, "a")
        e.send_keys("12", Keys.ENTER)  # Enter in a box submits the form
        WebDriverWait(self.driver, WAIT).until(lambda d: self.shown_values().get("status"))
        # The buttons are real buttons with their names, reached by Tab.
        names = self.driver.execute_script(
            "return [...document.querySelectorAll('button')].map(b => b.textContent.trim())")
        self.assertEqual(sorted(names), ["Cancel", "Compare methods", "Compute"])
        self.driver.execute_script("document.querySelector('[name=friction]').focus()")
        ActionChains(self.driver).send_keys(Keys.TAB).perform()
        self.assertEqual(self.driver.switch_to.active_element.text, "Cohesive sediment parameters (method 7)")
        ActionChains(self.driver).send_keys(Keys.TAB).perform()
        self.assertEqual(self.driver.switch_to.active_element.text, "Compute")
        ActionChains(self.driver).send_keys(Keys.TAB).perform()
        self.assertEqual(self.driver.switch_to.active_element.text, "Compare methods")
        ActionChains(self.driver).send_keys(Keys.ENTER).perform()
        WebDriverWait(self.driver, WAIT).until(
            lambda d: len(d.find_elements(By.CSS_SELECTOR, "#compare-table tbody tr")) == 7)
        label = self.driver.find_element(By.CSS_SELECTOR, "label[for='batch-file']").text
        self.assertEqual(label, "Batch file")

    def test_compare_methods(self):
        self.open()
        self.type_run(MIXED)
        self.driver.find_element(By.ID, "compare").click()
        WebDriverWait(self.driver, WAIT).until(
            lambda d: len(d.find_elements(By.CSS_SELECTOR, "#compare-table tbody tr")) == 7)
        path = os.path.join(self.work.name, "methods.csv")
        with open(path, "w") as f:
            f.write(",".join(MIXED) + ",method\n")
            for m in range(1, 8):
                f.write(",".join(str(v) for v in MIXED.values()) + f",{m}\n")
        native = list(csv.DictReader(io.StringIO(native_csv(path))))
        rows = self.driver.find_elements(By.CSS_SELECTOR, "#compare-table tbody tr")
        for row, want in zip(rows, native):
            cells = {c.get_attribute("data-field"): c.get_attribute("data-value")
                     for c in row.find_elements(By.CSS_SELECTOR, "[data-field]")}
            self.assertEqual(cells["status"], want["status"])
            if want["status"] == "computed":
                self.assertTrue(numbers_agree(want["mass_rate"], cells["mass_rate"]))
                self.assertTrue(numbers_agree(want["direction"], cells["direction"]))
                if "rate_to_reference" in want:
                    self.assertTrue(numbers_agree(want["rate_to_reference"], cells["rate_to_reference"]))
        bars = self.driver.find_elements(By.CSS_SELECTOR, "#compare-chart rect.bar")
        self.assertEqual(len(bars), sum(1 for w in native if w["status"] == "computed"))
        # The yardstick beside the bars, and its ratio in the table.
        if "reference_rate" in native[0] and math.isfinite(float(native[0]["reference_rate"] or "nan")):
            labels = [t.text for t in self.driver.find_elements(By.CSS_SELECTOR, "#compare-chart text")]
            self.assertIn("yardstick", labels)

    def run_batch(self, files):
        self.open()
        chooser = self.driver.find_element(By.ID, "batch-file")
        chooser.send_keys("\n".join(files))
        WebDriverWait(self.driver, 120).until(
            lambda d: d.find_element(By.ID, "batch-result").text != "")
        return self.driver.find_element(By.ID, "batch-result").text

    def test_batch_files_against_the_native_outputs(self):
        for case in BATCH_CASES:
            with self.subTest(case=case):
                folder = os.path.abspath(os.path.join(ARGS.cases, case))
                files = [os.path.join(folder, "INDATA")]
                if os.path.exists(os.path.join(folder, "COHESIVE")):
                    files.append(os.path.join(folder, "COHESIVE"))
                result = self.run_batch(files)
                self.assertIn("computed in", result)
                with open(os.path.join(folder, "OUTDATA.expected"), encoding="latin-1") as f:
                    self.assertEqual(self.blob_text("Download OUTDATA"), f.read())
                with open(os.path.join(folder, "SEDOUT.expected"), encoding="latin-1") as f:
                    self.assertEqual(self.blob_text("Download SEDOUT"), f.read())
                self.assert_csv_agrees(native_csv(os.path.join(folder, "INDATA")),
                                       self.blob_text("Download results (CSV)"))

    def test_a_dropped_file_is_computed_as_a_chosen_one(self):
        # The file given by dragging it onto the page, as a browser hands it
        # over: a drop event whose DataTransfer holds the file.
        folder = os.path.abspath(os.path.join(ARGS.cases, "ref_misc"))
        with open(os.path.join(folder, "INDATA"), encoding="latin-1") as f:
            text = f.read()
        self.open()
        self.driver.execute_script(
            "const dt = new DataTransfer();"
            "dt.items.add(new File([arguments[0]], 'INDATA', {type: 'text/plain'}));"
            "const zone = document.getElementById('drop-zone');"
            "zone.dispatchEvent(new DragEvent('dragover', {dataTransfer: dt, bubbles: true, cancelable: true}));"
            "zone.dispatchEvent(new DragEvent('drop', {dataTransfer: dt, bubbles: true, cancelable: true}));",
            text)
        WebDriverWait(self.driver, 120).until(
            lambda d: d.find_element(By.ID, "batch-result").text != "")
        self.assertIn("computed in", self.driver.find_element(By.ID, "batch-result").text)
        self.assertNotIn("over", self.driver.find_element(By.ID, "drop-zone").get_attribute("class") or "")
        # The progress line and its Cancel button go once the batch is done.
        self.assertFalse(self.driver.find_element(By.ID, "batch-progress").is_displayed())
        with open(os.path.join(folder, "OUTDATA.expected"), encoding="latin-1") as f:
            self.assertEqual(self.blob_text("Download OUTDATA"), f.read())
        with open(os.path.join(folder, "SEDOUT.expected"), encoding="latin-1") as f:
            self.assertEqual(self.blob_text("Download SEDOUT"), f.read())

    def test_unreadable_cohesive_file_is_said_and_outputs_match_shrbatch(self):
        folder = os.path.join(self.work.name, "bad_cohesive")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "INDATA"), "w") as f:
            f.write(" IRUN D U Z DIR WHT PER WDIR D50 RH F RHOS RHOW IP1 IP2\n")
            f.write("1 10 0.5 1 45 0 0 0 0.000008 0 1 2650 1025 7 1\n")
        with open(os.path.join(folder, "COHESIVE"), "w") as f:
            f.write("fifty 0.1\n")
        result = self.run_batch([os.path.join(folder, "INDATA"), os.path.join(folder, "COHESIVE")])
        self.assertIn("taken as zero", result)
        # SHRBATCH itself in that folder: the same files.
        subprocess.run([ARGS.shrbatch], cwd=folder, capture_output=True, timeout=60)
        for name in ("OUTDATA", "SEDOUT"):
            with open(os.path.join(folder, name), encoding="latin-1") as f:
                self.assertEqual(self.blob_text(f"Download {name}"), f.read())

    def test_csv_batch_against_the_native_csv(self):
        path = os.path.abspath(os.path.join(ROOT, "web", "reference_runs.csv"))
        self.run_batch([path])
        self.assertEqual(self.driver.find_elements(By.LINK_TEXT, "Download OUTDATA"), [])
        self.assert_csv_agrees(native_csv(path), self.blob_text("Download results (CSV)"))

    def assert_csv_agrees(self, want, got):
        expected = list(csv.reader(io.StringIO(want)))
        actual = list(csv.reader(io.StringIO(got)))
        problems, _, _ = compare_csv.compare(expected, actual, 1e-12)
        self.assertEqual(problems, [])
        self.assertGreater(len(actual), 1)
        # Cells that differ only in their digits hold other doubles, never
        # the same double written otherwise.
        for want_row, got_row in zip(expected, actual):
            for want, got in zip(want_row, got_row):
                if want != got:
                    self.assertNotEqual(float(want), float(got), f"{got!r} written for {want!r}")

    def test_cancel_stops_a_long_batch(self):
        path = os.path.join(self.work.name, "INDATA")
        with open(path, "w") as f:
            f.write(" IRUN D U Z DIR WHT PER WDIR D50 RH F RHOS RHOW IP1 IP2\n")
            for k in range(1, 200001):
                f.write(f"{k} 12 0.4 1 90 1.2 9 60 0.00025 0 1 2650 1025 {1 + k % 5} 1\n")
        self.open()
        self.driver.find_element(By.ID, "batch-file").send_keys(path)
        WebDriverWait(self.driver, WAIT).until(
            lambda d: "runs done" in d.find_element(By.ID, "batch-status").text)
        # The page answers while the worker computes.
        self.type_run(MIXED)
        self.driver.find_element(By.ID, "compute").click()
        WebDriverWait(self.driver, WAIT).until(lambda d: self.shown_values().get("mass_rate"))
        self.assertTrue(self.driver.find_element(By.ID, "batch-progress").is_displayed())
        self.driver.find_element(By.ID, "cancel").click()
        result = self.driver.find_element(By.ID, "batch-result").text
        self.assertTrue(result.startswith("Cancelled"), result)
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "#downloads a"), [])

    def test_phone_width(self):
        self.driver.set_window_size(375, 900)
        try:
            self.open()
            self.type_run(MIXED)
            self.driver.find_element(By.ID, "compute").click()
            WebDriverWait(self.driver, WAIT).until(lambda d: self.shown_values().get("mass_rate"))
            wide = self.driver.execute_script(
                "return document.documentElement.scrollWidth - document.documentElement.clientWidth")
            self.assertLessEqual(wide, 0)
            box = self.driver.find_element(By.NAME, "depth").rect
            self.assertLessEqual(box["x"] + box["width"], 375)
        finally:
            self.driver.set_window_size(1280, 1600)


def screenshots(folder):
    """The pictures of docs/web.md: one run, and the methods compared."""
    t = Site("test_self_check_agrees")
    Site.setUpClass()
    try:
        d = Site.driver
        d.set_window_size(1200, 1000)
        t.open("?" + "&".join(f"{k}={v}" for k, v in MIXED.items()))
        t.wait_self_check()
        WebDriverWait(d, WAIT).until(lambda _: t.shown_values().get("mass_rate"))
        d.execute_script("window.scrollTo(0, 0)")
        d.set_window_size(1200, 2100)
        d.save_screenshot(os.path.join(folder, "web-run.png"))
        d.find_element(By.ID, "compare").click()
        WebDriverWait(d, WAIT).until(lambda _: len(d.find_elements(By.CSS_SELECTOR, "#compare-chart rect")) > 0)
        d.find_element(By.ID, "compare-output").screenshot(os.path.join(folder, "web-compare.png"))
        d.set_window_size(390, 1400)
        d.execute_script("document.getElementById('compare-output').hidden = true;"
                         "document.getElementById('run-output').scrollIntoView()")
        d.save_screenshot(os.path.join(folder, "web-phone.png"))
    finally:
        Site.tearDownClass()


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("shoalrun")
    parser.add_argument("cases")
    parser.add_argument("--shrbatch", help="the native SHRBATCH (default: beside shoalrun)")
    parser.add_argument("--screenshots")
    ARGS, rest = parser.parse_known_args()
    if not ARGS.shrbatch:
        ARGS.shrbatch = os.path.join(os.path.dirname(os.path.abspath(ARGS.shoalrun)), "SHRBATCH")
    if ARGS.screenshots:
        screenshots(ARGS.screenshots)
        return 0
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
