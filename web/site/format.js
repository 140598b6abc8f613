// A helper of the batch worker: writes chunks of computed runs as CSV rows
// while the batch worker computes the next ones.
"use strict";
importScripts("text.js");

let table = null;
onmessage = (event) => {
  const m = event.data;
  if (m.type === "table") {
    table = m.table;
    return;
  }
  postMessage({ index: m.index, text: ShoalrunText.chunkCsv(table, m.chunk) });
};
