import {createRequire} from 'node:module';
import {pathToFileURL} from 'node:url';
const puppeteer = createRequire('/work/main/tests/web/package.json')('puppeteer-core');
const [browserName, file, rounds, ...pages] = process.argv.slice(2);
const browser = browserName === 'firefox'
  ? await puppeteer.launch({browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true})
  : await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox']});
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const tabs = [];
for (const p of pages) {
  const page = await browser.newPage();
  await page.setViewport({width: 1000, height: 700});
  await page.goto(pathToFileURL(p).href);
  await page.waitForFunction(() => document.documentElement.dataset.state === 'text', {polling: 20});
  await page.evaluate(() => {
    window.benchStates = [];
    new MutationObserver(() => window.benchStates.push({s: document.documentElement.dataset.state, at: performance.now()}))
      .observe(document.documentElement, {attributes: true, attributeFilter: ['data-state']});
  });
  tabs.push(page);
}
const stash = await tabs[0].evaluateHandle(() => { const i = document.createElement('input'); i.type = 'file'; return i; });
await stash.uploadFile(file);
const readDefault = () => tabs[0].evaluate(async (input) => {
  const start = performance.now();
  const reader = input.files[0].stream().getReader();
  while (!(await reader.read()).done);
  return (performance.now() - start) / 1000;
}, stash);
const readSlices = () => tabs[0].evaluate(async (input) => {
  const file = input.files[0]; const start = performance.now(); const inFlight = []; let at = 0;
  const more = () => { for (; inFlight.length < 4 && at < file.size; at += 1 << 20) inFlight.push(file.slice(at, at + (1 << 20)).arrayBuffer()); };
  for (more(); inFlight.length !== 0; more()) await inFlight.shift();
  return (performance.now() - start) / 1000;
}, stash);
const draw = async (page) => {
  await page.bringToFront();
  await page.evaluate(() => { window.benchStates = []; });
  const input = await page.$('input[type=file]');
  await input.uploadFile(file);
  await page.waitForFunction(() => document.documentElement.dataset.state === 'holding', {polling: 20, timeout: 600000});
  const states = await page.evaluate(() => window.benchStates);
  await page.keyboard.press('x');
  await page.waitForFunction(() => document.documentElement.dataset.state === 'text', {polling: 20});
  return (states.find((s) => s.s === 'holding').at - states.find((s) => s.s === 'drawing').at) / 1000;
};
const reads = [], slices = [], draws = pages.map(() => []);
for (let r = 0; r < Number(rounds); ++r) {
  await tabs[0].bringToFront();
  reads.push(await readDefault());
  slices.push(await readSlices());
  for (let i = 0; i < pages.length; ++i) draws[i].push(await draw(tabs[i]));
}
console.log('default reader', reads.map((x) => x.toFixed(2)).join(' '), 'median', median(reads).toFixed(3));
console.log('4 slices      ', slices.map((x) => x.toFixed(2)).join(' '), 'median', median(slices).toFixed(3));
pages.forEach((p, i) => console.log(p.split('/').pop().padEnd(18), draws[i].map((x) => x.toFixed(2)).join(' '), 'median', median(draws[i]).toFixed(3),
  'ratio', (Math.min(median(reads), median(slices)) / median(draws[i])).toFixed(2)));
await browser.close();
