#!/usr/bin/env python3
"""The web page's speed in Debian's headless Chromium against the native
library, on a generated INDATA of mixed runs:

    web_bench.py SITE NATIVE_BUILD [--runs 100000] [--computes 30]

- one run computed and drawn: the time from "Compute" to the next frame
  with the results, median and largest of --computes runs;
- the library's compute() on one thread, natively (NATIVE_BUILD/bin/
  library_batch --threads 1) and in the page's WebAssembly module;
- a whole batch in the page as a user gives it (read, computed, its CSV
  rows written; then OUTDATA and SEDOUT by the batch program), against
  the native command line writing the same CSV on one thread.
The site is served on 127.0.0.1 from this process and Chromium ended at the end.
"""
import argparse
import functools
import http.server
import os
import re
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

HERE = os.path.dirname(os.path.abspath(__file__))


class Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{".wasm": "application/wasm"})

    def log_message(self, *args):
        pass


def main():
    p = argparse.ArgumentParser()
    p.add_argument("site")
    p.add_argument("native")
    p.add_argument("--runs", type=int, default=100000)
    p.add_argument("--computes", type=int, default=30)
    a = p.parse_args()
    work = tempfile.TemporaryDirectory()
    indata = os.path.join(work.name, "INDATA")
    with open(indata, "wb") as f:
        subprocess.run([sys.executable, os.path.join(HERE, "gen_indata.py"), "mixed", str(a.runs)],
                       stdout=f, check=True)
    out = subprocess.run([os.path.join(a.native, "bin", "library_batch"), indata, "--threads", "1",
                          "--repeat", "3"], capture_output=True, text=True, check=True).stdout
    native_rate = float(re.search(r"([0-9.]+) runs/s", out).group(1))
    print("native library, one thread:", out.strip())
    csv_out = os.path.join(work.name, "native.csv")
    t0 = time.monotonic()
    subprocess.run([os.path.join(a.native, "bin", "shoalrun"), "run", indata, "--format", "csv", "--jobs", "1",
                    "-o", csv_out], check=True)
    cli_seconds = time.monotonic() - t0
    cli_rate = a.runs / cli_seconds
    print(f"native command line, one job, CSV: {cli_seconds:.2f} s, {cli_rate:.0f} runs/s")

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=a.site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    o = Options()
    o.binary_location = "/usr/bin/chromium"
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage", "--window-size=1280,1600"):
        o.add_argument(arg)
    d = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=o)
    try:
        d.set_script_timeout(600)
        d.get(base + "?depth=12&current_speed=0.4&current_direction=90&wave_height=1.2&wave_period=9"
                     "&wave_direction=60&grain_size=0.00025")
        WebDriverWait(d, 60).until(lambda _: "Checking" not in d.find_element(By.ID, "selfcheck").text)
        drawn, built = [], []
        for k in range(a.computes):
            d.execute_script("delete document.getElementById('run-output').dataset.drawnMilliseconds")
            d.find_element(By.ID, "compute").click()
            WebDriverWait(d, 30).until(
                lambda _: d.find_element(By.ID, "run-output").get_attribute("data-drawn-milliseconds"))
            drawn.append(float(d.find_element(By.ID, "run-output").get_attribute("data-drawn-milliseconds")))
            built.append(float(d.find_element(By.ID, "run-output").get_attribute("data-milliseconds")))
        print(f"one run computed and drawn: median {statistics.median(drawn):.1f} ms, "
              f"largest {max(drawn):.1f} ms over {len(drawn)} runs (computed and the page built, before "
              f"the frame: median {statistics.median(built):.1f} ms, largest {max(built):.1f} ms)")

        # compute() in the page's module, on one thread.
        with open(indata, "rb") as f:
            data = list(f.read())
        seconds = d.execute_async_script(
            "const done = arguments[1];"
            "createShoalrun({print(){}, printErr(){}}).then(M => {"
            " M.FS.writeFile('/bench_INDATA', new Uint8Array(arguments[0]));"
            " done([M.timeCompute('/bench_INDATA'), M.timeCompute('/bench_INDATA'), M.timeCompute('/bench_INDATA')]); });",
            data)
        wasm_rate = a.runs / statistics.median(seconds)
        print(f"WebAssembly module, one thread: {a.runs} runs, median {statistics.median(seconds):.3f} s, "
              f"{wasm_rate:.0f} runs/s ({native_rate / wasm_rate:.2f} times the native time)")

        t0 = time.monotonic()
        d.find_element(By.ID, "batch-file").send_keys(indata)
        WebDriverWait(d, 900).until(lambda _: d.find_element(By.ID, "batch-result").get_attribute("data-seconds"))
        wall = time.monotonic() - t0
        r = d.find_element(By.ID, "batch-result")
        runs = int(r.get_attribute("data-runs"))
        compute_s = float(r.get_attribute("data-compute-seconds"))
        total_s = float(r.get_attribute("data-seconds"))
        print(f"page batch: {runs} runs read, computed and written as CSV in {compute_s:.2f} s "
              f"({runs / compute_s:.0f} runs/s, {native_rate / (runs / compute_s):.2f} times the native "
              f"library's time, {cli_rate / (runs / compute_s):.2f} times the native command line's); "
              f"with OUTDATA and SEDOUT {total_s:.2f} s; {wall:.1f} s from choosing the file")
        sizes = d.execute_async_script(
            "const done = arguments[0]; Promise.all([...document.querySelectorAll('#downloads a')].map("
            "a => fetch(a.href).then(r => r.blob()).then(b => a.textContent + ': ' + b.size + ' bytes'))).then(done);")
        print("downloads:", "; ".join(sizes))
    finally:
        d.quit()
        server.shutdown()
        server.server_close()
        work.cleanup()


if __name__ == "__main__":
    main()
