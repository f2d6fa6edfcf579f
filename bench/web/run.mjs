// Measures the web page's speed and footprint in headless Chromium and Firefox against
// references taken in the same run and the same browser, so that the machine's own speed
// cancels out. Makes its files in a scratch directory (deleted afterwards), prints one
// table per browser and exits with 1 when a figure misses its target.
//
//   node bench/web/run.mjs --page build/web/quarvel.html [--runs 15] [--browser NAME] [--quick]
//       [--markdown FILE]
//   --quick: small files and few runs, to check that the benchmark works (judges nothing)

import fs from 'node:fs';
import {createRequire} from 'node:module';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const puppeteer = createRequire(path.join(here, '../../tests/web/package.json'))('puppeteer-core');

const MIB = 1 << 20;
const options = {page: null, runs: 15, quick: false, markdown: null, browsers: ['chromium', 'firefox']};
for (let i = 2; i < process.argv.length; ++i) {
  const argument = process.argv[i];
  if (argument === '--quick') options.quick = true;
  else if (argument === '--page') options.page = path.resolve(process.argv[++i]);
  else if (argument === '--runs') options.runs = Number(process.argv[++i]);
  else if (argument === '--markdown') options.markdown = process.argv[++i];
  else if (argument === '--browser') options.browsers = [process.argv[++i]];
  else throw new Error(`bench: unknown argument ${argument}`);
}
if (!options.page) throw new Error('bench: --page build/web/quarvel.html is needed');
const plan = options.quick
  ? {runs: 2, bigBytes: 16 * MIB, sparseBytes: 64 * MIB, holdMs: 500, openRuns: 3, memoryRuns: 1,
    settleMs: 50}
  : {runs: options.runs, bigBytes: 1024 * MIB, sparseBytes: 4096 * MIB, holdMs: 3000, openRuns: 21,
    memoryRuns: 3, settleMs: 500};

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quarvel-web-bench-'));
const sizeName = (size) => (size >= 1024 * MIB ? `${size / 1024 / MIB} GiB` : `${size / MIB} MiB`);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const round = (value, places = 2) => Number(value.toFixed(places));

function makeFiles() {
  const oneScreen = path.join(scratch, 'screen.raw');
  fs.writeFileSync(oneScreen, Buffer.from(Array.from({length: 128000}, (_, i) => (i * 37) & 255)));
  // Random bytes, so that nothing in the path can take a short cut; written once, then in
  // the page cache for every run.
  const big = path.join(scratch, 'big.raw');
  const descriptor = fs.openSync(big, 'w');
  const chunk = Buffer.alloc(16 * MIB);
  for (let written = 0; written < plan.bigBytes; written += chunk.length) {
    for (let i = 0; i < chunk.length; i += 4) chunk.writeUInt32LE((Math.random() * 2 ** 32) >>> 0, i);
    fs.writeSync(descriptor, chunk);
  }
  fs.closeSync(descriptor);
  const sparse = path.join(scratch, 'sparse.raw');
  fs.closeSync(fs.openSync(sparse, 'w'));
  fs.truncateSync(sparse, plan.sparseBytes);
  // Long enough to be drawing still when Esc comes, quick run or not; sparse, so it costs
  // no room.
  const endless = path.join(scratch, 'endless.raw');
  fs.closeSync(fs.openSync(endless, 'w'));
  fs.truncateSync(endless, 64 * 1024 * MIB);
  const blank = path.join(scratch, 'blank.html');
  fs.writeFileSync(blank, '<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>blank</title></head><body></body></html>\n');
  return {oneScreen, big, sparse, endless, blank};
}

function launch(name) {
  if (name === 'firefox') {
    return puppeteer.launch({browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true});
  }
  return puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true,
    args: ['--no-sandbox', '--js-flags=--expose-gc']});
}

