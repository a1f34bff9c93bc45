// Browser test of `qvrdd ui`: starts the server on the in-process simulator,
// drives the page in the system Chromium (headless, through playwright-core)
// and checks what a person would do with it. Then the same against a device
// over HART-IP (`qvrdd serve` as a child process) that is stopped and
// started again under the page. Screenshots of the main views go into the
// folder given as the second argument.
//
//   node browser_test.mjs path/to/qvrdd path/to/screenshots
//
// Exits non-zero when a check fails; the server is stopped in every case.

import {spawn} from 'node:child_process';
import {mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import path from 'node:path';
import readline from 'node:readline';

const require = createRequire(new URL('../web/package.json', import.meta.url));
const {chromium} = require('playwright-core');

const [qvrdd, screenshotDir] = process.argv.slice(2);
if (!qvrdd || !screenshotDir) {
  console.error('usage: node browser_test.mjs QVRDD SCREENSHOT_DIR');
  process.exit(2);
}
mkdirSync(screenshotDir, {recursive: true});

const CHROMIUM = '/usr/bin/chromium';
const STEP_TIMEOUT = 15000;
// An upload reads every value of the device: over HART-IP in the sanitizer
// build on a loaded machine that takes more than one step's time.
const UPLOAD_TIMEOUT = 4 * STEP_TIMEOUT;

// ---- the server ----

function startServer(device = 'sim') {
  const child = spawn(qvrdd, ['ui', '--port', '0', '--device', device], {stdio: ['ignore', 'pipe', 'pipe']});
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  const url = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no URL from qvrdd ui within 20 s; stderr: ${stderr}`)), 20000);
    const lines = readline.createInterface({input: child.stdout});
    lines.once('line', (line) => {
      clearTimeout(timer);
      const match = /^qvrdd ui: (http:\/\/[^\s]+\/)\s*$/.exec(line);
      if (match) resolve(match[1]);
      else reject(new Error(`unexpected first line from qvrdd ui: ${JSON.stringify(line)}`));
      lines.on('line', () => {});   // keep draining
    });
    child.once('exit', (code, signal) => {
      clearTimeout(timer);
      reject(new Error(`qvrdd ui ended before serving (code ${code}, signal ${signal}); stderr: ${stderr}`));
    });
  });
  return {child, url, stderr: () => stderr};
}

// The simulated device as a HART-IP server; resolves with its port once it
// listens ("…on ADDRESS:PORT" on standard error).
function startDevice(port = 0) {
  const child = spawn(qvrdd, ['serve', '--port', String(port)], {stdio: ['ignore', 'ignore', 'pipe']});
  let stderr = '';
  const listening = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`qvrdd serve did not listen within 10 s: ${stderr}`)), 10000);
    child.stderr.on('data', (chunk) => {
      stderr += chunk;
      const match = / on [^\s]+:(\d+)\s*$/m.exec(stderr);
      if (match) {
        clearTimeout(timer);
        resolve(Number(match[1]));
      }
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`qvrdd serve ended (code ${code}): ${stderr}`));
    });
  });
  return {child, listening};
}

function stopServer(child) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    const timer = setTimeout(() => { child.kill('SIGKILL'); }, 5000);
    child.once('exit', () => { clearTimeout(timer); resolve(); });
    child.kill('SIGTERM');
  });
}

// ---- helpers ----

class CheckError extends Error {}

function check(condition, message) {
  if (!condition) throw new CheckError(message);
}

let base = '';

async function apiGet(pathname) {
  const response = await fetch(new URL(pathname, base));
  const body = await response.json();
  if (!response.ok) throw new CheckError(`GET ${pathname}: ${response.status} ${body.error}`);
  return body;
}

async function apiPost(pathname, body) {
  const response = await fetch(new URL(pathname, base), {method: 'POST', body: JSON.stringify(body),
                                                          headers: {'Content-Type': 'application/json'}});
  const answer = await response.json();
  if (!response.ok) throw new CheckError(`POST ${pathname}: ${response.status} ${answer.error}`);
  return answer;
}

const byId = (id) => `[data-testid="${id}"]`;

async function shot(page, name) {
  const file = path.join(screenshotDir, `${name}.png`);
  await page.screenshot({path: file, fullPage: false});
  shots.push(path.basename(file));
}

async function openPage(context) {
  const page = await context.newPage();
  page.setDefaultTimeout(STEP_TIMEOUT);
  page.on('pageerror', (error) => pageErrors.push(error.message));
  const started = performance.now();
  await page.goto(base);
  await page.waitForSelector(`${byId('tree')}[data-rendered="true"] ${byId('tree-CALIBRATION')}`);
  return {page, loadMs: performance.now() - started};
}

// Opens a menu from the tree and waits until its values are read.
async function openMenu(page, name) {
  await page.click(byId(`tree-${name}`));
  await page.waitForSelector(`${byId('view-menus')}[data-menu="${name}"][data-state="ready"]`);
}

async function waitReady(page) {
  await page.waitForSelector(`${byId('view-menus')}[data-state="ready"]`);
}

// Writes a value through the page; returns the round trip (click → shown).
async function writeThroughPage(page, name, fill) {
  await fill(page.locator(byId(`edit-${name}`)));
  const before = await page.textContent(byId(`value-${name}`));
  const started = performance.now();
  await page.click(byId(`write-${name}`));
  await waitForMessage(page, name);
  const ms = performance.now() - started;
  const message = await page.textContent(byId(`msg-${name}`));
  check(!/Refused|Not written/.test(message), `writing ${name} was refused: ${message}`);
  await waitReady(page);
  return {ms, before, after: await page.textContent(byId(`value-${name}`))};
}

async function waitForMessage(page, name) {
  await page.waitForFunction(([name]) => {
    const message = document.querySelector(`[data-testid="msg-${name}"]`);
    return message && /message-(ok|warn|error)/.test(message.className);
  }, [name]);
}

// Unlocks the user parameters with the access code, as a person would.
async function unlock(page) {
  await openMenu(page, 'OPERATING_PARAMETER');
  await writeThroughPage(page, 'parOperationCode', (input) => input.fill('517'));
}

async function setOperationMode(page, mode) {
  await openMenu(page, 'SAFETY_SETTINGS');
  const select = page.locator(byId('edit-parOperationMode'));
  if ((await select.inputValue()) === String(mode)) return;
  await writeThroughPage(page, 'parOperationMode', (control) => control.selectOption(String(mode)));
}

async function closeMethodDialog(page) {
  await page.click(byId('method-close'));
  await page.waitForSelector(`${byId('method-dialog')}`, {state: 'hidden'});
}

// ---- the checks ----

const measured = {};
const shots = [];
const pageErrors = [];

const tests = [
  ['the page loads with the menu tree', async (context) => {
    const {page, loadMs} = await openPage(context);
    measured.pageLoadMs = loadMs;
    const reloadStarted = performance.now();
    await page.reload();
    await page.waitForSelector(`${byId('tree')}[data-rendered="true"] ${byId('tree-CALIBRATION')}`);
    measured.pageReloadMs = performance.now() - reloadStarted;
    const mode = await page.getAttribute(byId('mode'), 'data-mode');
    check(mode === 'online', `mode shows ${mode}, expected online`);
    const label = (await page.textContent(byId('tree-CALIBRATION'))).trim();
    check(label.startsWith('basic setup'), `CALIBRATION is labelled "${label}" in English`);
    await openMenu(page, 'CALIBRATION');
    const entries = await page.locator(`${byId('menu-entries')} > .entry`).count();
    check(entries >= 13, `CALIBRATION shows ${entries} entries, expected at least 13`);
    check((await page.getAttribute(byId('entry-parOrderCode'), 'data-readonly')) === 'true',
          'parOrderCode is not shown read-only in CALIBRATION');
    await page.click(byId('label-parTankShape'));
    await page.waitForSelector(`${byId('panel-title')}[data-name="parTankShape"]`);
    const component = await page.textContent(byId('panel-component'));
    check(component.includes('EnumEntry'), 'the side panel does not show the component answer of parTankShape');
    await shot(page, 'tree-and-menu');
    await page.close();
  }],

  ['CALIBRATION: parTankShape changes in the device', async (context) => {
    const {page} = await openPage(context);
    await setOperationMode(page, 0);
    await unlock(page);
    await openMenu(page, 'CALIBRATION');
    check((await page.getAttribute(byId('entry-parTankShape'), 'data-readonly')) === 'false',
          'parTankShape is read-only after unlocking with 517');
    const select = page.locator(byId('edit-parTankShape'));
    const current = Number(await select.inputValue());
    const wanted = current === 3 ? 4 : 3;
    const wantedText = (await select.locator(`option[value="${wanted}"]`).textContent()).trim();
    const write = await writeThroughPage(page, 'parTankShape', (control) => control.selectOption(String(wanted)));
    measured.writeRoundTripMs = write.ms;
    check(write.after.trim() === wantedText, `parTankShape shows "${write.after}" after the write, expected "${wantedText}"`);
    // The device's own value: read it back through the server from the device.
    const readBack = await apiPost('/api/read', {name: 'parTankShape'});
    check(readBack.variable.value.raw === wanted,
          `the device answers parTankShape = ${readBack.variable.value.raw}, expected ${wanted}`);
    // And the page after a re-read from the device.
    await page.click(byId('read-parTankShape'));
    await page.waitForFunction(([text]) =>
      document.querySelector('[data-testid="value-parTankShape"]')?.textContent.trim() === text, [wantedText]);
    await shot(page, 'variable-edit');
    await page.close();
  }],

  ['a value out of range is refused with the reason', async (context) => {
    const {page} = await openPage(context);
    await unlock(page);
    await openMenu(page, 'OPERATING_PARAMETER');
    await page.fill(byId('edit-parOperationCode'), '99999');
    await page.click(byId('write-parOperationCode'));
    await page.waitForSelector(`${byId('msg-parOperationCode')}.message-error`);
    const message = (await page.textContent(byId('msg-parOperationCode'))).trim();
    check(/^Refused: .{5,}/.test(message), `the refusal shows no reason: "${message}"`);
    await shot(page, 'variable-refused');
    await page.close();
  }],

  ['WHG mode makes an L entry read-only', async (context) => {
    const {page} = await openPage(context);
    try {
      await setOperationMode(page, 1);
      await openMenu(page, 'CALIBRATION');
      const readOnly = await page.getAttribute(byId('entry-parTankShape'), 'data-readonly');
      check(readOnly === 'true', 'parTankShape (L) is not read-only in WHG mode');
      check(await page.locator(byId('edit-parTankShape')).isDisabled(), 'the parTankShape control is editable in WHG mode');
      check(await page.locator(byId('write-parTankShape')).isHidden(), 'parTankShape offers a Write button in WHG mode');
      check((await page.getAttribute(byId('entry-parOrderCode'), 'data-readonly')) === 'true',
            'parOrderCode (R) is not read-only');
      await shot(page, 'whg-read-only');
    } finally {
      await setOperationMode(page, 0).catch(() => {});
      await page.close();
    }
  }],

  ['the table goes to the device and comes back: 32 lines, 32 points plotted', async (context) => {
    const {page} = await openPage(context);
    await unlock(page);
    await page.click(byId('tab-table'));
    await page.waitForSelector(`${byId('view-table')}[data-rows]`);
    const curve = Array.from({length: 32}, (_, i) => ({level: i * 0.5, volume: (i * 0.5) ** 2}));
    const fillTable = async (lines) => {
      for (const [i, line] of lines.entries()) {
        await page.fill(byId(`table-level-${i + 1}`), String(line.level));
        await page.fill(byId(`table-volume-${i + 1}`), String(line.volume));
      }
    };
    const finished = `${byId('method-dialog')}:is([data-state="ok"], [data-state="warn"], [data-state="error"])`;
    const runTransfer = async (button, testName) => {
      await page.click(byId(button));
      await page.waitForSelector(finished, {timeout: 60000});
      const outcome = await page.textContent(byId('method-outcome'));
      check((await page.getAttribute(byId('method-dialog'), 'data-state')) === 'ok', `${testName} ended "${outcome}"`);
      check(Number(await page.getAttribute(byId('method-progress'), 'value')) === 32,
            `the progress of ${testName} did not reach 32 lines`);
    };

    // The curve into the device, then zeros into the host only.
    await fillTable(curve);
    await runTransfer('table-write', 'the table write');
    await closeMethodDialog(page);
    await page.waitForSelector(`${byId('view-table')}[data-transfer="done"]`);
    await fillTable(curve.map(() => ({level: 0, volume: 0})));
    await page.click(byId('table-store'));
    await page.waitForSelector(`${byId('table-plot')}[data-points="32"]`);

    // Reading brings the device's lines back into the table and the plot.
    await runTransfer('table-read', 'the table read');
    await shot(page, 'table-read-method');
    await closeMethodDialog(page);
    await page.waitForSelector(`${byId('view-table')}[data-transfer="done"]`);
    const rows = await page.locator(`${byId('table-lines')} tbody tr`).count();
    check(rows === 32, `the table has ${rows} rows, expected 32`);
    const last = Number(await page.inputValue(byId('table-volume-32')));
    check(last === curve[31].volume, `line 32 reads volume ${last} from the device, expected ${curve[31].volume}`);
    const points = Number(await page.getAttribute(byId('table-plot'), 'data-points'));
    check(points === 32, `the plot has ${points} points, expected 32`);
    check(await page.locator(`${byId('table-plot')} canvas`).count() > 0, 'no plot was drawn');
    await shot(page, 'table-with-plot');
    await page.close();
  }],

  ['Restart_Device aborted at its prompt', async (context) => {
    const {page} = await openPage(context);
    await page.click(byId('tab-methods'));
    await page.waitForSelector(byId('run-__QVR__ResetCCFMethod'));
    const buttons = await page.textContent(byId('run-__QVR__ResetCCFMethod'));
    check(!buttons.includes('|en|'), `a method button shows the raw language-tagged label: "${buttons}"`);
    await page.click(byId('run-Restart_Device'));
    await page.waitForSelector(`${byId('prompt-dialog')}[open]`);
    const text = await page.textContent(byId('prompt-text'));
    check(text.includes('Device will be restarted'), `the prompt says "${text}"`);
    await shot(page, 'method-prompt');
    await page.click(byId('prompt-abort'));
    await page.waitForSelector(`${byId('method-dialog')}[data-state="warn"]`);
    const outcome = await page.textContent(byId('method-outcome'));
    check(/abort/i.test(outcome), `the method outcome reads "${outcome}"`);
    const abortMethods = await page.textContent(byId('method-abort-methods'));
    check(/^Abort methods run: /.test(abortMethods), `the abort methods are not shown: "${abortMethods}"`);
    const steps = await page.locator(`${byId('method-steps')} li`).allTextContents();
    check(steps.some((s) => /prompt: .*→ abort/.test(s)), 'the prompt step with the answer abort is not listed');
    check(!steps.some((s) => /command 42/.test(s)), 'command 42 was sent although the prompt was aborted');
    const state = await apiGet('/api/method');
    check(state.running === false && state.result?.aborted === true, 'the server does not report the method aborted');
    await shot(page, 'method-aborted');
    await closeMethodDialog(page);
    await page.close();
  }],

  ['closing the page at a prompt aborts the method', async (context) => {
    const {page} = await openPage(context);
    await page.click(byId('tab-methods'));
    await page.click(byId('run-Restart_Device'));
    await page.waitForSelector(`${byId('prompt-dialog')}[open]`);
    await page.close({runBeforeUnload: true});
    let state = null;
    for (let i = 0; i < 50; ++i) {
      state = await apiGet('/api/method');
      if (!state.running) break;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    check(state && state.running === false, 'the method still runs 5 s after its page was closed');
    check(state.result?.aborted === true, 'the method of the closed page did not end in abort');
  }],

  ['a data set goes to a file and back into the device, with the hooks\' verdicts', async (context) => {
    const {page} = await openPage(context);
    await page.click(byId('tab-dataset'));
    const [saved] = await Promise.all([page.waitForEvent('download', {timeout: UPLOAD_TIMEOUT}), page.click(byId('dataset-upload'))]);
    const folder = mkdtempSync(path.join(tmpdir(), 'qvrdd-ui-data-set-'));
    try {
      const uploaded = path.join(folder, 'uploaded.json');
      await saved.saveAs(uploaded);
      const set = JSON.parse(readFileSync(uploaded, 'utf8'));
      check(set.format === 'QVR data set' && set.table?.length === 32, 'the saved file is not a data set with 32 lines');
      const before = set.values.parTankShape.value;
      const wanted = before === 5 ? 4 : 5;
      const downloadAs = async (name, code) => {
        set.values.parOperationCodeOffP.value = code;
        set.values.parTankShape.value = wanted;
        const file = path.join(folder, name);
        writeFileSync(file, JSON.stringify(set));
        await page.setInputFiles(byId('dataset-file'), file);
      };
      const verdicts = async () => {
        await page.waitForSelector(`${byId('dataset-verdicts')} li`);
        return page.locator(`${byId('dataset-verdicts')} li`).allTextContents();
      };
      check(set.values.parOperationCodeOffP.value === 517,
            `the upload did not put the settings' user code into the data set: ${set.values.parOperationCodeOffP.value}`);
      // The data set's access code does not unlock: nothing is sent, the page asks for one.
      await downloadAs('locked.json', 0);
      await page.waitForSelector(byId('dataset-needs-code'));
      check((await apiPost('/api/read', {name: 'parTankShape'})).variable.value.raw === before,
            'a data set that cannot unlock changed the device');
      await page.fill(byId('dataset-download-code'), '517');
      await page.click(byId('dataset-download-with-code'));
      const withCode = await verdicts();
      check(!withCode.some((v) => /aborted/i.test(v)), `the download with a code was stopped: ${withCode.join(' | ')}`);
      await apiPost('/api/write', {name: 'parOperationCode', value: 517});
      await apiPost('/api/write', {name: 'parTankShape', value: before});
      await downloadAs('unlocked.json', 517);
      const unlocked = await verdicts();
      check(!unlocked.some((v) => /aborted/i.test(v)), `an unlocked download was stopped: ${unlocked.join(' | ')}`);
      check((await apiPost('/api/read', {name: 'parTankShape'})).variable.value.raw === wanted,
            'the downloaded parTankShape did not reach the device');
      await shot(page, 'data-set');
    } finally {
      rmSync(folder, {recursive: true, force: true});
    }
    await page.close();
  }],

  ['the language switch relabels the page', async (context) => {
    const {page} = await openPage(context);
    try {
      await openMenu(page, 'CALIBRATION');
      await page.selectOption(byId('lang-select'), 'de');
      const expected = [['tree-CALIBRATION', 'Grundabgleich'], ['menu-title', 'Grundabgleich'],
                        ['label-parTankShape', 'Tankgeometrie']];
      for (const [testid, text] of expected) {
        const shown = () => page.textContent(byId(testid)).then((t) => t.trim(), () => '(missing)');
        await page.waitForFunction(([testid, text]) =>
          document.querySelector(`[data-testid="${testid}"]`)?.textContent.trim().startsWith(text), [testid, text])
          .catch(async () => { throw new CheckError(`${testid} shows "${await shown()}" in German, expected "${text}"`); });
      }
      await shot(page, 'language-de');
    } finally {
      await page.selectOption(byId('lang-select'), 'en').catch(() => {});
      await page.close();
    }
  }],

  ['observe draws live trends', async (context) => {
    const {page} = await openPage(context);
    await page.click(byId('tab-observe'));
    await page.waitForFunction(() => Number(document.querySelector('[data-testid="trend-grid"]')?.dataset.samples) >= 3,
                               null, {timeout: 20000});
    const cards = await page.locator(`${byId('trend-grid')} .trend-card`).count();
    check(cards >= 1, 'no trend is drawn');
    check(await page.locator(`${byId('trend-parMeasuredDistance')}`).count() === 1, 'parMeasuredDistance has no trend');
    await shot(page, 'trends');
    await page.click(byId('tab-menus'));
    await page.close();
  }],

  ['diagnosis shows the status by name', async (context) => {
    const {page} = await openPage(context);
    await page.click(byId('tab-diagnosis'));
    await page.waitForSelector(`${byId('config-changed')}, ${byId('diagnosis-error')}`);
    if (await page.locator(byId('diagnosis-error')).count()) {
      throw new CheckError(`the diagnosis failed: ${await page.textContent(byId('diagnosis-error'))}`);
    }
    const bits = await page.locator(`${byId('device-status')} li`).count();
    check(bits === 8, `the device status shows ${bits} bits, expected 8`);
    check((await page.textContent(byId('actual-error'))).trim() !== '', 'no actual error text');
    await shot(page, 'diagnosis');
    await page.close();
  }],
];

