// The page in a real headless browser (BROWSER=chromium or firefox), opened from file://
// with every other request refused: pictures compared pixel for pixel through the canvas,
// keys, drops, files that cannot be read.
//   QUARVEL_PAGE=build/web/quarvel.html PALETTE=tests/data/vga-default-palette.txt node page_test.mjs

import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';
import {pathToFileURL} from 'node:url';

import puppeteer from 'puppeteer-core';

const browserName = process.env.BROWSER || 'chromium';
const pagePath = path.resolve(process.env.QUARVEL_PAGE);
const pageUrl = pathToFileURL(pagePath).href;
const banner = 'QUARVEL - raw data viewer for 320x200 VGA in 256 colours - version 0.8\u00DF';
const usage = 'Usage QUARVEL IMAGE.RAW';
const width = 320;
const height = 200;
const screenPixels = width * height;

// Colour index -> [r, g, b], each 6-bit DAC value widened as the VGA shows it.
const palette = fs.readFileSync(process.env.PALETTE, 'utf8').split('\n')
  .filter((line) => line.trim() !== '' && !line.startsWith('#'))
  .map((line) => line.trim().split(/\s+/).slice(1).map(Number).map((v) => (v << 2) | (v >> 4)));

const fixtures = fs.mkdtempSync(path.join(os.tmpdir(), 'quarvel-web-'));
let browser;

function fixture(name, bytes) {
  const file = path.join(fixtures, name);
  fs.writeFileSync(file, bytes);
  return file;
}

// A file of the given size that is all holes: the file system gives zeros without reading.
function sparseFixture(name, size) {
  const file = path.join(fixtures, name);
  fs.closeSync(fs.openSync(file, 'w'));
  fs.truncateSync(file, size);
  return file;
}

// The screen's RGBA pixels after drawing the bytes: the second of each pair is the colour,
// wrapping after a screen; the rest stays black.
function expectedPixels(bytes) {
  const indices = new Uint8Array(screenPixels);
  for (let pair = 0; 2 * pair + 1 < bytes.length; ++pair) {
    indices[pair % screenPixels] = bytes[2 * pair + 1];
  }
  const rgba = Buffer.alloc(screenPixels * 4);
  indices.forEach((index, i) => {
    rgba.set(palette[index], 4 * i);
    rgba[4 * i + 3] = 255;
  });
  return rgba;
}

function launch() {
  if (browserName === 'firefox') {
    return puppeteer.launch({browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true});
  }
  return puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox']});
}

// A fresh tab on the page, its network blocked but for the page and the other addresses
// allowed, counting animation frames it asks for and noting every state it passes
// through; waits for the usage screen unless told otherwise.
async function openPage(url = pageUrl, {allowed = [], viewport = {width: 1000, height: 700},
  waitForUsage = true, before = async () => {}} = {}) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await before(page);
  const requests = [];
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    // data: URLs are in the page itself, no network.
    if (request.url().startsWith('data:')) {
      request.continue();
      return;
    }
    requests.push(request.url());
    if (request.url() === url || allowed.includes(request.url())) request.continue();
    else request.abort();
  });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.evaluateOnNewDocument(() => {
    window.framesRequested = 0;
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => {
      ++window.framesRequested;
      return request(callback);
    };
    window.statesSeen = [];
    window.titlesSeen = [];
    new MutationObserver(() => {
      window.statesSeen.push(document.documentElement.dataset.state);
      window.titlesSeen.push(document.title);
    }).observe(document, {subtree: true, attributes: true, attributeFilter: ['data-state']});
  });
  await page.goto(url);
  if (waitForUsage) {
    await page.waitForFunction((text) => document.getElementById('screen').textContent.includes(text),
      {timeout: 10000}, usage);
  }
  return {page, requests, errors};
}

// A static web server on a free port: each path's body and headers. Returns its address
// and a close().
async function serve(routes) {
  const server = http.createServer((request, response) => {
    const route = routes[request.url];
    if (!route) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': 'text/html', ...route.headers}).end(route.body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {base: `http://127.0.0.1:${server.address().port}`, close: () => server.close()};
}

const blankPage = '<!DOCTYPE html><html><head><title>elsewhere</title></head><body></body></html>';

// Polls until the title's progress is past the given one: the drawing goes on.
function waitForProgressPast(page, progress, timeout = 60000) {
  return page.waitForFunction((past) => {
    const match = / - (\d+)%$/.exec(document.title);
    return match !== null && Number(match[1]) > past;
  }, {timeout, polling: 50}, progress);
}

function status(page) {
  return page.evaluate(() => ({
    state: document.documentElement.dataset.state,
    exitCode: document.documentElement.dataset.exitCode,
    title: document.title,
    lines: Array.from(document.getElementById('screen').children, (line) => line.textContent),
  }));
}

function waitForState(page, state, timeout = 20000) {
  return page.waitForFunction((wanted) => document.documentElement.dataset.state === wanted,
    {timeout, polling: 10}, state);
}

async function choose(page, ...files) {
  const input = await page.$('input[type=file]');
  await input.uploadFile(...files);
}

// Holds files in an input of the test's own, so that the page gets them only when they
// are dropped; between() runs in the meantime.
async function drop(page, files, between = async () => {}) {
  const stash = await page.evaluateHandle(() => {
    const input = document.createElement('input');
    input.type = 'file';
    input.multiple = true;
    return input;
  });
  await stash.uploadFile(...files);
  // A browser may learn a file's size only when asked; ask while the file is still there.
  await page.evaluate((input) => Array.from(input.files, (file) => file.size), stash);
  await between();
  await page.evaluate((input) => {
    const transfer = new DataTransfer();
    for (const file of input.files) transfer.items.add(file);
    document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true,
      cancelable: true}));
  }, stash);
}

