// The Web Worker of the page: computes every run of a batch file with the
// model's module, away from the page, and sends back its progress and at
// the end the rows as CSV and, for an INDATA, the batch program's OUTDATA
// and SEDOUT. The page ends the worker to cancel a batch.
"use strict";
importScripts("text.js", "shoalrun.js");

const modulePromise = createShoalrun({ print: () => {}, printErr: () => {} });
let consoleLines = [];

// Writes the CSV rows of the chunks into parts[1], parts[2], ... in their
// order: on helper workers (format.js) beside this one where the browser
// has processors for them, else here. A helper is started with the first
// chunk it is given and ended only when it has written all of its chunks
// (one ended while it still loads its script would report a failed load).
function csvWriters(table, parts) {
  const count = typeof Worker === "undefined" ? 0 : Math.min(Math.max((navigator.hardwareConcurrency || 1) - 1, 1), 3);
  const helpers = [];
  let outstanding = 0, finish = null, failure = null;
  function helper(k) {
    if (!helpers[k]) {
      const w = new Worker("format.js");
      w.onmessage = (event) => {
        parts[event.data.index] = event.data.text;
        if (--outstanding === 0 && finish) finish();
      };
      w.onerror = (event) => {
        event.preventDefault();
        failure = new Error("the CSV writer stopped: " + event.message);
        if (finish) finish();
      };
      w.postMessage({ type: "table", table });
      helpers[k] = w;
    }
    return helpers[k];
  }
  return {
    write(chunk) {
      const index = parts.length;
      if (count === 0) {
        parts.push(ShoalrunText.chunkCsv(table, chunk));
        return;
      }
      parts.push("");
      ++outstanding;
      helper(index % count).postMessage({ type: "chunk", index, chunk }, [chunk.numbers.buffer]);
    },
    finished() {
      return new Promise((resolve, reject) => {
        finish = () => {
          for (const w of helpers) if (w) w.terminate();
          if (failure) reject(failure);
          else resolve();
        };
        if (outstanding === 0 || failure) finish();
      });
    },
  };
}

async function runBatch(files) {
  const M = await modulePromise;
  M.print = (line) => consoleLines.push(line);
  const table = M.fields();
  const FS = M.FS;
  const folder = "/batch";
  FS.mkdirTree(folder);
  let main = null;
  for (const f of files) {
    const name = f.name.replace(/[\/\\]/g, "_") || "INDATA";
    FS.writeFile(folder + "/" + (name.toUpperCase() === "COHESIVE" ? "COHESIVE" : name), new Uint8Array(f.data));
    if (name.toUpperCase() !== "COHESIVE" && main === null) main = name;
  }
  if (main === null) {
    postMessage({ type: "error", message: "COHESIVE holds the cohesive parameters only: choose the INDATA or CSV file with it" });
    return;
  }
  const path = folder + "/" + main;
  const batch = new M.Batch(path);
  if (batch.error() !== "") {
    postMessage({ type: "error", message: batch.error().replace(folder + "/", "") });
    batch.delete();
    return;
  }
  const isCsv = batch.isCsv();
  const cohesiveWarning = batch.cohesiveWarning().split(folder + "/").join("");
  const extraNames = batch.extraNames();
  const chunkBase = { numberFields: batch.numberFieldNames(), textFields: batch.textFieldNames(), extraCount: extraNames.length };
  const parts = [ShoalrunText.csvHeader(table, extraNames)];
  const rows = csvWriters(table, parts);
  const started = performance.now();
  let runs = 0, notComputed = 0, lastPost = 0;
  const size = batch.size();
  for (;;) {
    const n = batch.next(500);
    if (n === 0) break;
    // (Copies of the module's arrays, which the next chunk overwrites.)
    const chunk = Object.assign({}, chunkBase, {
      lines: batch.lines().slice(), computed: batch.computed().slice(), numbers: batch.numbers().slice(), texts: batch.texts(),
    });
    for (let i = 0; i < n; ++i) if (chunk.computed[i] !== 1) ++notComputed;
    rows.write(chunk);
    runs += n;
    const now = performance.now();
    if (now - lastPost > 100) {
      lastPost = now;
      // The reading is the measure of progress; for an INDATA the batch
      // program computes the runs once more afterwards, as long again.
      const read = size > 0 ? Math.min(batch.bytesRead() / size, 1) : 0;
      const fraction = isCsv ? read : read / 2;
      const elapsed = (now - started) / 1000;
      postMessage({ type: "progress", runs, fraction, secondsLeft: fraction > 0 ? elapsed * (1 - fraction) / fraction : null });
    }
  }
  const readError = batch.error();
  batch.delete();
  await rows.finished();
  const computeSeconds = (performance.now() - started) / 1000;
  const result = { type: "done", runs, computeSeconds, cohesiveWarning, notComputed, error: readError.split(folder + "/").join(""), isCsv,
    csv: new Blob(parts, { type: "text/csv" }) };
  if (!isCsv) {
    postMessage({ type: "progress", runs, fraction: 0.5, secondsLeft: (performance.now() - started) / 1000, phase: "report" });
    consoleLines = [];
    const out = folder + "/out";
    result.exitStatus = M.runBatchProgram(path, out);
    result.console = consoleLines.join("\n").split(folder + "/").join("");
    const outdata = out + "/OUTDATA", sedout = out + "/SEDOUT";
    if (FS.analyzePath(outdata).exists) {
      result.outdata = new Blob([FS.readFile(outdata)], { type: "text/plain" });
      result.sedout = new Blob([FS.readFile(sedout)], { type: "text/plain" });
      FS.unlink(outdata);
      FS.unlink(sedout);
    }
  }
  for (const name of FS.readdir(folder)) {
    if (name !== "." && name !== ".." && name !== "out") FS.unlink(folder + "/" + name);
  }
  result.seconds = (performance.now() - started) / 1000;
  postMessage(result);
}

onmessage = (event) => {
  if (event.data.type === "start") {
    runBatch(event.data.files).catch((e) => postMessage({ type: "error", message: String(e && e.message || e) }));
  }
};