// ---- against a device over HART-IP that goes and comes back ----

let device = null;     // the `qvrdd serve` child
let devicePort = 0;

async function valueOf(name) {
  return (await apiPost('/api/read', {name})).variable.value.raw;
}

const hartIpTests = [
  ['a fresh session writes both calibrations within the device\'s range', async (context) => {
    const {page} = await openPage(context);
    await unlock(page);
    await openMenu(page, 'CALIBRATION');
    for (const [name, value] of [['parEmptyCalibration', '12.5'], ['parFullCalibration', '1.5']]) {
      await writeThroughPage(page, name, (input) => input.fill(value));
      const raw = await valueOf(name);
      check(Math.abs(raw - Number(value)) < 1e-4, `the device holds ${name} = ${raw}, expected ${value}`);
    }
    await page.close();
  }],

  ['a tag write keeps descriptor and date', async (context) => {
    await apiPost('/api/write', {name: 'parOperationCode', value: 517});
    const descriptor = await valueOf('descriptor');
    const date = await valueOf('date');
    // The menu that shows the tag is on no tree: the page opens it by its address.
    const page = await context.newPage();
    page.setDefaultTimeout(STEP_TIMEOUT);
    page.on('pageerror', (error) => pageErrors.push(error.message));
    await page.goto(`${base}#menu=UploadMenuDTM`);
    // This menu shows every upload value (about 150, each read over HART-IP):
    // a build with sanitizers on a loaded machine needs more than one step's time.
    await page.waitForSelector(`${byId('view-menus')}[data-menu="UploadMenuDTM"][data-state="ready"]`,
                               {timeout: 3 * STEP_TIMEOUT});
    await writeThroughPage(page, 'tag', (input) => input.fill('E2E-TAG'));
    check(await valueOf('tag') === 'E2E-TAG', 'the tag did not reach the device');
    check(await valueOf('descriptor') === descriptor, `the descriptor changed: ${await valueOf('descriptor')}`);
    check(await valueOf('date') === date, `the date changed: ${await valueOf('date')}`);
    await page.close();
  }],

  ['a download the device refuses says it stopped and what the device holds', async (context) => {
    const {page} = await openPage(context);
    await page.click(byId('tab-dataset'));
    await page.fill(byId('dataset-upload-code'), '517');
    const [saved] = await Promise.all([page.waitForEvent('download', {timeout: UPLOAD_TIMEOUT}), page.click(byId('dataset-upload'))]);
    const folder = mkdtempSync(path.join(tmpdir(), 'qvrdd-ui-refused-'));
    try {
      const file = path.join(folder, 'set.json');
      await saved.saveAs(file);
      // In WHG mode the init hook stops every download.
      await apiPost('/api/write', {name: 'parOperationCode', value: 517});
      await apiPost('/api/write', {name: 'parOperationMode', value: 1});
      await page.setInputFiles(byId('dataset-file'), file);
      await page.waitForSelector(byId('dataset-error'));
      const shown = (await page.textContent(byId('dataset-error'))).trim();
      check(/^Download stopped: /.test(shown), `a refused download shows "${shown}"`);
      const verdicts = await page.locator(`${byId('dataset-verdicts')} li`).allTextContents();
      check(verdicts.some((v) => /__QVR__init_download/.test(v)), `no verdict of the init hook: ${verdicts.join(' | ')}`);
      await shot(page, 'download-stopped');
    } finally {
      rmSync(folder, {recursive: true, force: true});
      await openMenu(page, 'SAFETY_SETTINGS').catch(() => {});
      await setOperationMode(page, 0).catch(() => {});
    }
    await page.close();
  }],

  ['the device goes: the header says so, a write is not written, Reconnect brings it back', async (context) => {
    const {page} = await openPage(context);
    await unlock(page);
    await openMenu(page, 'CALIBRATION');
    check((await page.getAttribute(byId('connection'), 'data-connection')) === 'online', 'the header does not say online');
    await stopServer(device.child);
    const select = page.locator(byId('edit-parTankShape'));
    const current = Number(await select.inputValue());
    await select.selectOption(String(current === 3 ? 4 : 3));
    const started = performance.now();
    await page.click(byId('write-parTankShape'));
    await waitForMessage(page, 'parTankShape');
    measured.lostWriteMs = performance.now() - started;
    const message = (await page.textContent(byId('msg-parTankShape'))).trim();
    check(/^Not written: .{5,}/.test(message), `a write to a stopped device says "${message}"`);
    await page.waitForSelector(`${byId('connection')}[data-connection="lost"]`);
    const why = (await page.textContent(byId('connection-error'))).trim();
    check(why.length > 5, 'the header does not say why the connection was lost');
    check(await page.locator(byId('reconnect')).isVisible(), 'no Reconnect button');
    // A second write fails at once: nothing waits for a device that is gone.
    await select.selectOption('3');
    const again = performance.now();
    const [answer] = await Promise.all([page.waitForResponse((r) => r.url().includes('/api/write')),
                                        page.click(byId('write-parTankShape'))]);
    measured.lostAgainMs = performance.now() - again;
    check(answer.status() === 502, `a write to a lost device answered ${answer.status()}`);
    await shot(page, 'connection-lost');

    // Reconnect while the device is still gone: the page says it failed.
    await page.click(byId('reconnect'));
    await page.waitForFunction(() => [...document.querySelectorAll('[data-testid="toast"]')]
      .some((t) => /Reconnect failed/.test(t.textContent)));
    device = startDevice(devicePort);
    await device.listening;
    const reconnectStarted = performance.now();
    await page.click(byId('reconnect'));
    await page.waitForSelector(`${byId('connection')}[data-connection="online"]`);
    measured.reconnectMs = performance.now() - reconnectStarted;
    await waitReady(page);
    // A new device behind the same port: written values are the device's again.
    await unlock(page);
    await openMenu(page, 'CALIBRATION');
    await writeThroughPage(page, 'parTankShape', (control) => control.selectOption('3'));
    check(await valueOf('parTankShape') === 3, 'a write after Reconnect did not reach the device');
    await page.close();
  }],
];