async function canvasPixels(page) {
  const base64 = await page.evaluate(() => {
    const data = document.getElementById('picture').getContext('2d')
      .getImageData(0, 0, 320, 200).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) {
      text += String.fromCharCode(...data.subarray(i, i + 0x8000));
    }
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

function assertSamePixels(actual, expected) {
  assert.equal(actual.length, expected.length);
  const first = actual.findIndex((byte, i) => byte !== expected[i]);
  assert.equal(first, -1, `first wrong pixel at (${(first >> 2) % width}, ${Math.floor((first >> 2) / width)})`);
}

function progressOf(title) {
  const match = / - (\d+)%$/.exec(title);
  assert.ok(match, `no progress in the title "${title}"`);
  return Number(match[1]);
}

async function pressWithControl(page, key) {
  await page.keyboard.down('Control');
  await page.keyboard.press(key);
  await page.keyboard.up('Control');
}

const blankLine = ' '.repeat(80);

before(async () => {
  browser = await launch();
});

after(async () => {
  await browser.close();
  fs.rmSync(fixtures, {recursive: true, force: true});
});

describe(`${browserName}: opening the page`, () => {
  test('shows the usage screen as text, offline, in one small file', async () => {
    const {page, requests, errors} = await openPage();
    const shown = await status(page);
    assert.equal(shown.state, 'text');
    assert.equal(shown.exitCode, '0');
    assert.equal(shown.lines.length, 25);
    assert.deepEqual(shown.lines.slice(0, 4), [banner.padEnd(80), blankLine, usage.padEnd(80), blankLine]);
    const colours = await page.evaluate(() => Array.from(document.getElementById('screen').children,
      (line) => getComputedStyle(line.firstElementChild).color).slice(0, 3));
    assert.equal(colours[0], 'rgb(170, 170, 170)');
    assert.equal(colours[2], 'rgb(255, 255, 255)');
    const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    assert.equal(background, 'rgb(0, 0, 0)');
    const inputs = await page.evaluate(() => Array.from(document.querySelectorAll('input'),
      (input) => `${input.type} ${input.multiple}`));
    assert.deepEqual(inputs, ['file true']);
    assert.deepEqual(requests.filter((url) => url !== pageUrl), []);
    assert.deepEqual(errors, []);
    assert.ok(fs.statSync(pagePath).size <= 64 * 1024);
    await page.close();
  });

  test('from a static web server asks for nothing but itself', async () => {
    const asked = [];
    const server = http.createServer((request, response) => {
      asked.push(request.url);
      if (request.url !== '/quarvel.html') {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {'Content-Type': 'text/html'}).end(fs.readFileSync(pagePath));
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    try {
      const url = `http://127.0.0.1:${server.address().port}/quarvel.html`;
      const {page, requests, errors} = await openPage(url);
      await choose(page, fixture('served.raw', Buffer.from([0, 12])));
      await waitForState(page, 'holding');
      assert.deepEqual(asked, ['/quarvel.html']);
      assert.deepEqual(requests, [url]);
      assert.deepEqual(errors, []);
      await page.close();
    } finally {
      server.close();
    }
  });
});

describe(`${browserName}: pictures`, () => {
  const pairs = (count, colourOf) => {
    const bytes = Buffer.alloc(2 * count);
    for (let i = 0; i < count; ++i) {
      bytes[2 * i] = 0xEE;
      bytes[2 * i + 1] = colourOf(i);
    }
    return bytes;
  };
  const cases = [
    ['an empty file is a black screen', Buffer.alloc(0)],
    ['one pixel and an odd byte', Buffer.from([0x11, 0x28, 0x04])],
    ['a screen and a half wraps to the top-left',
      pairs(screenPixels * 1.5, (i) => (i * 7 + (i >> 9)) & 255)],
    // 1 MiB and 3 bytes: more than one slice, an odd tail, several wraps.
    ['several slices, wrapping many times',
      Buffer.concat([pairs(1 << 19, (i) => (i * 13) ^ (i >> 11)), Buffer.from([1, 200, 9])])],
  ];
  for (const [name, bytes] of cases) {
    test(name, async () => {
      const {page} = await openPage();
      await choose(page, fixture('picture.raw', bytes));
      await waitForState(page, 'holding');
      assertSamePixels(await canvasPixels(page), expectedPixels(bytes));
      assert.equal((await status(page)).title, 'QUARVEL - picture.raw - 100%');
      await page.close();
    });
  }

  // Puppeteer catches the picker only in Chromium.
  test('the button opens the picker, and a file chosen there is drawn',
    {skip: browserName !== 'chromium' && 'the picker cannot be caught in this browser'}, async () => {
      const {page} = await openPage();
      const bytes = Buffer.from([0, 77, 0, 78]);
      const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#choose')]);
      assert.ok(chooser.isMultiple());
      await chooser.accept([fixture('chosen.raw', bytes)]);
      await waitForState(page, 'holding');
      assertSamePixels(await canvasPixels(page), expectedPixels(bytes));
      await page.close();
    });

  test('is scaled by the largest whole factor that fits, with sharp pixels', async () => {
    const {page} = await openPage();
    await choose(page, fixture('small.raw', Buffer.from([0, 1])));
    await waitForState(page, 'holding');
    const shown = await page.evaluate(() => {
      const canvas = document.getElementById('picture');
      const box = canvas.getBoundingClientRect();
      return {width: box.width, height: box.height, ratio: window.devicePixelRatio,
        rendering: getComputedStyle(canvas).imageRendering};
    });
    // 1000x700 CSS pixels: three times 320x200 fits, four times does not.
    assert.equal(shown.width * shown.ratio, 960);
    assert.equal(shown.height * shown.ratio, 600);
    assert.equal(shown.rendering, 'pixelated');
    await page.close();
  });

  // Each frame would show only another of the screens that rush past, and presenting every
  // one costs a browser that composites in software much of the drawing's speed.
  test('while whole screens rush past, the picture is put on the canvas a few times a second', async () => {
    // openPage counts the frames asked for; the pictures put on the canvas are counted here,
    // and both are noted as the drawing starts and ends.
    const {page} = await openPage(pageUrl, {before: (tab) => tab.evaluateOnNewDocument(() => {
      window.presents = 0;
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        ++window.presents;
        return put.apply(this, args);
      };
      window.stateAt = {};
      new MutationObserver(() => {
        window.stateAt[document.documentElement.dataset.state] =
          {at: performance.now(), frames: window.framesRequested, presents: window.presents};
      }).observe(document, {subtree: true, attributes: true, attributeFilter: ['data-state']});
    })});
    await choose(page, sparseFixture('rushing.raw', 2 ** 30));
    await waitForState(page, 'holding', 120000);
    const {drawing, holding} = await page.evaluate(() => window.stateAt);
    const seconds = (holding.at - drawing.at) / 1000;
    // The picture put on the canvas as the hold begins is no frame's.
    const presents = holding.presents - 1 - drawing.presents;
    const frames = holding.frames - drawing.frames;
    assert.ok(seconds > 0.5, `drawn in ${seconds} s: too fast to tell`);
    assert.ok(frames > 3 * presents, `${frames} frames, ${presents} presented`);
    assert.ok(presents <= 12 * seconds + 1, `${presents} presented in ${seconds} s`);
    await page.keyboard.press('a');
    await waitForState(page, 'text');
    await page.close();
  });
});

describe(`${browserName}: keys`, () => {
  let gigabyte;
  before(() => {
    gigabyte = sparseFixture('gigabyte.raw', 1 << 30);
  });

  test('Esc on a 1 GiB file stops the drawing at once and clears the text screen', async () => {
    const {page} = await openPage();
    await choose(page, gigabyte);
    await waitForState(page, 'drawing');
    await page.keyboard.press('Escape');
    await waitForState(page, 'text', 5000);
    const shown = await status(page);
    assert.equal(shown.exitCode, '0');
    assert.deepEqual(new Set(shown.lines), new Set([blankLine]));
    const seen = await page.evaluate(() => ({states: window.statesSeen, titles: window.titlesSeen}));
    const holding = seen.states.indexOf('holding');
    assert.ok(holding > 0, seen.states.join());
    assert.ok(progressOf(seen.titles[holding]) < 100, seen.titles[holding]);
    await page.close();
  });

  test('another key does not stop the drawing but ends the hold', async () => {
    const {page} = await openPage();
    await choose(page, gigabyte);
    await waitForState(page, 'drawing');
    await page.keyboard.press('a');
    // The title's progress goes on past where it was when the key went down.
    await waitForProgressPast(page, progressOf((await status(page)).title));
    await waitForState(page, 'text', 120000);
    assert.equal((await status(page)).exitCode, '0');
    await page.close();
  });

  test('the hold lasts until a key, asks for no frames, and ignores modifier keys', async () => {
    const {page} = await openPage();
    await choose(page, fixture('hold.raw', Buffer.from([0, 4, 0, 4])));
    await waitForState(page, 'holding');
    const framesAtHold = await page.evaluate(() => window.framesRequested);
    await page.keyboard.press('Shift');
    await page.keyboard.press('Control');
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal((await status(page)).state, 'holding');
    assert.equal(await page.evaluate(() => window.framesRequested), framesAtHold);
    await page.keyboard.press(browserName === 'firefox' ? ' ' : 'Space');
    await waitForState(page, 'text');
    const shown = await status(page);
    assert.equal(shown.exitCode, '0');
    assert.equal(shown.title, 'QUARVEL');
    assert.deepEqual(new Set(shown.lines), new Set([blankLine]));
    await page.close();
  });

  const breaks = [
    ['Ctrl+C while drawing', 'c', 'drawing'],
    ['Ctrl+C while holding', 'c', 'holding'],
    ['Ctrl+Break while holding', 'Pause', 'holding'],
  ];
  for (const [name, key, during] of breaks) {
    test(`${name} is the break: "^C" and exit code 255`, async () => {
      const {page} = await openPage();
      await choose(page, during === 'drawing' ? gigabyte : fixture('break.raw', Buffer.from([0, 9])));
      await waitForState(page, during);
      await pressWithControl(page, key);
      if (during === 'drawing') {
        await new Promise((resolve) => setTimeout(resolve, 200));
        assert.equal((await status(page)).state, 'drawing');
        await page.keyboard.press('Escape');
      }
      await waitForState(page, 'text');
      const shown = await status(page);
      assert.equal(shown.exitCode, '255');
      assert.equal(shown.lines[0], '^C'.padEnd(80));
      await page.close();
    });
  }

  test('keys between runs belong to the page', async () => {
    const {page} = await openPage();
    await pressWithControl(page, 'c');
    await page.keyboard.press('Escape');
    await new Promise((resolve) => setTimeout(resolve, 200));
    const shown = await status(page);
    assert.equal(shown.state, 'text');
    assert.equal(shown.exitCode, '0');
    assert.equal(shown.lines[2], usage.padEnd(80));
    await page.close();
  });
});

describe(`${browserName}: several files and drops`, () => {
  test('several files dropped at once are several arguments: the usage screen', async () => {
    const {page} = await openPage();
    const first = fixture('first.raw', Buffer.from([0, 1, 0, 2]));
    const second = fixture('second.raw', Buffer.from([0, 3]));
    // A run first, so that the usage screen is seen to come back.
    await choose(page, first);
    await waitForState(page, 'holding');
    await page.keyboard.press('x');
    await waitForState(page, 'text');
    await page.evaluate(() => { window.statesSeen = []; });
    await drop(page, [first, second]);
    await page.waitForFunction((text) => document.getElementById('screen').textContent.includes(text),
      {timeout: 10000}, usage);
    const shown = await status(page);
    assert.equal(shown.lines[0], banner.padEnd(80));
    assert.equal(shown.exitCode, '0');
    assert.ok(!(await page.evaluate(() => window.statesSeen)).includes('drawing'));
    await page.close();
  });

  test('several files from the picker: the usage screen', async () => {
    const {page} = await openPage();
    await page.evaluate(() => { window.statesSeen = []; });
    await choose(page, fixture('a.raw', Buffer.from([0, 1])), fixture('b.raw', Buffer.from([0, 2])));
    await page.waitForFunction(() => window.statesSeen.includes('text'), {timeout: 10000});
    assert.deepEqual(await page.evaluate(() => window.statesSeen), ['text']);
    assert.equal((await status(page)).lines[2], usage.padEnd(80));
    await page.close();
  });

  test('one file dropped is drawn', async () => {
    const {page} = await openPage();
    const bytes = Buffer.from([5, 40, 6, 41, 7, 42]);
    await drop(page, [fixture('dropped.raw', bytes)]);
    await waitForState(page, 'holding');
    assertSamePixels(await canvasPixels(page), expectedPixels(bytes));
    await page.close();
  });
});

describe(`${browserName}: files that cannot be read`, () => {
  test('a file removed before it is read: the one-line message and exit code 1', async () => {
    const {page} = await openPage();
    // A name in Unicode, long enough that the line goes on in the next row.
    const name = `gône-ß-${'x'.repeat(80)}.raw`;
    const file = fixture(name, Buffer.alloc(1000, 7));
    await drop(page, [file], async () => fs.unlinkSync(file));
    await waitForState(page, 'text');
    await page.waitForFunction(() => document.documentElement.dataset.exitCode === '1', {timeout: 10000});
    const shown = await status(page);
    assert.ok((shown.lines[0] + shown.lines[1]).startsWith(`QUARVEL: cannot open ${name}: `),
      shown.lines.slice(0, 2).join('|'));
    assert.deepEqual(new Set(shown.lines.slice(2)), new Set([blankLine]));
    await page.close();
  });

  test('a name with invisible characters shows them as \\xNN, in the message and the title', async () => {
    // A right-to-left override turns the rest of a name around as it reads, a variation
    // selector leaves it looking the same, and a zero-width space hides where one part ends.
    const name = 'evil\u202Ewar\uFE0F.\u200Braw';
    const escaped = 'evil\\xE2\\x80\\xAEwar\\xEF\\xB8\\x8F.\\xE2\\x80\\x8Braw';
    const {page} = await openPage();
    await drop(page, [fixture(name, Buffer.from([1, 2, 3, 4]))]);
    await waitForState(page, 'holding');
    assert.ok((await page.title()).startsWith(`QUARVEL - ${escaped} - `), await page.title());
    await page.keyboard.press('a');
    await waitForState(page, 'text');
    const removed = fixture(name, Buffer.alloc(1000, 7));
    await drop(page, [removed], async () => fs.unlinkSync(removed));
    await page.waitForFunction(() => document.documentElement.dataset.exitCode === '1', {timeout: 10000});
    const shown = await status(page);
    assert.ok(shown.lines[0].startsWith(`QUARVEL: cannot open ${escaped}: `), shown.lines[0]);
    await page.close();
  });

  // Only Chromium's DevTools protocol can drop real files and folders, as a desktop does.
  test('a folder dropped: the one-line message and exit code 1',
    {skip: browserName !== 'chromium' && 'the browser cannot be handed a dropped folder'}, async () => {
      const {page} = await openPage();
      const folder = path.join(fixtures, 'folder');
      fs.mkdirSync(folder, {recursive: true});
      const client = await page.createCDPSession();
      const data = {items: [], files: [folder], dragOperationsMask: 1};
      for (const type of ['dragEnter', 'dragOver', 'drop']) {
        await client.send('Input.dispatchDragEvent', {type, x: 100, y: 100, data});
      }
      await page.waitForFunction(() => document.documentElement.dataset.exitCode === '1', {timeout: 10000});
      const shown = await status(page);
      assert.equal(shown.state, 'text');
      assert.equal(shown.lines[0], 'QUARVEL: cannot open folder: it is a directory'.padEnd(80));
      await page.close();
    });
});

describe(`${browserName}: reading as the browser does its own things`, () => {
  // Sparse files of many GiB: a drawing that lasts, read without touching the disk.
  let long;
  before(() => {
    long = sparseFixture('long.raw', 16 * 2 ** 30);
  });

  test('a tab in the background: the title follows the drawing', async () => {
    const {page} = await openPage();
    await choose(page, long);
    await waitForState(page, 'drawing');
    const other = await browser.newPage();
    await other.bringToFront();
    await page.waitForFunction(() => document.visibilityState === 'hidden', {timeout: 10000});
    const hiddenAt = progressOf(await page.title());
    await waitForProgressPast(page, hiddenAt + 1);
    assert.equal(await page.evaluate(() => document.visibilityState), 'hidden');
    assert.equal((await status(page)).state, 'drawing');
    await other.close();
    await page.keyboard.press('Escape');
    await waitForState(page, 'text');
    await page.close();
  });

  // Served, so that both browsers keep the page in their back-forward cache.
  const backAndForward = async () => {
    const server = await serve({'/quarvel.html': {body: fs.readFileSync(pagePath)},
      '/elsewhere.html': {body: blankPage}});
    const url = `${server.base}/quarvel.html`;
    const elsewhere = `${server.base}/elsewhere.html`;
    const {page} = await openPage(url, {allowed: [elsewhere]});
    await page.evaluate(() => {
      window.restored = false;
      window.addEventListener('pageshow', (event) => { window.restored = event.persisted; });
    });
    return {page, server, elsewhere};
  };
  const goAndComeBack = async (page, elsewhere, between = async () => {}) => {
    await page.evaluate((address) => { location.href = address; }, elsewhere);
    await page.waitForFunction(() => document.title === 'elsewhere', {timeout: 10000, polling: 20});
    await between();
    await page.evaluate(() => history.back());
    await page.waitForFunction(() => document.title !== 'elsewhere', {timeout: 10000, polling: 20});
  };

  test('Back then Forward during a drawing: the drawing goes on', async () => {
    const {page, server, elsewhere} = await backAndForward();
    try {
      const file = sparseFixture('away.raw', 2 ** 30);
      await choose(page, file);
      await waitForState(page, 'drawing');
      await goAndComeBack(page, elsewhere);
      assert.ok(await page.evaluate(() => window.restored), 'not restored from the cache');
      assert.equal((await status(page)).state, 'drawing');
      await waitForState(page, 'holding', 120000);
      assert.equal((await status(page)).title, 'QUARVEL - away.raw - 100%');
      await page.keyboard.press('x');
      await waitForState(page, 'text');
      assert.equal((await status(page)).exitCode, '0');
    } finally {
      await page.close();
      server.close();
    }
  });

  // Chromium refuses to read on a file changed since it was chosen once it reads it anew;
  // Firefox reads it on.
  test('a file grown while the page was away: drawn on, or the browser refuses and says so', async () => {
    const {page, server, elsewhere} = await backAndForward();
    try {
      const file = sparseFixture('grown.raw', 2 ** 30);
      await choose(page, file);
      await waitForState(page, 'drawing');
      await goAndComeBack(page, elsewhere, async () => fs.appendFileSync(file, Buffer.alloc(16)));
      await waitForState(page, 'holding', 120000);
      await page.keyboard.press('x');
      await waitForState(page, 'text');
      const shown = await status(page);
      if (browserName === 'chromium') {
        assert.equal(shown.exitCode, '1');
        assert.equal(shown.lines[0], 'QUARVEL: cannot read grown.raw: the file changed while it was read'.padEnd(80));
      } else {
        assert.equal(shown.exitCode, '0');
        assert.equal(shown.lines[0], blankLine);
      }
    } finally {
      await page.close();
      server.close();
    }
  });

  // As on the desktop: a file that shrinks ends where its data ends, what grows or is
  // written anew is drawn as far as read; no failure either way.
  const changes = [
    ['cut short', (file) => fs.truncateSync(file, 1 << 20), (progress) => progress < 100],
    ['grown', (file) => fs.appendFileSync(file, Buffer.alloc(1 << 20, 9)), (progress) => progress === 100],
    ['written over', (file) => {
      const descriptor = fs.openSync(file, 'r+');
      fs.writeSync(descriptor, Buffer.alloc(1 << 20, 5), 0, 1 << 20, 2 ** 29);
      fs.closeSync(descriptor);
    }, (progress) => progress === 100],
  ];
  for (const [name, change, progressFits] of changes) {
    test(`a file ${name} while it is drawn: drawn as far as read, exit code 0`, async () => {
      const {page} = await openPage();
      const file = sparseFixture('changing.raw', 2 ** 30);
      await choose(page, file);
      await waitForState(page, 'drawing');
      change(file);
      await waitForState(page, 'holding', 120000);
      const progress = progressOf((await status(page)).title);
      assert.ok(progressFits(progress), `${progress}%`);
      await page.keyboard.press('x');
      await waitForState(page, 'text');
      const shown = await status(page);
      assert.equal(shown.exitCode, '0');
      assert.equal(shown.lines[0], blankLine);
      await page.close();
    });
  }
});

describe(`${browserName}: keys that are not the break`, () => {
  // Key events as other layouts and keyboards send them, each during the hold: the break
  // is Ctrl with the key that types C, without Alt or AltGr; Ctrl+Break (Ctrl+Pause) too.
  const cases = [
    ['Ctrl+Alt+C', {key: 'c', code: 'KeyC', ctrlKey: true, altKey: true}, false],
    ['AltGr+C typing ć on Windows (Ctrl+Alt)', {key: 'ć', code: 'KeyC', ctrlKey: true, altKey: true}, false],
    ['Ctrl+AltGr+C', {key: 'c', code: 'KeyC', ctrlKey: true, modifierAltGraph: true}, false],
    ['Ctrl+J on Dvorak, in the place of C', {key: 'j', code: 'KeyC', ctrlKey: true}, false],
    ['Ctrl+C on Dvorak, in the place of I', {key: 'c', code: 'KeyI', ctrlKey: true}, true],
    ['Ctrl+Shift+C', {key: 'C', code: 'KeyC', ctrlKey: true, shiftKey: true}, true],
    ['Ctrl+Pause', {key: 'Pause', code: 'Pause', ctrlKey: true}, true],
    ['Ctrl+Break sent as Cancel', {key: 'Cancel', code: 'Pause', ctrlKey: true}, true],
  ];
  for (const [name, init, isBreak] of cases) {
    test(`${name} ${isBreak ? 'is' : 'is not'} the break`, async () => {
      const {page} = await openPage();
      await choose(page, fixture('keys.raw', Buffer.from([0, 9])));
      await waitForState(page, 'holding');
      await page.evaluate((event) => {
        document.body.dispatchEvent(new KeyboardEvent('keydown', {...event, bubbles: true, cancelable: true}));
      }, init);
      await waitForState(page, 'text');
      const shown = await status(page);
      assert.equal(shown.exitCode, isBreak ? '255' : '0');
      assert.equal(shown.lines[0], (isBreak ? '^C' : '').padEnd(80));
      await page.close();
    });
  }

  test('Ctrl+Alt+C pressed on the keyboard is not the break', async () => {
    const {page} = await openPage();
    await choose(page, fixture('keys.raw', Buffer.from([0, 9])));
    await waitForState(page, 'holding');
    await page.keyboard.down('Control');
    await page.keyboard.down('Alt');
    await page.keyboard.press('c');
    await page.keyboard.up('Alt');
    await page.keyboard.up('Control');
    await waitForState(page, 'text');
    const shown = await status(page);
    assert.equal(shown.exitCode, '0');
    assert.equal(shown.lines[0], blankLine);
    await page.close();
  });
});

describe(`${browserName}: what is not a file`, () => {
  test('text or a link dropped is ignored: the last run\'s line and exit code stay', async () => {
    const {page} = await openPage();
    const file = fixture('vanished.raw', Buffer.alloc(100, 1));
    await drop(page, [file], async () => fs.unlinkSync(file));
    await page.waitForFunction(() => document.documentElement.dataset.exitCode === '1', {timeout: 10000});
    const before = await status(page);
    await page.evaluate(() => { window.statesSeen = []; });
    await page.evaluate(() => {
      for (const [type, data] of [['text/plain', 'some words'], ['text/uri-list', 'https://example.org/']]) {
        const transfer = new DataTransfer();
        transfer.setData(type, data);
        document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true,
          cancelable: true}));
      }
    });
    // A run would pass through the text state again.
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.deepEqual(await page.evaluate(() => window.statesSeen), []);
    assert.deepEqual(await status(page), before);
    await page.close();
  });
});