// In every page: when it first shows something (the usage screen, or the blank page's
// load), when the state changes, Esc's key event, animation frames asked for, and the
// module's memory.
function instrument() {
  window.bench = {visibleAt: 0, states: [], escapeAt: 0, framesRequested: 0, memory: null};
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => {
    ++window.bench.framesRequested;
    return request(callback);
  };
  WebAssembly.Instance = new Proxy(WebAssembly.Instance, {
    construct(target, args) {
      const instance = Reflect.construct(target, args);
      window.bench.memory = instance.exports.memory;
      return instance;
    },
  });
  // The time of the frame after the change, when it is on the screen.
  const afterNextFrame = (record) => request(() => setTimeout(() => record(performance.now()), 0));
  window.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') window.bench.escapeAt = performance.now();
  }, true);
  document.addEventListener('DOMContentLoaded', () => {
    const screen = document.getElementById('screen');
    if (!screen) {
      afterNextFrame((at) => { window.bench.visibleAt = at; });
      return;
    }
    // The usage screen may be there already when the document has loaded.
    const check = () => {
      if (!window.bench.visibleAt && screen.textContent.includes('Usage')) {
        window.bench.visibleAt = -1;
        afterNextFrame((at) => { window.bench.visibleAt = at; });
      }
    };
    new MutationObserver(check).observe(screen, {childList: true, subtree: true, characterData: true});
    check();
    new MutationObserver(() => {
      const state = document.documentElement.dataset.state;
      window.bench.states.push({state, at: performance.now()});
    }).observe(document.documentElement, {attributes: true, attributeFilter: ['data-state']});
  });
}

async function openPage(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({width: 1000, height: 700});
  await page.evaluateOnNewDocument(instrument);
  await page.goto(url);
  return page;
}

const waitForState = (page, state, timeout = 600000) =>
  page.waitForFunction((wanted) => document.documentElement.dataset.state === wanted,
    {timeout, polling: 20}, state);

async function run(page, file) {
  await page.evaluate(() => { window.bench.states = []; });
  const input = await page.$('input[type=file]');
  await input.uploadFile(file);
  await waitForState(page, 'holding');
}

async function endHold(page) {
  await page.keyboard.press('x');
  await waitForState(page, 'text');
}

// Drawing time: from the picture's first frame to the hold, measured in the page.
async function drawSeconds(page, file) {
  await run(page, file);
  const states = await page.evaluate(() => window.bench.states);
  await endHold(page);
  const drawing = states.find((s) => s.state === 'drawing');
  const holding = states.find((s) => s.state === 'holding');
  return (holding.at - drawing.at) / 1000;
}

// The references: the same browser reading the same file without drawing, each of the
// ways a page can. Each runs in the page (whose content security policy allows no eval)
// and returns its seconds, or null when a read stalled (Chromium's BYOB reader sometimes
// never answers).
const reads = {
  'sequential 1 MiB slices': async (input) => {
    const file = input.files[0];
    const start = performance.now();
    for (let at = 0; at < file.size; at += 1 << 20) await file.slice(at, at + (1 << 20)).arrayBuffer();
    return (performance.now() - start) / 1000;
  },
  '4 slices of 1 MiB in flight': async (input) => {
    const file = input.files[0];
    const start = performance.now();
    const inFlight = [];
    let at = 0;
    const more = () => {
      for (; inFlight.length < 4 && at < file.size; at += 1 << 20) {
        inFlight.push(file.slice(at, at + (1 << 20)).arrayBuffer());
      }
    };
    for (more(); inFlight.length !== 0; more()) await inFlight.shift();
    return (performance.now() - start) / 1000;
  },
  'stream(), default reader': async (input) => {
    const start = performance.now();
    const reader = input.files[0].stream().getReader();
    while (!(await reader.read()).done);
    return (performance.now() - start) / 1000;
  },
  'stream(), BYOB reader': async (input, stallMs) => {
    const start = performance.now();
    const reader = input.files[0].stream().getReader({mode: 'byob'});
    let buffer = new ArrayBuffer(1 << 20);
    for (;;) {
      let timer;
      const stalled = new Promise((resolve) => { timer = setTimeout(() => resolve('stalled'), stallMs); });
      const result = await Promise.race([reader.read(new Uint8Array(buffer)), stalled]);
      clearTimeout(timer);
      if (result === 'stalled') {
        reader.cancel().catch(() => {});
        return null;
      }
      if (result.done) return (performance.now() - start) / 1000;
      buffer = result.value.buffer;
    }
  },
};
const stallMs = 10000;