// ---- running ----

async function runTests(context, list) {
  let failures = 0;
  for (const [name, test] of list) {
    const started = performance.now();
    try {
      await test(context);
      console.log(`PASS  ${name} (${Math.round(performance.now() - started)} ms)`);
    } catch (error) {
      ++failures;
      console.log(`FAIL  ${name}: ${error instanceof CheckError ? error.message : error.stack ?? error}`);
      for (const page of context.pages()) await page.close().catch(() => {});
      // A method left running by a failed check would hold the next test.
      await apiPost('/api/method/abort', {}).catch(() => {});
    }
  }
  return failures;
}

async function main() {
  let server = startServer();
  let context = null;
  let failures = 0;
  const profile = mkdtempSync(path.join(tmpdir(), 'qvrdd-ui-chromium-'));
  try {
    base = await server.url;
    console.log(`server: ${base}`);
    // A fresh profile each run; playwright takes it as the persistent
    // context's folder (it passes it on as --user-data-dir).
    context = await chromium.launchPersistentContext(profile, {
      executablePath: CHROMIUM,
      headless: true,
      viewport: {width: 1440, height: 900},
      args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
             '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    });
    failures += await runTests(context, tests);

    await stopServer(server.child);
    device = startDevice();
    devicePort = await device.listening;
    server = startServer(`hart-ip://127.0.0.1:${devicePort}`);
    base = await server.url;
    console.log(`server over HART-IP: ${base} (device on port ${devicePort})`);
    failures += await runTests(context, hartIpTests);
  } catch (error) {
    ++failures;
    console.log(`FAIL  setup: ${error.message ?? error}`);
  } finally {
    if (context) await context.close().catch(() => {});
    await stopServer(server.child);
    if (device) await stopServer(device.child);
    rmSync(profile, {recursive: true, force: true});
  }
  if (pageErrors.length) {
    console.log(`page errors (${pageErrors.length}):`);
    for (const message of pageErrors) console.log(`  ${message}`);
    ++failures;
  }
  if (measured.pageLoadMs !== undefined) {
    console.log(`page load (navigation to tree shown): first ${Math.round(measured.pageLoadMs)} ms, ` +
                `reload ${Math.round(measured.pageReloadMs)} ms`);
  }
  if (measured.writeRoundTripMs !== undefined) {
    console.log(`write round trip (parTankShape: write → value shown): ${Math.round(measured.writeRoundTripMs)} ms`);
  }
  if (measured.lostWriteMs !== undefined) {
    console.log(`device gone (HART-IP server stopped): write → "Not written" ${Math.round(measured.lostWriteMs)} ms, ` +
                `the next write ${Math.round(measured.lostAgainMs)} ms`);
  }
  if (measured.reconnectMs !== undefined) {
    console.log(`Reconnect (click → header online): ${Math.round(measured.reconnectMs)} ms`);
  }
  console.log(`screenshots in ${screenshotDir}: ${shots.join(', ') || '(none)'}`);
  const total = tests.length + hartIpTests.length;
  console.log(failures ? `${failures} check(s) failed` : `all ${total} checks passed`);
  process.exitCode = failures ? 1 : 0;
}

main();