describe(`${browserName}: where the page cannot run`, () => {
  // What the page shows where it cannot run: the line, no button, no state, no exit code.
  async function unable(page) {
    return page.evaluate(() => {
      const needs = document.getElementById('needs');
      const visible = (element) => element !== null && element.getClientRects().length !== 0;
      return {
        needs: visible(needs) ? needs.textContent : null,
        button: visible(document.getElementById('choose')),
        exitCode: document.documentElement.dataset.exitCode,
      };
    });
  }
  const policies = [
    ['a server that allows no script', "script-src 'none'", /needs JavaScript/],
    ['a server that allows no WebAssembly', "script-src 'unsafe-inline'", /needs WebAssembly/],
  ];
  for (const [name, policy, says] of policies) {
    test(`${name}: a line says what the page needs`, async () => {
      const server = await serve({'/quarvel.html': {body: fs.readFileSync(pagePath),
        headers: {'Content-Security-Policy': policy}}});
      try {
        const {page} = await openPage(`${server.base}/quarvel.html`, {waitForUsage: false});
        await page.waitForFunction(() => document.readyState === 'complete');
        const shown = await unable(page);
        assert.match(shown.needs || '', says);
        assert.equal(shown.button, false);
        assert.equal(shown.exitCode, undefined);
        await page.close();
      } finally {
        server.close();
      }
    });
  }

  test('a browser without WebAssembly: a line says what the page needs', async () => {
    const {page} = await openPage(pageUrl, {waitForUsage: false,
      before: (tab) => tab.evaluateOnNewDocument(() => { delete window.WebAssembly; })});
    await page.waitForFunction(() => document.readyState === 'complete');
    const shown = await unable(page);
    assert.match(shown.needs || '', /needs WebAssembly/);
    assert.equal(shown.button, false);
    assert.equal(shown.exitCode, undefined);
    await page.close();
  });

  test('JavaScript turned off: a line says what the page needs',
    {skip: browserName !== 'chromium' && 'only Chromium lets a test turn JavaScript off'}, async () => {
      const {page} = await openPage(pageUrl, {waitForUsage: false,
        before: (tab) => tab.setJavaScriptEnabled(false)});
      const shown = await unable(page);
      assert.match(shown.needs || '', /needs JavaScript/);
      assert.equal(shown.button, false);
      assert.equal(shown.exitCode, undefined);
      await page.close();
    });
});