async function chooseForReading(page, file) {
  const stash = await page.evaluateHandle(() => document.createElement('input'));
  await page.evaluate((input) => { input.type = 'file'; }, stash);
  await stash.uploadFile(file);
  return stash;
}

const readSeconds = (page, stash, way) => page.evaluate(reads[way], stash, stallMs);

async function settle(page) {
  await page.evaluate(() => window.gc && window.gc());
  await new Promise((resolve) => setTimeout(resolve, plan.settleMs));
}

// The resident memory of the whole browser, every process of it, sampled while work()
// runs: its peak in KiB.
async function peakResidentKiB(browser, work) {
  const root = browser.process().pid;
  const tree = () => {
    const children = new Map();
    for (const entry of fs.readdirSync('/proc')) {
      if (!/^\d+$/.test(entry)) continue;
      try {
        const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
        const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
        if (!children.has(parent)) children.set(parent, []);
        children.get(parent).push(Number(entry));
      } catch { /* gone meanwhile */ }
    }
    const all = [];
    for (let queue = [root]; queue.length !== 0;) {
      const pid = queue.shift();
      all.push(pid);
      queue.push(...(children.get(pid) || []));
    }
    return all;
  };
  const resident = (pids) => pids.reduce((sum, pid) => {
    try {
      const match = /VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'));
      return sum + (match ? Number(match[1]) : 0);
    } catch {
      return sum;
    }
  }, 0);
  const pids = tree();
  let peak = resident(pids);
  const sampler = setInterval(() => { peak = Math.max(peak, resident(pids)); }, 20);
  try {
    await work();
  } finally {
    clearInterval(sampler);
  }
  return Math.max(peak, resident(pids));
}

async function openingMs(browser, url) {
  const page = await openPage(browser, url);
  await page.waitForFunction(() => window.bench.visibleAt > 0, {timeout: 10000, polling: 5});
  const at = await page.evaluate(() => window.bench.visibleAt);
  await page.close();
  return at;
}

// Used JS heap after a collection (Chromium only), and the module's memory.
async function footprint(page, name) {
  const memory = await page.evaluate(() => window.bench.memory.buffer.byteLength);
  if (name !== 'chromium') return {heap: null, memory};
  await page.evaluate(() => window.gc());
  const metrics = await page.metrics();
  return {heap: metrics.JSHeapUsedSize, memory};
}

