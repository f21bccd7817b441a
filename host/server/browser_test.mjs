// The explorer's page in headless chromium: pick entries, zoom by clicking, the dialog form's
// refusal, Default and OK, "Copy command" run with fhost against the image the page shows, and a
// view too narrow for doubles named beside it.
// node browser_test.mjs FHOST PLUGIN_DIR CHROMIUM WORK_DIR PNG_TOOL
import { spawn, execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { tmpdir } from 'node:os';
import { createInterface } from 'node:readline';

const [fhost, plugins, chromium, work, pngTool] = process.argv.slice(2);
const puppeteer = createRequire(resolve(work, 'package.json'))('puppeteer-core');
const scratch = mkdtempSync(join(tmpdir(), 'explorer-test-'));
let failures = 0;
function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures++;
}

// The server, its URL read from the first line of its output.
const server = spawn(fhost, ['--plugins', plugins, 'serve', '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
const url = await new Promise((resolve, reject) => {
  const timer = setTimeout(() => reject(new Error('fhost serve printed no URL within 10 s')), 10000);
  createInterface({ input: server.stdout }).once('line', (line) => { clearTimeout(timer); resolve(line); });
  server.once('exit', (code) => reject(new Error('fhost serve ended with ' + code)));
});
check(/^http:\/\/127\.0\.0\.1:\d+\/$/.test(url), 'the first line is the URL: ' + url);

const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--window-size=1100,700'],
  defaultViewport: { width: 1100, height: 700 },
});
try {
  const page = await browser.newPage();
  page.setDefaultTimeout(60000);
  page.on('pageerror', (e) => check(false, 'no script error on the page: ' + e.message));
  await page.goto(url);
  const renders = () => page.$eval('#image', (i) => Number(i.dataset.renders || 0));
  const nextRender = async (before) => page.waitForFunction((n) => Number(document.getElementById('image').dataset.renders || 0) > n, {}, before);
  const shown = () => page.evaluate(async () => {
    const bytes = new Uint8Array(await window.explorer.lastPng.arrayBuffer());
    let text = '';
    for (const b of bytes) text += String.fromCharCode(b);
    return btoa(text);
  });
  const view = () => page.evaluate(() => ({ center: window.explorer.scene.center, viewWidth: window.explorer.scene.viewWidth }));

  await nextRender(0);
  // A formula, then a coloring with a dialog: each pick renders from the presets.
  let n = await renders();
  await page.select('#formula', 'newtonforms:0');
  await nextRender(n);
  n = await renders();
  await page.select('#coloring', 'shapetraps:0');
  await nextRender(n);
  check(await page.evaluate(() => window.explorer.scene.coloring) === 'shapetraps:0', 'the coloring picked is the scene\'s');
  check(!await page.$eval('#open-dialog', (b) => b.disabled), 'a coloring with a dialog offers it');

  // A click zooms in at the point: the view halves, centred there, and the image changes.
  const before = { view: await view(), png: await shown() };
  const box = await page.$eval('#image', (i) => { const r = i.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; });
  n = await renders();
  await page.mouse.click(box[0] + box[2] * 0.3, box[1] + box[3] * 0.4);
  await nextRender(n);
  const after = { view: await view(), png: await shown() };
  check(Math.abs(after.view.viewWidth - before.view.viewWidth / 2) < 1e-12, 'a click halves the view width');
  check(after.view.center[0] < before.view.center[0] && after.view.center[1] > before.view.center[1], 'a click centres the view on the point');
  check(after.png !== before.png, 'the image changed with the view');
  check(Number(await page.$eval('#view-width', (i) => i.value)) === after.view.viewWidth, 'the width field shows the view');
  check(decodeURIComponent(await page.evaluate(() => location.hash)).includes('"viewWidth":' + after.view.viewWidth), 'the URL holds the view');

  // The dialog as a form: a valid value first, so that Default then changes the image back.
  async function openDialog() {
    await page.click('#open-dialog');
    await page.waitForSelector('#dialog[open] .field');
  }
  async function typeInto(label, text) {
    const id = await page.$$eval('.field', (rows, l) => rows.find((r) => r.dataset.label === l).querySelector('input,select').id, label);
    await page.$eval('#' + id, (i) => { i.value = ''; });
    await page.type('#' + id, text);
  }
  await openDialog();
  await typeInto('Near', '0.5');
  n = await renders();
  await page.click('#dialog-ok');
  await nextRender(n);
  const near = await shown();
  check(await page.evaluate(() => window.explorer.scene.width) === 0.5, 'OK stores the typed value in the scene');
  check(near !== after.png, 'the image changed with the dialog\'s value');

  await openDialog();
  await typeInto('Near', '5');
  await page.click('#dialog-ok');
  await page.waitForFunction(() => [...document.querySelectorAll('.field')].some((r) => r.querySelector('.refusal').textContent !== ''));
  const refusal = await page.$$eval('.field', (rows) => rows.filter((r) => r.querySelector('.refusal').textContent).map((r) => [r.dataset.label, r.querySelector('.refusal').textContent]));
  check(refusal.length === 1 && refusal[0][0] === 'Near' && /refused/.test(refusal[0][1]), 'the refusal shows beside its field: ' + JSON.stringify(refusal));
  check(await page.$eval('#dialog', (d) => d.open), 'a refused OK leaves the dialog open');
  n = await renders();
  await page.click('#dialog-default');
  await page.click('#dialog-ok');
  await nextRender(n);
  const defaults = await shown();
  check(defaults !== near, 'Default and OK change the image');
  check(await page.evaluate(() => window.explorer.scene.width) === 0.1, 'Default brought the dialog\'s default back');

  // "Copy command": that line, run by fhost, makes the image the page shows, pixel for pixel.
  await page.click('#copy-command');
  const command = await page.$eval('#command', (t) => t.value);
  check(command.startsWith('fhost render '), 'the command is an fhost render line');
  const args = command.split(' ').slice(1).map((a) => a.replace(/^'(.*)'$/, '$1'));
  const out = join(scratch, 'command.png');
  args[args.indexOf('-o') + 1] = out;
  execFileSync(fhost, ['--plugins', plugins, ...args], { stdio: 'inherit', timeout: 120000 });
  const pagePng = join(scratch, 'page.png');
  writeFileSync(pagePng, Buffer.from(defaults, 'base64'));
  let same = true;
  try { execFileSync('python3', [pngTool, 'same', out, pagePng]); } catch (e) { same = false; }
  check(same, 'the command\'s PNG has the pixels the page shows');

  // Back returns to the view before.
  n = await renders();
  await page.goBack();
  await nextRender(n);
  check((await view()).viewWidth === after.view.viewWidth, 'back keeps the view of the history entry');

  // A width narrower than doubles resolve is rendered, and the page says so beside the view.
  const warning = () => page.$eval('#deep-warning', (p) => (p.hidden ? '' : p.textContent));
  check(await warning() === '', 'a view doubles resolve shows no warning');
  n = await renders();
  await page.$eval('#view-width', (i) => { i.value = '1e-15'; i.dispatchEvent(new Event('change')); });
  await nextRender(n);
  const said = await warning();
  check(/^The view width 1e-15 is narrower than doubles resolve/.test(said) && /or wider keeps them apart$/.test(said), 'too narrow a view is named beside it: ' + said);

  // The README's picture: EXPLORER_SCREENSHOT=FILE.png, the page with an orbit drawn.
  if (process.env.EXPLORER_SCREENSHOT) {
    await page.click('#orbit');
    await page.mouse.move(box[0] + box[2] * 0.55, box[1] + box[3] * 0.45);
    await page.waitForFunction(() => /^orbit:/.test(document.getElementById('status').textContent));
    await page.$eval('#side', (side) => { side.scrollTop = 0; });
    await page.screenshot({ path: process.env.EXPLORER_SCREENSHOT });
  }
} finally {
  await browser.close();
  const exited = new Promise((resolve) => server.once('exit', (code, signal) => resolve([code, signal])));
  server.kill('SIGINT');
  const timer = setTimeout(() => server.kill('SIGKILL'), 5000);
  const [code] = await exited;
  clearTimeout(timer);
  check(code === 0, 'fhost serve ends with status 0 on SIGINT (' + code + ')');
  rmSync(scratch, { recursive: true, force: true });
}
console.log(failures ? failures + ' checks failed' : 'every check passed');
process.exit(failures ? 1 : 0);