describe(`${browserName}: keyboard and screen readers`, () => {
  test('after a run the focus is back on the button', async () => {
    const {page} = await openPage();
    await page.focus('#choose');
    await choose(page, fixture('focus.raw', Buffer.from([0, 3])));
    await waitForState(page, 'holding');
    await page.keyboard.press('x');
    await waitForState(page, 'text');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'choose');
    await page.close();
  });

  // Chromium's accessibility tree, as screen readers get it, through the DevTools protocol.
  async function accessibilityTree(page) {
    const client = await page.createCDPSession();
    const {nodes} = await client.send('Accessibility.getFullAXTree');
    await client.detach();
    const shown = nodes.filter((node) => !node.ignored);
    const property = (node, name) => (node.properties || []).find((p) => p.name === name)?.value.value;
    return shown.map((node) => ({role: node.role?.value, name: node.name?.value ?? '',
      live: property(node, 'live')}));
  }
  const chromiumOnly = {skip: browserName !== 'chromium' && 'the accessibility tree is read through Chromium\'s DevTools protocol'};

  test('the usage screen\'s blank lines are not in the accessibility tree', chromiumOnly, async () => {
    const {page} = await openPage();
    const texts = (await accessibilityTree(page)).filter((node) => node.role === 'StaticText')
      .map((node) => node.name);
    assert.deepEqual(texts.filter((text) => text.trim() === ''), []);
    assert.ok(texts.some((text) => text.startsWith('Usage QUARVEL')), texts.join('|'));
    await page.close();
  });

  test('the picture is an image named by its file and its state', chromiumOnly, async () => {
    const {page} = await openPage();
    await choose(page, sparseFixture('named.raw', 2 ** 30));
    await waitForState(page, 'drawing');
    const drawing = (await accessibilityTree(page)).filter((node) => node.role === 'image');
    assert.deepEqual(drawing.map((node) => node.name), ['named.raw: being drawn']);
    await waitForState(page, 'holding', 120000);
    const held = (await accessibilityTree(page)).filter((node) => node.role === 'image');
    assert.deepEqual(held.map((node) => node.name), ['named.raw: drawn, 100% of the file; a key ends it']);
    await page.keyboard.press('x');
    await waitForState(page, 'text');
    await page.close();
  });

  test('one live region tells the result line', chromiumOnly, async () => {
    const {page} = await openPage();
    const file = fixture('told.raw', Buffer.alloc(100, 1));
    await drop(page, [file], async () => fs.unlinkSync(file));
    await page.waitForFunction(() => document.documentElement.dataset.exitCode === '1', {timeout: 10000});
    const live = (await accessibilityTree(page)).filter((node) => node.live && node.live !== 'off');
    assert.equal(live.length, 1, JSON.stringify(live));
    assert.equal(live[0].role, 'status');
    const told = await page.evaluate(() => document.querySelector('[role=status]').textContent);
    assert.match(told, /^QUARVEL: cannot open told\.raw: /);
    await page.close();
  });
});