async function measure(name, files) {
  const browser = await launch(name);
  const pageUrl = pathToFileURL(options.page).href;
  const rows = [];
  const check = (figure, value, reference, ratio, target, met) =>
    rows.push({figure, value, reference, ratio, target, met}) &&
    console.error(`bench: ${name}: ${figure}: ${value}`);
  try {
    // Opening: the usage screen against a blank page, interleaved.
    const opening = [];
    const blank = [];
    for (let i = 0; i < plan.openRuns; ++i) {
      opening.push(await openingMs(browser, pageUrl));
      blank.push(await openingMs(browser, pathToFileURL(files.blank).href));
    }
    const openingRatio = median(opening) / median(blank);
    check(`usage screen visible, median of ${plan.openRuns} (ms)`, round(median(opening), 1),
      `${round(median(blank), 1)} blank page`, round(openingRatio), '<= 1.5', openingRatio <= 1.5);

    const page = await openPage(browser, pageUrl);
    await waitForState(page, 'text');

    // Drawing against each way of reading, interleaved; the fastest read by its median is
    // the reference. What one measurement leaves behind (a GiB of chunks to collect, the
    // browser's buffers) slows the next, so each round starts one step further along, each
    // way follows each other alike, and each measurement starts after a collection (where
    // the browser lets the page ask) and a pause.
    const stash = await chooseForReading(page, files.big);
    const draws = [];
    const readTimes = Object.fromEntries(Object.keys(reads).map((way) => [way, []]));
    const steps = [...Object.keys(reads), 'draw'];
    for (let i = 0; i < plan.runs; ++i) {
      const first = i % steps.length;
      for (const step of [...steps.slice(first), ...steps.slice(0, first)]) {
        await settle(page);
        if (step === 'draw') draws.push(await drawSeconds(page, files.big));
        else readTimes[step].push(await readSeconds(page, stash, step));
      }
    }
    let fastest = null;
    for (const [way, times] of Object.entries(readTimes)) {
      const finished = times.filter((time) => time !== null);
      const stalls = times.length - finished.length;
      const seconds = finished.length !== 0 ? median(finished) : null;
      const note = stalls !== 0 ? `, ${stalls} of ${times.length} stalled over ${stallMs / 1000} s` : '';
      check(`${sizeName(plan.bigBytes)} read, ${way}, median of ${finished.length} (s)`,
        seconds === null ? '-' : round(seconds, 3), `-${note}`, '-', '-', true);
      if (seconds !== null && (!fastest || seconds < fastest.seconds)) fastest = {way, seconds};
    }
    // Each drawing against the fastest way's read in the same round: a slow spell of a
    // shared machine then slows both sides of a ratio alike. The median of those ratios.
    const paired = draws.flatMap((draw, i) => {
      const read = readTimes[fastest.way][i];
      return read === null ? [] : [read / draw];
    });
    const speed = median(paired);
    check(`${sizeName(plan.bigBytes)} drawn, median of ${plan.runs} (s)`, round(median(draws), 3),
      `${round(fastest.seconds, 3)} fastest read: ${fastest.way}`,
      `${round(speed)} of its speed (median of ${paired.length} rounds' ratios)`, '>= 0.9', speed >= 0.9);

    // The whole browser's peak resident memory while the page draws a file of many GiB,
    // against its peak while each way reads it plainly (no collection forced): interleaved,
    // medians; the reference is the read that needs the least.
    const sparseStash = await chooseForReading(page, files.sparse);
    const drawPeaks = [];
    const readPeaks = Object.fromEntries(Object.keys(reads).map((way) => [way, []]));
    for (let i = 0; i < plan.memoryRuns; ++i) {
      for (const way of Object.keys(reads)) {
        let stalled = false;
        const peak = await peakResidentKiB(browser, async () => {
          stalled = (await readSeconds(page, sparseStash, way)) === null;
        });
        if (!stalled) readPeaks[way].push(peak);
      }
      drawPeaks.push(await peakResidentKiB(browser, async () => {
        await run(page, files.sparse);
      }));
      await endHold(page);
    }
    let leanest = null;
    for (const [way, peaks] of Object.entries(readPeaks)) {
      if (peaks.length === 0) continue;
      const peak = median(peaks);
      check(`browser's peak RSS, ${sizeName(plan.sparseBytes)} sparse file read, ${way} (MiB)`,
        round(peak / 1024, 0), '-', '-', '-', true);
      if (!leanest || peak < leanest.peak) leanest = {way, peak};
    }
    const memoryRatio = median(drawPeaks) / leanest.peak;
    check(`browser's peak RSS, ${sizeName(plan.sparseBytes)} sparse file drawn, median of ${plan.memoryRuns} (MiB)`,
      round(median(drawPeaks) / 1024, 0), `${round(leanest.peak / 1024, 0)} leanest read: ${leanest.way}`,
      round(memoryRatio), '<= 1.0', memoryRatio <= 1.0);

    // Esc during a drawing: from the key event to the text screen on the screen.
    const latencies = [];
    let frameMs = 0;
    for (let i = 0; i < plan.runs; ++i) {
      await page.evaluate(() => { window.bench.states = []; });
      const input = await page.$('input[type=file]');
      await input.uploadFile(files.endless);
      // The state log, not a poll: a poll's turn may come only once the drawing yields.
      await page.waitForFunction(() => window.bench.states.some((s) => s.state === 'drawing'),
        {timeout: 600000, polling: 20});
      await new Promise((resolve) => setTimeout(resolve, 100));
      await page.keyboard.press('Escape');
      await waitForState(page, 'text');
      const seen = await page.evaluate(() => new Promise((resolve) => {
        const text = window.bench.states.find((s) => s.state === 'text');
        // Two frames apart: the display's frame interval.
        requestAnimationFrame((first) => requestAnimationFrame((second) =>
          resolve({latency: text.at - window.bench.escapeAt, frame: second - first})));
      }));
      latencies.push(seen.latency);
      frameMs = Math.max(frameMs, seen.frame);
    }
    const escapeMs = median(latencies);
    check(`Esc to text screen, median / max of ${plan.runs} (ms)`,
      `${round(escapeMs, 1)} / ${round(Math.max(...latencies), 1)}`, `${round(frameMs, 1)} one frame`,
      round(escapeMs / frameMs), '<= 1', escapeMs <= frameMs);

    // Memory: one screen against a sparse file of many GiB, each measured while held.
    await run(page, files.oneScreen);
    const small = await footprint(page, name);
    await endHold(page);
    await run(page, files.sparse);
    const large = await footprint(page, name);
    // The hold itself: no frames asked for.
    const framesBefore = await page.evaluate(() => window.bench.framesRequested);
    await new Promise((resolve) => setTimeout(resolve, plan.holdMs));
    const framesHeld = (await page.evaluate(() => window.bench.framesRequested)) - framesBefore;
    await endHold(page);
    check(`WebAssembly memory, ${sizeName(plan.sparseBytes)} sparse file (KiB)`, large.memory / 1024,
      `${small.memory / 1024} one screen`, `+${(large.memory - small.memory) / 1024} KiB`, '+0',
      large.memory === small.memory);
    if (small.heap !== null) {
      const grown = (large.heap - small.heap) / 1024;
      check(`JS heap used, ${sizeName(plan.sparseBytes)} sparse file (KiB)`, round(large.heap / 1024, 0),
        `${round(small.heap / 1024, 0)} one screen`, `${grown >= 0 ? '+' : ''}${round(grown, 0)} KiB`,
        'within 256 KiB', Math.abs(grown) <= 256);
    }
    check(`animation frames asked for while held, ${plan.holdMs / 1000} s`, framesHeld, '-', '-', '0',
      framesHeld === 0);
    await page.close();
  } finally {
    await browser.close();
  }
  return rows;
}

function table(name, rows) {
  const lines = [`### ${name}`, '', '| figure | page | reference | ratio | target | met |',
    '|---|---|---|---|---|---|'];
  for (const row of rows) {
    lines.push(`| ${row.figure} | ${row.value} | ${row.reference} | ${row.ratio} | ${row.target} | ${row.met ? 'yes' : 'NO'} |`);
  }
  return lines.join('\n');
}

let failed = false;
try {
  const files = makeFiles();
  const size = fs.statSync(options.page).size;
  const sizeMet = size <= 64 * 1024;
  failed = !sizeMet;
  const out = [`The whole page: ${size} bytes (target <= 65536: ${sizeMet ? 'met' : 'NOT met'})`, ''];
  for (const name of options.browsers) {
    const rows = await measure(name, files);
    failed ||= rows.some((row) => !row.met);
    out.push(table(name, rows), '');
  }
  const text = out.join('\n');
  console.log(text);
  if (options.markdown) fs.writeFileSync(options.markdown, `${text}\n`);
} finally {
  fs.rmSync(scratch, {recursive: true, force: true});
}
// A quick run only shows that the benchmark works; its small files judge nothing.
process.exit(failed && !options.quick ? 1 : 0);
