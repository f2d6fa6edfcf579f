import {createRequire} from 'node:module';
const puppeteer = createRequire('/work/main/tests/web/package.json')('puppeteer-core');
import {pathToFileURL} from 'node:url';
const page_ = process.argv[2];
const file = process.argv[3];
const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox']});
const page = await browser.newPage();
await page.setViewport({width: 1000, height: 700});
await page.goto(pathToFileURL(page_).href);
await page.waitForFunction(() => document.documentElement.dataset.state === 'text', {polling: 20});
const client = await page.target().createCDPSession();
await client.send('Profiler.enable');
await client.send('Profiler.setSamplingInterval', {interval: 200});
for (let round = 0; round < 2; ++round) {
  if (round === 1) await client.send('Profiler.start');
  const t0 = Date.now();
  const input = await page.$('input[type=file]');
  await input.uploadFile(file);
  await page.waitForFunction(() => document.documentElement.dataset.state === 'holding', {polling: 20, timeout: 600000});
  console.log('draw+ ms', Date.now() - t0);
  if (round === 1) {
    const {profile} = await client.send('Profiler.stop');
    const self = new Map();
    const byId = new Map(profile.nodes.map((n) => [n.id, n]));
    const dt = profile.timeDeltas; let total = 0;
    profile.samples.forEach((id, i) => { const n = byId.get(id); const k = `${n.callFrame.functionName || '(anon)'} ${n.callFrame.url.split('/').pop()}:${n.callFrame.lineNumber}`; self.set(k, (self.get(k) || 0) + (dt[i] || 0)); total += dt[i] || 0; });
    console.log('total ms', (total / 1000).toFixed(0));
    [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, 25).forEach(([k, v]) => console.log((v / 1000).toFixed(1).padStart(8), k));
  }
  await page.keyboard.press('x');
  await page.waitForFunction(() => document.documentElement.dataset.state === 'text', {polling: 20});
}
await browser.close();