describe(`${browserName}: small windows and long lines`, () => {
  // Every part of the element's box can be seen or scrolled to.
  const reachable = (page, selector) => page.evaluate((wanted) => {
    const box = document.querySelector(wanted).getBoundingClientRect();
    const left = box.left + window.scrollX;
    const top = box.top + window.scrollY;
    const root = document.documentElement;
    return {left, top, fits: left >= 0 && top >= 0 && left + box.width <= root.scrollWidth &&
      top + box.height <= root.scrollHeight, width: box.width, height: box.height};
  }, selector);

  for (const [width, height] of [[200, 150], [300, 180]]) {
    test(`a ${width}x${height} window shows the whole picture, scaled down`, async () => {
      const {page} = await openPage(pageUrl, {viewport: {width, height}});
      await choose(page, fixture('small-window.raw', Buffer.from([0, 40])));
      await waitForState(page, 'holding');
      const box = await reachable(page, '#picture');
      assert.ok(box.fits, JSON.stringify(box));
      assert.ok(box.width <= width && box.height <= height, JSON.stringify(box));
      assert.ok(Math.abs(box.width / box.height - 1.6) < 0.02, JSON.stringify(box));
      await page.keyboard.press('x');
      await waitForState(page, 'text');
      const screen = await reachable(page, '#screen');
      assert.ok(screen.fits, JSON.stringify(screen));
      await page.close();
    });
  }

  test('a line longer than the window wraps and its start stays in sight', async () => {
    const {page} = await openPage();
    // Ꙭ is twice as wide as a cell even where no font has the CJK and emoji ones.
    const name = `${'漢字🙂Ꙭ'.repeat(12)}.raw`;
    const file = fixture(name, Buffer.alloc(100, 1));
    await drop(page, [file], async () => fs.unlinkSync(file));
    await page.waitForFunction(() => document.documentElement.dataset.exitCode === '1', {timeout: 10000});
    const lines = await page.evaluate(() => Array.from(document.getElementById('screen').children,
      (line) => {
        // The text's own box: a line's element is as wide as the screen whatever it holds.
        const range = document.createRange();
        range.selectNodeContents(line);
        const box = range.getBoundingClientRect();
        return {left: box.left, right: box.right, text: line.textContent};
      }));
    const width = await page.evaluate(() => document.documentElement.clientWidth);
    assert.ok(lines[0].text.startsWith('QUARVEL: cannot open '), lines[0].text);
    for (const line of lines) assert.ok(line.left >= 0 && line.right <= width, JSON.stringify(line));
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), width);
    await page.close();
  });
});
