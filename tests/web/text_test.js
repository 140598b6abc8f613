// The page's text functions (web/site/text.js) under Node.js: numbers laid
// out as C++ std::to_chars lays them out (the values and texts of
// shortest_values on standard input), CSV cells, the CSV reader and the
// comparison of two tables of runs.
"use strict";
const fs = require("fs");
const assert = require("assert");
const path = require("path");
eval(fs.readFileSync(path.join(__dirname, "..", "..", "web", "site", "text.js"), "utf8"));
const T = globalThis.ShoalrunText;

const lines = fs.readFileSync(0, "utf8").trim().split("\n");
assert(lines.length > 50000, "the native values are there");
const view = new DataView(new ArrayBuffer(8));
let differ = 0;
for (const line of lines) {
  const [hex, want] = line.split(" ");
  view.setBigUint64(0, BigInt("0x" + hex));
  const got = T.shortest(view.getFloat64(0));
  if (got !== want && ++differ <= 10) console.error(`0x${hex}: page ${got}, C++ ${want}`);
}
assert.strictEqual(differ, 0, `${differ} of ${lines.length} numbers laid out otherwise than std::to_chars`);
assert.strictEqual(T.shortest(NaN), "nan");

// Cells quoted as the command line quotes them.
const cells = [["plain", "plain"], ["a,b", '"a,b"'], ['say "x"', '"say ""x"""'], ["two\nlines", '"two\nlines"'],
  [" lead", '" lead"'], ["trail\t", '"trail\t"'], ["", ""]];
for (const [text, want] of cells) assert.strictEqual(T.csvCell(text), want);

// The reader takes back what the cells write, over CRLF and LF.
const rows = [["line", "status", "message"], ["2", "computed", ""], ["3", "rejected", 'FOR BT# 3, "D" = -5\nNOT COMPUTED']];
const text = rows.map((r) => r.map(T.csvCell).join(",")).join("\r\n") + "\r\n";
assert.deepStrictEqual(T.parseCsv(text), rows);
assert.deepStrictEqual(T.parseCsv("a,b\n1,\n"), [["a", "b"], ["1", ""]]);

// The comparison: the same text, numbers within 1e-12, zeros on the
// column's scale; other texts and larger differences found.
const want = "line,x,y,s\n2,1.0000000000001,5,a\n3,2,1e-15,b\n";
assert.strictEqual(T.compareCsv(want, "line,x,y,s\n2,1.0000000000001,5,a\n3,2,1e-15,b\n").problems.length, 0);
assert.strictEqual(T.compareCsv(want, "line,x,y,s\n2,1.0000000000002,5,a\n3,2,-2e-15,b\n").problems.length, 0);
const far = T.compareCsv(want, "line,x,y,s\n2,1.00000001,5,a\n3,2,1e-15,c\n").problems;
assert.deepStrictEqual(far.map((p) => [p.line, p.column]), [[2, "x"], [3, "s"]]);
assert.strictEqual(T.compareCsv(want, "line,x,y,s\n2,1.0000000000001,5,a\n").problems[0].why, "1 rows, expected 2");
assert.strictEqual(T.compareCsv(want, "line,x,s,y\n").problems[0].why, "other header");
// The rows of a chunk: a real the run does not compute (NaN) is an empty
// cell, as the command line writes it; a run not computed has no results.
const table = [{ name: "depth", kind: "input", type: "real" }, { name: "direction", kind: "result", type: "real" },
  { name: "mass_rate", kind: "result", type: "real" }, { name: "method", kind: "input", type: "integer" }];
const chunk = { numberFields: ["depth", "direction", "mass_rate", "method"], textFields: [], extraCount: 0,
  lines: [2, 3], computed: [1, 0], numbers: [10, NaN, 0, 1, -1, 0, 0, 1], texts: [] };
assert.strictEqual(T.chunkCsv(table, chunk), "2,10,,0,1\n3,-1,,,1\n");
console.log(`web text: ${lines.length} numbers as std::to_chars writes them; cells, reader, comparison and rows as expected`);
