// The page: the form of one run built from the model's field table, its
// results (summary, wave-cycle chart, every field, the report), the methods
// side by side, the self-check against the native build, and whole files
// computed in a Web Worker (worker.js).
"use strict";
(async function () {
  const T = ShoalrunText;
  const $ = (id) => document.getElementById(id);
  const svgNS = "http://www.w3.org/2000/svg";
  const M = await createShoalrun({ print: () => {}, printErr: () => {} });
  const table = M.fields();
  const byName = new Map(table.map((f) => [f.name, f]));
  const byRecord = new Map(table.filter((f) => f.record_name).map((f) => [f.record_name, f]));
  const inputs = table.filter((f) => f.kind === "input");
  const cohesiveNames = new Set(["initial_concentration", "erosion_stress", "deposition_stress",
    "settling_velocity", "resuspension_probability", "erosion_coefficient"]);
  $("version").textContent = M.version();

  // The choices of an integer field whose meaning lists them ("...: 1 Engelund-Hansen, 2 ...").
  function choicesOf(field) {
    const colon = field.meaning.indexOf(":");
    if (colon < 0) return null;
    const list = [];
    for (const part of field.meaning.slice(colon + 1).split(",")) {
      const m = /^\s*(\d+)\s+(.+?)\s*$/.exec(part);
      if (!m) return null;
      list.push({ value: Number(m[1]), label: m[2] });
    }
    return list.length > 1 ? list : null;
  }

  // ---- The form ----
  // The values the library refuses at their defaults (the depth and the
  // grain size, which a run must be given): their boxes start empty.
  const defaultValues = {};
  for (const f of inputs) defaultValues[f.name] = f.default;
  const required = new Set(M.compute(defaultValues).rejected.map((r) => {
    const f = table.find((x) => x.record_name === r);
    return f ? f.name : r;
  }));
  const methodChoices = choicesOf(byName.get("method")) || [];
  function unitText(f) { return f.unit === "-" ? "" : ` (${f.unit})`; }
  for (const f of inputs) {
    const box = document.createElement("div");
    box.className = "field";
    const id = "in-" + f.name;
    const label = document.createElement("label");
    label.htmlFor = id;
    label.textContent = f.name + unitText(f);
    const meaning = document.createElement("span");
    meaning.className = "meaning";
    meaning.id = id + "-meaning";
    meaning.textContent = f.meaning + (f.record_name ? ` [${f.record_name}]` : "");
    const choices = f.type === "integer" ? choicesOf(f) : null;
    let control;
    if (choices) {
      control = document.createElement("select");
      for (const c of choices) {
        const o = document.createElement("option");
        o.value = String(c.value);
        o.textContent = `${c.value} ${c.label}`;
        control.appendChild(o);
      }
    } else {
      control = document.createElement("input");
      control.type = "text";
      control.inputMode = f.type === "integer" ? "numeric" : "decimal";
      control.autocomplete = "off";
      control.spellcheck = false;
      control.placeholder = required.has(f.name) ? "required" : T.shortest(f.default);
    }
    control.id = id;
    control.name = f.name;
    control.value = required.has(f.name) ? "" : T.shortest(f.default);
    const reason = document.createElement("span");
    reason.className = "reason";
    reason.id = id + "-reason";
    reason.setAttribute("aria-live", "polite");
    control.setAttribute("aria-describedby", meaning.id + " " + reason.id);
    box.append(label, meaning, control, reason);
    $(cohesiveNames.has(f.name) ? "cohesive-fields" : "fields").appendChild(box);
  }
  const form = $("run-form");

  // The values of the form; the reason for each box that holds no value
  // of its field's type.
  function readForm() {
    const values = {}, problems = {};
    for (const f of inputs) {
      const text = form.elements[f.name].value.trim();
      if (text === "") { values[f.name] = f.default; continue; }
      const v = /^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$/.test(text) ? Number(text) : NaN;
      if (!Number.isFinite(v)) problems[f.name] = `"${text}" is not a number`;
      else if (f.type === "integer" && !Number.isInteger(v)) problems[f.name] = `"${text}" is not a whole number`;
      else values[f.name] = v;
    }
    return { values, problems };
  }

  function showReasons(problems) {
    for (const f of inputs) {
      const control = form.elements[f.name];
      const text = problems[f.name] || "";
      $("in-" + f.name + "-reason").textContent = text;
      control.setAttribute("aria-invalid", text ? "true" : "false");
    }
  }

  // The library's rules, as the user types: the run is computed and the
  // values it refuses are marked with its reason.
  function check() {
    const { values, problems } = readForm();
    const unreadable = Object.keys(problems).length > 0;
    if (!unreadable) {
      const run = M.compute(values);
      if (run.status === "rejected") {
        // Each refused value with the sentence of the message that names
        // it ("depth: -5 is not above 0"), else the run's message.
        const sentences = run.message.split("; ");
        for (const record of run.rejected) {
          const f = byRecord.get(record);
          if (f) problems[f.name] = sentences.find((x) => x.startsWith(f.name + ": ")) || run.message;
        }
      }
    }
    showReasons(problems);
    return { values, problems, unreadable };
  }

  function linkFor(values) {
    const q = new URLSearchParams();
    for (const f of inputs) if (values[f.name] !== f.default) q.set(f.name, T.shortest(values[f.name]));
    return "?" + q.toString();
  }

  // ---- Drawing ----
  function el(name, attrs, text) {
    const e = document.createElementNS(svgNS, name);
    for (const k in attrs) e.setAttribute(k, attrs[k]);
    if (text !== undefined) e.textContent = text;
    return e;
  }
  function niceTicks(lo, hi, count) {
    const span = hi - lo || 1;
    const raw = span / count;
    const mag = Math.pow(10, Math.floor(Math.log10(raw)));
    const step = [1, 2, 2.5, 5, 10].map((s) => s * mag).find((s) => s >= raw);
    const ticks = [];
    for (let v = Math.ceil(lo / step) * step; v <= hi + step * 1e-9; v += step) ticks.push(Number(v.toPrecision(12)));
    return ticks;
  }
  function fmt(v) { return Number(v.toPrecision(4)).toString(); }

  // The combined skin-friction shear velocity over one wave period against
  // the two thresholds of motion, the phases of bedload and suspension shaded.
  function drawCycle(c) {
    const box = $("cycle-chart");
    box.textContent = "";
    const caption = $("cycle-caption");
    if (c.time.length === 0) {
      caption.textContent = "No wave cycle: " + (c.message || "the method has no thresholds of motion") + ".";
      return;
    }
    const W = 720, H = 320, L = 70, R = 20, Tp = 20, B = 50;
    const steady = c.period === 0;
    const x1 = steady ? 1 : c.period;
    const n = c.time.length;
    const times = steady ? c.time.map((_, k) => k / n) : c.time;
    const ymax = Math.max(...c.ustar_combined, c.threshold_bedload, c.threshold_suspension) * 1.1 || 1;
    const X = (t) => L + (W - L - R) * t / x1;
    const Y = (u) => H - B - (H - B - Tp) * u / ymax;
    const svg = el("svg", { viewBox: `0 0 ${W} ${H}`, width: W, height: H, role: "img",
      "aria-label": "Shear velocity over one wave period with the thresholds of motion" });
    const dt = x1 / n;
    for (let k = 0; k < n; ++k) {
      const p = c.phase[k];
      if (p === "none") continue;
      svg.appendChild(el("rect", { x: X(times[k]), y: Tp, width: X(times[k] + dt) - X(times[k]), height: H - B - Tp,
        fill: p === "suspension" ? "#d1495b" : "#f2c14e", "fill-opacity": 0.28, class: "phase-" + p }));
    }
    for (const v of niceTicks(0, ymax, 5)) {
      svg.appendChild(el("line", { x1: L, x2: W - R, y1: Y(v), y2: Y(v), class: "grid" }));
      svg.appendChild(el("text", { x: L - 6, y: Y(v) + 4, "text-anchor": "end" }, fmt(v)));
    }
    if (!steady) {
      for (const v of niceTicks(0, x1, 8)) {
        svg.appendChild(el("line", { x1: X(v), x2: X(v), y1: H - B, y2: H - B + 5, stroke: "#1b2a38" }));
        svg.appendChild(el("text", { x: X(v), y: H - B + 18, "text-anchor": "middle" }, fmt(v)));
      }
    }
    svg.appendChild(el("line", { x1: L, x2: W - R, y1: H - B, y2: H - B, stroke: "#1b2a38" }));
    svg.appendChild(el("line", { x1: L, x2: L, y1: Tp, y2: H - B, stroke: "#1b2a38" }));
    svg.appendChild(el("text", { x: (L + W - R) / 2, y: H - 12, "text-anchor": "middle" },
      steady ? "steady flow: no wave motion at the bed" : "time after the wave crest (s)"));
    svg.appendChild(el("text", { x: 16, y: (Tp + H - B) / 2, "text-anchor": "middle",
      transform: `rotate(-90 16 ${(Tp + H - B) / 2})` }, "shear velocity u* (m/s)"));
    const thresholds = [[c.threshold_bedload, "#b07d00", "bedload threshold"], [c.threshold_suspension, "#a4161a", "suspension threshold"]];
    for (const [u, colour, name] of thresholds) {
      svg.appendChild(el("line", { x1: L, x2: W - R, y1: Y(u), y2: Y(u), stroke: colour, "stroke-dasharray": "6 4", "stroke-width": 1.5 }));
      svg.appendChild(el("text", { x: W - R - 4, y: Y(u) - 4, "text-anchor": "end", fill: colour }, name));
    }
    let d = "";
    for (let k = 0; k < n; ++k) d += (k ? "L" : "M") + X(times[k]).toFixed(2) + " " + Y(c.ustar_combined[k]).toFixed(2);
    if (!steady) d += "L" + X(x1).toFixed(2) + " " + Y(c.ustar_combined[0]).toFixed(2);
    else d += "L" + X(1).toFixed(2) + " " + Y(c.ustar_combined[0]).toFixed(2);
    svg.appendChild(el("path", { d, fill: "none", stroke: "#0b5c8a", "stroke-width": 2.2, class: "ustar" }));
    box.appendChild(svg);
    caption.textContent = "Combined skin-friction shear velocity (blue) against the thresholds of motion; " +
      "shaded: bedload alone (yellow) and suspension (red).";
  }

  // ---- Results ----
  function valueCell(f, v, cell) {
    cell.className = "value";
    cell.dataset.field = f.name;
    if (f.type === "text") {
      cell.dataset.value = v;
      cell.textContent = v;
    } else if (f.type === "real" && Number.isNaN(v)) {
      // A value the run's path does not compute: an empty cell in the
      // command line's CSV, a dash here.
      cell.dataset.value = "";
      cell.textContent = "\u2013";
      cell.title = "not computed for this run";
    } else {
      const text = f.type === "real" ? T.shortest(v) : String(Math.trunc(v));
      cell.dataset.value = text;
      cell.textContent = f.type === "boolean" ? (v ? "yes" : "no") : f.type === "real" ? fmt(v) : text;
      cell.title = text;
    }
  }

  function methodName(m) {
    const c = methodChoices.find((x) => x.value === m);
    return c ? c.label : "method " + m;
  }

  // The plain summary; each number in it is the field's value (data-field,
  // data-value) shown to four figures.
  function summaryOf(run, values) {
    const out = [];
    const v = run.fields;
    const p = (pieces, cls) => {
      const e = document.createElement("p");
      for (const x of [].concat(pieces)) {
        if (typeof x === "string") {
          e.append(x);
        } else {
          const span = document.createElement("span");
          valueCell(byName.get(x.field), v[x.field], span);
          e.append(span);
        }
      }
      if (cls) e.className = cls;
      out.push(e);
    };
    if (run.status === "rejected") {
      p("The run is refused: " + run.message.replace(/\*+WARNING\*+\s*/g, "").trim(), "rejected");
      return out;
    }
    if (run.status !== "computed") {
      p("The model cannot compute this run: " + run.message, "rejected");
      return out;
    }
    const method = methodName(values.method);
    const moves = (v.mass_rate !== 0 && !Number.isNaN(v.mass_rate)) || v.percent_bedload > 0 || v.percent_suspension > 0;
    p(moves ? `The bed moves (${method}).` : `The bed does not move (${method}): the flow stays below the threshold of motion.`);
    if (values.method !== 7 && v.orbital_velocity > 0) {
      p(["Over the wave cycle: bedload alone ", { field: "percent_bedload" }, " % of the period, suspension ",
        { field: "percent_suspension" }, " %."]);
    }
    p(["Net transport ", { field: "mass_rate" }, " kg/s/m (", { field: "volume_rate" }, " m³/s/m of grains), towards ",
      { field: "direction" }, " degrees true."]);
    if (byName.has("reference_rate")) {
      if (Number.isFinite(v.reference_rate)) {
        p(["Yardstick (Soulsby-van Rijn total load): ", { field: "reference_rate" }, " kg/s/m; this rate is ",
          { field: "rate_to_reference" }, " times it",
          v.reference_in_range ? ", within the yardstick's range of depth, current and grain size." :
            ", outside the yardstick's range of depth, current and grain size."]);
      } else {
        p("No yardstick for this run (it needs a current).");
      }
    }
    if (values.method === 7) p(["Calculated concentration ", { field: "concentration" }, " ppm."]);
    if (run.warnings.length === 0) p("No warnings.");
    for (const w of run.warnings) p(w.text.replace(/\n+/g, "\n").trim(), "warning");
    return out;
  }

  function showRun(values) {
    const run = M.compute(values);
    $("summary").replaceChildren(...summaryOf(run, values));
    const body = $("results").tBodies[0];
    const rows = [];
    for (const f of table) {
      if (f.kind !== "result") continue;
      const v = run.fields[f.name];
      if (v === undefined) continue;
      const tr = document.createElement("tr");
      const name = document.createElement("th");
      name.scope = "row";
      name.textContent = f.name + (f.record_name ? ` (${f.record_name})` : "");
      const value = document.createElement("td");
      valueCell(f, v, value);
      const unit = document.createElement("td");
      unit.textContent = f.unit;
      const meaning = document.createElement("td");
      meaning.className = "meaning";
      meaning.textContent = f.meaning;
      tr.append(name, value, unit, meaning);
      rows.push(tr);
    }
    body.replaceChildren(...rows);
    drawCycle(M.cycle(values, 200));
    const report = M.report(values);
    $("report").textContent = report.outdata;
    $("run-output").hidden = false;
    return run;
  }

  if (byName.has("rate_to_reference")) {
    const th = document.createElement("th");
    th.scope = "col";
    th.textContent = "Rate over the yardstick";
    $("compare-table").tHead.rows[0].appendChild(th);
  }

  function compareMethods(values) {
    const runs = methodChoices.map((c) => ({ method: c.value, label: c.label, run: M.compute(Object.assign({}, values, { method: c.value })) }));
    const body = $("compare-table").tBodies[0];
    body.replaceChildren(...runs.map((r) => {
      const tr = document.createElement("tr");
      tr.dataset.method = r.method;
      const name = document.createElement("th");
      name.scope = "row";
      name.textContent = `${r.method} ${r.label}`;
      const rate = document.createElement("td"), dir = document.createElement("td"), st = document.createElement("td");
      if (r.run.status === "computed") {
        valueCell(byName.get("mass_rate"), r.run.fields.mass_rate, rate);
        valueCell(byName.get("direction"), r.run.fields.direction, dir);
      } else {
        rate.textContent = "—";
        dir.textContent = "—";
      }
      valueCell(byName.get("status"), r.run.status, st);
      tr.append(name, rate, dir, st);
      if (byName.has("rate_to_reference")) {
        const ratio = document.createElement("td");
        if (r.run.status === "computed") valueCell(byName.get("rate_to_reference"), r.run.fields.rate_to_reference, ratio);
        else ratio.textContent = "—";
        tr.appendChild(ratio);
      }
      return tr;
    }));
    // Horizontal bars of the mass rate, the yardstick as a line where the
    // model gives one.
    const W = 720, rowH = 34, L = 170, R = 90, Tp = 10, B = 44;
    const H = Tp + B + rowH * runs.length;
    const rates = runs.map((r) => (r.run.status === "computed" ? r.run.fields.mass_rate : 0));
    const reference = byName.has("reference_rate") && runs.length && runs[0].run.status === "computed" ? runs[0].run.fields.reference_rate : NaN;
    const xmax = Math.max(...rates, Number.isFinite(reference) ? reference : 0) * 1.1 || 1;
    const X = (v) => L + (W - L - R) * v / xmax;
    const svg = el("svg", { viewBox: `0 0 ${W} ${H}`, width: W, height: H, role: "img", "aria-label": "Net mass transport rate of every method" });
    for (const v of niceTicks(0, xmax, 6)) {
      svg.appendChild(el("line", { x1: X(v), x2: X(v), y1: Tp, y2: H - B, class: "grid" }));
      svg.appendChild(el("text", { x: X(v), y: H - B + 16, "text-anchor": "middle" }, fmt(v)));
    }
    runs.forEach((r, k) => {
      const y = Tp + k * rowH;
      svg.appendChild(el("text", { x: L - 8, y: y + rowH / 2 + 4, "text-anchor": "end" }, `${r.method} ${r.label}`));
      if (r.run.status === "computed") {
        svg.appendChild(el("rect", { x: L, y: y + 6, width: Math.max(X(rates[k]) - L, 0), height: rowH - 12, fill: "#0b5c8a", class: "bar" }));
        svg.appendChild(el("text", { x: X(rates[k]) + 4, y: y + rowH / 2 + 4 }, fmt(rates[k])));
      } else {
        svg.appendChild(el("text", { x: L + 4, y: y + rowH / 2 + 4, fill: "#a4161a" }, r.run.status.replace("_", " ")));
      }
    });
    if (Number.isFinite(reference)) {
      svg.appendChild(el("line", { x1: X(reference), x2: X(reference), y1: Tp, y2: H - B, stroke: "#d1495b", "stroke-width": 2, "stroke-dasharray": "6 4" }));
      svg.appendChild(el("text", { x: X(reference), y: Tp + 10, fill: "#d1495b", "text-anchor": "middle" }, "yardstick"));
    }
    svg.appendChild(el("line", { x1: L, x2: L, y1: Tp, y2: H - B, stroke: "#1b2a38" }));
    svg.appendChild(el("text", { x: (L + W - R) / 2, y: H - 8, "text-anchor": "middle" }, "net transport rate by mass (kg/s/m)"));
    $("compare-chart").replaceChildren(svg);
    $("compare-output").hidden = false;
  }

  function fillForm(params) {
    for (const f of inputs) if (params.has(f.name)) form.elements[f.name].value = params.get(f.name);
  }

  form.addEventListener("input", () => { check(); });
  form.addEventListener("change", () => { check(); });
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    const started = performance.now();
    const { values, unreadable } = check();
    if (unreadable) {
      $("run-output").hidden = true;
      return;
    }
    const link = linkFor(values);
    history.replaceState(null, "", link);
    $("permalink").href = link;
    showRun(values);
    const output = $("run-output");
    output.dataset.milliseconds = (performance.now() - started).toFixed(1);
    // The time until the next frame is drawn, the results on it.
    requestAnimationFrame(() => setTimeout(() => {
      output.dataset.drawnMilliseconds = (performance.now() - started).toFixed(1);
    }, 0));
  });
  $("compare").addEventListener("click", () => {
    const { values, unreadable } = check();
    if (unreadable) return;
    compareMethods(values);
  });

  // ---- The self-check ----
  async function selfCheck() {
    const verdict = $("selfcheck");
    try {
      const [inText, want] = await Promise.all(["reference_runs.csv", "reference_results.csv"].map(async (u) => {
        const r = await fetch(u);
        if (!r.ok) throw new Error(`${u}: ${r.status} ${r.statusText}`);
        return r.text();
      }));
      M.FS.mkdirTree("/check");
      M.FS.writeFile("/check/reference_runs.csv", inText);
      const got = batchCsv("/check/reference_runs.csv");
      const c = T.compareCsv(want, got);
      if (c.problems.length === 0) {
        verdict.textContent = `Results agree with the native build on ${c.rows} runs.`;
        verdict.className = "agree";
      } else {
        const first = c.problems[0];
        verdict.textContent = `Results differ from the native build: ${c.problems.length} differences on ${c.rows} runs; first at line ${first.line}` +
          (first.column ? `, column ${first.column}: ${first.got}, native ${first.want}` : "") + ` (${first.why}).`;
        verdict.className = "differ";
      }
      verdict.dataset.rows = c.rows;
      verdict.dataset.differences = c.problems.length;
    } catch (e) {
      verdict.textContent = "The self-check could not run: " + e.message;
      verdict.className = "differ";
    }
  }

  // Every run of a file of the module's file system as the command line's CSV.
  function batchCsv(path) {
    const batch = new M.Batch(path);
    const extra = batch.extraNames();
    const base = { numberFields: batch.numberFieldNames(), textFields: batch.textFieldNames(), extraCount: extra.length };
    let text = T.csvHeader(table, extra);
    while (batch.next(1000) > 0) {
      text += T.chunkCsv(table, Object.assign({}, base, { lines: batch.lines(), computed: batch.computed(), numbers: batch.numbers(), texts: batch.texts() }));
    }
    batch.delete();
    return text;
  }

  // ---- A whole file ----
  let worker = null;
  const links = [];
  function clearDownloads() {
    for (const u of links) URL.revokeObjectURL(u);
    links.length = 0;
    $("downloads").replaceChildren();
    $("batch-console").hidden = true;
  }
  function download(blob, name, text) {
    const url = URL.createObjectURL(blob);
    links.push(url);
    const li = document.createElement("li");
    const a = document.createElement("a");
    a.href = url;
    a.download = name;
    a.textContent = text;
    li.appendChild(a);
    $("downloads").appendChild(li);
  }
  function seconds(s) { return s < 1 ? "under a second" : s < 90 ? `about ${Math.round(s)} s` : `about ${Math.round(s / 60)} min`; }

  async function startBatch(fileList) {
    const files = Array.from(fileList);
    if (files.length === 0) return;
    if (worker) worker.terminate();
    clearDownloads();
    $("batch-result").textContent = "";
    const payload = await Promise.all(files.map(async (f) => ({ name: f.name, data: await f.arrayBuffer() })));
    const main = files.find((f) => f.name.toUpperCase() !== "COHESIVE") || files[0];
    const stem = main.name.replace(/\.[^.]*$/, "") || "results";
    worker = new Worker("worker.js");
    $("batch-progress").hidden = false;
    $("batch-bar").value = 0;
    $("batch-status").textContent = `Reading ${main.name}…`;
    $("cancel").focus();
    worker.onmessage = (event) => {
      const m = event.data;
      if (m.type === "progress") {
        $("batch-bar").value = m.fraction;
        $("batch-status").textContent = (m.phase === "report" ? `${m.runs} runs done; writing OUTDATA and SEDOUT` : `${m.runs} runs done`) +
          (m.secondsLeft !== null ? `, ${seconds(m.secondsLeft)} left` : "");
        return;
      }
      worker.terminate();
      worker = null;
      $("batch-progress").hidden = true;
      if (m.type === "error") {
        $("batch-result").textContent = "The file cannot be computed: " + m.message;
        return;
      }
      download(m.csv, stem + "-results.csv", "Download results (CSV)");
      if (m.outdata) {
        download(m.outdata, "OUTDATA", "Download OUTDATA");
        download(m.sedout, "SEDOUT", "Download SEDOUT");
      }
      let text = `${m.runs} runs of ${main.name} computed in ${m.seconds.toFixed(1)} s` +
        (m.notComputed ? `; ${m.notComputed} of them rejected, unreadable or not computable (see the status column)` : "") + ".";
      if (m.cohesiveWarning) text += " " + m.cohesiveWarning + ".";
      if (m.error) text += " The file could not be read to its end: " + m.error;
      $("batch-result").textContent = text;
      $("batch-result").dataset.runs = m.runs;
      $("batch-result").dataset.computeSeconds = m.computeSeconds.toFixed(3);
      $("batch-result").dataset.seconds = m.seconds.toFixed(3);
      if (m.console) {
        $("batch-console").textContent = m.console;
        $("batch-console").hidden = false;
      }
    };
    const mine = worker;
    worker.onerror = (e) => {
      if (worker !== mine) return;  // a batch that ended or was cancelled
      $("batch-progress").hidden = true;
      $("batch-result").textContent = "The batch stopped: " + e.message;
      worker = null;
    };
    worker.postMessage({ type: "start", files: payload });
  }

  $("batch-file").addEventListener("change", (e) => startBatch(e.target.files));
  $("cancel").addEventListener("click", () => {
    if (!worker) return;
    worker.terminate();
    worker = null;
    $("batch-progress").hidden = true;
    $("batch-result").textContent = "Cancelled: " + $("batch-status").textContent.replace(/,.*$/, "") + "; nothing to download.";
    $("batch-file").focus();
  });
  const zone = $("drop-zone");
  zone.addEventListener("dragover", (e) => { e.preventDefault(); zone.classList.add("over"); });
  zone.addEventListener("dragleave", () => zone.classList.remove("over"));
  zone.addEventListener("drop", (e) => { e.preventDefault(); zone.classList.remove("over"); startBatch(e.dataTransfer.files); });

  // ---- Start ----
  const params = new URLSearchParams(location.search);
  fillForm(params);
  // A fresh form is not marked before it is used; a linked run is checked.
  if ([...params.keys()].some((k) => byName.has(k))) check();
  document.body.dataset.ready = "true";
  if ([...params.keys()].some((k) => byName.has(k))) form.requestSubmit();
  await selfCheck();
})().catch((e) => {
  const verdict = document.getElementById("selfcheck");
  verdict.textContent = "The model could not be loaded: " + (e && e.message || e);
  verdict.className = "differ";
});
