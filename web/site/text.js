// Text of the page and of its Web Worker: numbers as the command line writes
// them, its CSV rows, a CSV reader, and the comparison of two CSV tables of
// runs. A classic script: the page loads it with <script>, the worker with
// importScripts; it defines ShoalrunText.
"use strict";
(function (global) {
  // The shortest decimal that reads back to the same double, laid out as
  // the command line writes it (C++ std::to_chars without a format): plain
  // digits or d.ddde+XX, whichever is shorter, plain digits on a tie.
  // JavaScript's own shortest digits (toExponential without an argument)
  // are the same digits; only the layout differs.
  function shortest(x) {
    // Whole numbers below 10^5 (zeros, densities, run numbers, directions)
    // are their plain digits in both layouts, and the most frequent.
    if (Number.isInteger(x) && x < 1e5 && x > -1e5) return x === 0 && 1 / x < 0 ? "-0" : "" + x;
    if (Number.isNaN(x)) return "nan";
    if (x === Infinity) return "inf";
    if (x === -Infinity) return "-inf";
    if (x === 0) return Object.is(x, -0) ? "-0" : "0";
    const sign = x < 0 ? "-" : "";
    const e = Math.abs(x).toExponential(); // "d.ddde+X" or "de-X"
    const at = e.indexOf("e");
    const digits = e.slice(0, at).replace(".", "");
    const exponent = parseInt(e.slice(at + 1), 10);
    const n = digits.length;
    let plain;
    // A whole number from 2^53 on is written with the exact digits of the
    // double (as long as the shortest digits padded with zeros).
    if (exponent >= n - 1) plain = exponent >= 15 ? BigInt(Math.abs(x)).toString() : digits + "0".repeat(exponent - n + 1);
    else if (exponent < 0) plain = "0." + "0".repeat(-exponent - 1) + digits;
    else plain = digits.slice(0, exponent + 1) + "." + digits.slice(exponent + 1);
    const ae = Math.abs(exponent);
    const scientific = digits[0] + (n > 1 ? "." + digits.slice(1) : "") + "e" +
      (exponent < 0 ? "-" : "+") + (ae < 10 ? "0" : "") + ae;
    return sign + (plain.length <= scientific.length ? plain : scientific);
  }

  // A CSV cell, quoted where it holds a comma, a quote, a line end or blanks
  // at either end.
  function csvCell(text) {
    const s = String(text);
    const edge = s.length > 0 && /^[ \t]|[ \t]$/.test(s);
    if (!edge && !/[,"\n\r]/.test(s)) return s;
    return '"' + s.replace(/"/g, '""') + '"';
  }

  // The rows of a chunk of runs (see Batch in the module) as CSV lines in
  // the columns of `shoalrun run --format csv`.
  function chunkCsv(table, chunk) {
    const numberAt = new Map(chunk.numberFields.map((n, i) => [n, i]));
    const textAt = new Map(chunk.textFields.map((n, i) => [n, i]));
    const nn = chunk.numberFields.length;
    const nx = chunk.extraCount;
    const nt = nx + chunk.textFields.length;
    const plan = table.map((f) => ({
      text: f.type === "text",
      at: f.type === "text" ? nx + textAt.get(f.name) : numberAt.get(f.name),
      resultNumber: f.kind === "result" && f.type !== "text",
      real: f.type === "real",
    }));
    const out = [];
    for (let r = 0; r < chunk.lines.length; ++r) {
      let line = String(chunk.lines[r]);
      for (let k = 0; k < nx; ++k) line += "," + csvCell(chunk.texts[r * nt + k]);
      const computed = chunk.computed[r] === 1;
      for (const p of plan) {
        line += ",";
        if (p.text) {
          line += csvCell(chunk.texts[r * nt + p.at]);
        } else if (!computed && p.resultNumber) {
          // no value: an empty cell
        } else {
          const v = chunk.numbers[r * nn + p.at];
          // A value the run's path does not compute (NaN): an empty cell.
          if (p.real) line += Number.isNaN(v) ? "" : shortest(v);
          else line += String(Math.trunc(v));
        }
      }
      out.push(line + "\n");
    }
    return out.join("");
  }

  function csvHeader(table, extraNames) {
    return ["line"].concat(extraNames.map(csvCell), table.map((f) => f.name)).join(",") + "\n";
  }

  // The records of a CSV text (RFC 4180: quoted cells may hold commas,
  // doubled quotes and line ends); a last empty line holds no record.
  function parseCsv(text) {
    const rows = [];
    let row = [], cell = "", i = 0, quoted = false;
    const n = text.length;
    while (i < n) {
      const c = text[i];
      if (quoted) {
        if (c === '"') {
          if (text[i + 1] === '"') { cell += '"'; i += 2; continue; }
          quoted = false; ++i; continue;
        }
        cell += c; ++i; continue;
      }
      if (c === '"') { quoted = true; ++i; continue; }
      if (c === ",") { row.push(cell); cell = ""; ++i; continue; }
      if (c === "\r" && text[i + 1] === "\n") { ++i; continue; }
      if (c === "\n") { row.push(cell); rows.push(row); row = []; cell = ""; ++i; continue; }
      cell += c; ++i;
    }
    if (cell !== "" || row.length > 0) { row.push(cell); rows.push(row); }
    return rows;
  }

  function asFinite(text) {
    if (text === "" || !/^[-+0-9.eE]+$/.test(text)) return null;
    const v = Number(text);
    return Number.isFinite(v) ? v : null;
  }

  // The differences between two CSV tables of runs: a cell that is a finite
  // number in both agrees to the relative tolerance (the C libraries'
  // logarithms and powers may differ in the last bit between systems), or
  // both are zero on the scale of the column (within the tolerance of its
  // largest magnitude); every other cell is the same text.
  function compareCsv(expectedText, actualText, rel) {
    rel = rel === undefined ? 1e-12 : rel;
    const expected = parseCsv(expectedText), actual = parseCsv(actualText);
    const problems = [];
    if (expected.length === 0 || actual.length === 0) {
      if (expected.length !== actual.length) problems.push({ line: 1, column: "", why: "one table is empty" });
      return { problems, rows: 0, near: 0 };
    }
    const header = expected[0];
    if (actual[0].join(",") !== header.join(",")) {
      problems.push({ line: 1, column: "", why: "other header" });
      return { problems, rows: 0, near: 0 };
    }
    if (expected.length !== actual.length) {
      problems.push({ line: 0, column: "", why: `${actual.length - 1} rows, expected ${expected.length - 1}` });
    }
    const scales = header.map(() => 0);
    for (const row of expected.slice(1).concat(actual.slice(1))) {
      row.forEach((t, k) => {
        const v = asFinite(t);
        if (v !== null && k < scales.length) scales[k] = Math.max(scales[k], Math.abs(v));
      });
    }
    let near = 0;
    const count = Math.min(expected.length, actual.length);
    for (let r = 1; r < count; ++r) {
      const want = expected[r], got = actual[r];
      if (want.length !== got.length) {
        problems.push({ line: r + 1, column: "", why: `${got.length} cells, expected ${want.length}` });
        continue;
      }
      for (let k = 0; k < want.length; ++k) {
        if (want[k] === got[k]) continue;
        const a = asFinite(want[k]), b = asFinite(got[k]);
        if (a === null || b === null) {
          problems.push({ line: r + 1, column: header[k], want: want[k], got: got[k], why: "other text" });
          continue;
        }
        const d = a === b ? 0 : Math.abs(a - b) / Math.max(Math.abs(a), Math.abs(b));
        if (d <= rel || Math.max(Math.abs(a), Math.abs(b)) <= rel * scales[k]) ++near;
        else problems.push({ line: r + 1, column: header[k], want: want[k], got: got[k], why: `relative difference ${d.toPrecision(3)}` });
      }
    }
    return { problems, rows: expected.length - 1, near };
  }

  global.ShoalrunText = { shortest, csvCell, chunkCsv, csvHeader, parseCsv, compareCsv };
})(typeof self !== "undefined" ? self : globalThis);
