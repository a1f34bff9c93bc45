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

// Edits a value through the page (held as pending) and writes it with
// "Write 1 change"; returns the round trip (click → the row's message).
async function writeThroughPage(page, name, fill) {
  await fill(page.locator(byId(`edit-${name}`)));
  await page.waitForSelector(`${byId(`entry-${name}`)}[data-pending="true"]`);
  const problem = await page.textContent(byId(`msg-${name}`));
  check((await page.getAttribute(byId(`entry-${name}`), 'data-message')) !== 'error', `${name} not accepted: ${problem}`);
  const before = await page.textContent(byId(`value-${name}`));
  // Timed in the page, click to message, as a person sees it: the driver's
  // own round trips to the browser are not the page's.
  const ms = await page.evaluate(([name]) => new Promise((resolve) => {
    const message = document.querySelector(`[data-testid="msg-${name}"]`);
    const shown = () => /message-(ok|warn|error)/.test(message.className);
    const started = performance.now();
    const observer = new MutationObserver(() => {
      if (!shown()) return;
      observer.disconnect();
      resolve(performance.now() - started);
    });
    observer.observe(message, {attributes: true, attributeFilter: ['class']});
    document.querySelector('[data-testid="edits-write"]').click();
  }), [name]);
  await waitForMessage(page, name);
  const message = await page.textContent(byId(`msg-${name}`));
  check(!/Refused|Not written/.test(message), `writing ${name} was refused: ${message}`);
  await waitReady(page);
  return {ms, before, after: await page.textContent(byId(`value-${name}`))};
}

// Records the page's requests to /api from now on; stop() waits until the
// page has sent nothing for a while (what a write causes has ended) and
// gives the paths.
function countRequests(page) {
  const paths = [];
  const start = performance.now();
  let last = start;
  const listener = (request) => {
    const url = new URL(request.url());
    if (!url.pathname.startsWith('/api/')) return;
    last = performance.now();
    // When it went: the header's session poll (every 2 s) may fall in.
    paths.push(`${request.method()} ${url.pathname} +${Math.round(last - start)} ms`);
  };
  page.on('request', listener);
  return {
    async stop(quietMs = 400) {
      while (performance.now() - last < quietMs) await new Promise((resolve) => setTimeout(resolve, 50));
      page.off('request', listener);
      return paths;
    },
  };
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
    // The component's answer is the developer view's.
    await page.check(byId('developer-switch'));
    await page.click(byId('label-parTankShape'));
    await page.waitForSelector(`${byId('panel-title')}[data-name="parTankShape"]`);
    const component = await page.textContent(byId('panel-component'));
    check(component.includes('EnumEntry'), 'the side panel does not show the component answer of parTankShape');
    await shot(page, 'tree-and-menu');
    await page.uncheck(byId('developer-switch'));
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
    const requests = countRequests(page);
    const write = await writeThroughPage(page, 'parTankShape', (control) => control.selectOption(String(wanted)));
    measured.writeRoundTripMs = write.ms;
    measured.writeRequests = await requests.stop();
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

    // A unit: the device converts the values in that unit, the page shows them anew.
    await openMenu(page, 'SYSTEM_PARAMETER');
    const unit = page.locator(byId('edit-parDistanceUnit'));
    const unitBefore = await unit.inputValue();
    const unitRequests = countRequests(page);
    const unitWrite = await writeThroughPage(page, 'parDistanceUnit', (control) => control.selectOption(unitBefore === '45' ? '49' : '45'));
    measured.unitRoundTripMs = unitWrite.ms;
    measured.unitRequests = await unitRequests.stop();
    await writeThroughPage(page, 'parDistanceUnit', (control) => control.selectOption(unitBefore));
    await page.close();
  }],

  ['a value out of range is refused with the reason', async (context) => {
    const {page} = await openPage(context);
    await unlock(page);
    await openMenu(page, 'OPERATING_PARAMETER');
    await page.fill(byId('edit-parOperationCode'), '99999');
    await page.waitForSelector(`${byId('msg-parOperationCode')}.message-error`);
    const message = (await page.textContent(byId('msg-parOperationCode'))).trim();
    check(/^Not accepted: .{5,}/.test(message), `the refusal shows no reason: "${message}"`);
    check(await page.locator(byId('edits-write')).isDisabled(), 'a value out of range can be written');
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
      const counted = (await page.textContent(byId('table-progress-count'))).trim();
      check(/^32 of 32 lines\b/.test(counted), `the progress of ${testName} says "${counted}"`);
    };

    // The curve into the device, then zeros into the host only.
    await fillTable(curve);
    await runTransfer('table-write', 'the table write');
    await closeMethodDialog(page);
    await page.waitForSelector(`${byId('view-table')}[data-transfer="done"]`);
    await fillTable(curve.map(() => ({level: 0, volume: 0})));
    await page.click(byId('table-store'));
    // An empty line after the first is no point of the curve.
    await page.waitForSelector(`${byId('table-plot')}[data-points="1"]`);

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
        // Requests wait for the download's answer: while it runs they are refused.
        await Promise.all([page.waitForResponse((r) => r.url().includes('/api/download')),
                           page.setInputFiles(byId('dataset-file'), file)]);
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

  ['a data set file compared with the device, its chosen difference written', async (context) => {
    const {page} = await openPage(context);
    await page.click(byId('tab-dataset'));
    const {dataSet: set} = await apiPost('/api/upload', {accessCode: 517});
    const read = async (name) => (await apiPost('/api/read', {name})).variable.value.raw;
    const shape = await read('parTankShape');
    const dielectric = await read('parDielectricConstant');
    set.values.parTankShape.value = shape === 4 ? 5 : 4;
    set.values.parDielectricConstant.value = dielectric === 2 ? 3 : 2;
    const folder = mkdtempSync(path.join(tmpdir(), 'qvrdd-ui-compare-'));
    try {
      const file = path.join(folder, 'stored.json');
      writeFileSync(file, JSON.stringify(set));
      await page.setInputFiles(byId('compare-file'), file);
      const row = (name) => byId(`compare-row-${name}`);
      await page.waitForSelector(`${row('parTankShape')}[data-differs="true"]`);
      check(await page.isChecked(byId('compare-check-parTankShape')), 'a difference the device can take is not chosen');
      check(await page.isVisible(`${row('parDielectricConstant')}[data-differs="true"]`), 'a second difference is not shown');
      const against = await page.getAttribute(byId('compare-table'), 'data-against');
      check(against === 'device', `compared against "${against}"`);
      // The person keeps only the tank shape chosen.
      for (const box of await page.locator(`${byId('compare-table')} input[type="checkbox"]:checked`).all()) {
        if ((await box.getAttribute('data-testid')) !== 'compare-check-parTankShape') await box.uncheck();
      }
      await page.click(byId('compare-write-chosen'));
      await page.waitForSelector(byId('compare-written'));
      check(!(await page.locator(byId('compare-error')).count()),
            `the write failed: ${await page.textContent(byId('compare-error')).catch(() => '')}`);
      // Every value shown: the written one is the device's and the same now.
      await page.uncheck(byId('compare-only-differences'));
      await page.waitForSelector(`${row('parTankShape')}[data-differs="false"]`);
      check(await read('parTankShape') === set.values.parTankShape.value, 'the chosen value did not reach the device');
      check(await read('parDielectricConstant') === dielectric, 'a value not chosen was written');
      check(await page.isVisible(`${row('parDielectricConstant')}[data-differs="true"]`),
            'the value not chosen is no longer shown as a difference');
      const verdicts = await page.locator(`${byId('compare-verdicts')} li`).allTextContents();
      check(verdicts.some((v) => /__QVR__post_download/.test(v)), `the download hooks did not run: ${verdicts.join(' | ')}`);
      await shot(page, 'compare');
    } finally {
      rmSync(folder, {recursive: true, force: true});
      await apiPost('/api/write', {name: 'parOperationCode', value: 517}).catch(() => {});
      await apiPost('/api/write', {name: 'parTankShape', value: shape}).catch(() => {});
    }
    await page.close();
  }],

  ['the configuration report opens printable in a new tab', async (context) => {
    const {page} = await openPage(context);
    await page.click(byId('tab-dataset'));
    const [tab] = await Promise.all([context.waitForEvent('page'), page.click(byId('report-open'))]);
    await tab.waitForURL(/^blob:/);
    await tab.waitForSelector('table.values');
    const text = await tab.textContent('body');
    for (const shown of ['Configuration report', 'Korvantis', 'tank shape', 'Linearisation table']) {
      check(text.includes(shown), `the report does not show "${shown}"`);
    }
    check(!text.includes('not read'), 'the report has values not read from the simulated device');
    await page.waitForSelector(byId('report-made'));
    check(!(await page.locator(byId('report-not-read')).count()), 'the page names values not read');
    await tab.close();
    await page.close();
  }],

  ['a download with its progress bar cancelled: it stops there and says what the device holds', async (context) => {
    // A data set of this kind of device, from the simulator the other cases use.
    const {dataSet} = await apiPost('/api/upload', {accessCode: 517});
    const folder = mkdtempSync(path.join(tmpdir(), 'qvrdd-ui-cancel-'));
    const file = path.join(folder, 'set.json');
    writeFileSync(file, JSON.stringify(dataSet));
    // A device on a serial line whose replies come 100 ms late: the
    // download takes seconds, time to press Cancel.
    const line = spawn(qvrdd, ['serve', '--pty', '--line-fault', 'slow:100'], {stdio: ['ignore', 'pipe', 'ignore']});
    const server = {child: null};
    const simulatorBase = base;
    try {
      const pty = await new Promise((resolve, reject) => {
        readline.createInterface({input: line.stdout}).once('line', resolve);
        line.once('exit', (code) => reject(new Error(`qvrdd serve --pty ended (code ${code})`)));
      });
      const slow = startServer(`serial:${pty}`);
      server.child = slow.child;
      base = await slow.url;
      const {page} = await openPage(context);
      await page.click(byId('tab-dataset'));
      await page.setInputFiles(byId('dataset-file'), file);
      await page.waitForFunction(() => Number(document.querySelector('[data-testid="dataset-progress"]')?.dataset.step) >= 3,
                                 null, {timeout: 30000});
      const counted = (await page.textContent(byId('dataset-progress-count'))).trim();
      check(/^\d+ of \d+$/.test(counted), `the download's progress says "${counted}"`);
      await shot(page, 'download-progress');
      await page.click(byId('dataset-progress-cancel'));
      await page.waitForSelector(`${byId('dataset-progress')}[data-state="cancelled"]`, {timeout: 60000});
      const shown = (await page.textContent(byId('dataset-error'))).trim();
      check(/^Download stopped: .*cancelled by the user/.test(shown), `a cancelled download shows "${shown}"`);
      const report = JSON.parse(await page.textContent(`${byId('dataset-result')} pre.json`));
      check(report.cancelled === true && report.restored === true,
            `the report of the cancelled download: cancelled ${report.cancelled}, locked again ${report.restored}`);
      check(report.notWritten.length > 0, 'a download cancelled midway wrote everything');
      check(report.hooks.at(-1)?.method === '__QVR__post_download', 'the post-download hook did not run');
      await shot(page, 'download-cancelled');
      await page.close();
    } finally {
      base = simulatorBase;
      if (server.child) await stopServer(server.child);
      await stopServer(line);
      rmSync(folder, {recursive: true, force: true});
    }
  }],

  ['the table as CSV out and in again, in German; a curve not monotone is asked about', async (context) => {
    const {page} = await openPage(context);
    const folder = mkdtempSync(path.join(tmpdir(), 'qvrdd-ui-csv-'));
    try {
      await page.selectOption(byId('lang-select'), 'de');
      await page.click(byId('tab-table'));
      await page.waitForSelector(`${byId('view-table')}[data-rows="32"]`);
      const curve = [[0, 0], [0.5, 1.25], [1, 4.5], [1.5, 9.75], [2, 16]];
      for (let i = 1; i <= 32; ++i) {
        const [level, volume] = curve[i - 1] ?? [0, 0];
        await page.fill(byId(`table-level-${i}`), String(level).replace('.', ','));
        await page.fill(byId(`table-volume-${i}`), String(volume).replace('.', ','));
      }
      // Only the lines in use are drawn: an empty line after the first is none.
      await page.waitForSelector(`${byId('table-plot')}[data-points="5"]`);

      const [saved] = await Promise.all([page.waitForEvent('download'), page.click(byId('table-export'))]);
      const exported = path.join(folder, 'table.csv');
      await saved.saveAs(exported);
      const text = readFileSync(exported, 'utf8');
      const rows = text.trim().split(/\r\n/);
      check(/^Füllstand \[.+\];Volumen \[.*\]$/.test(rows[0]), `the CSV header is "${rows[0]}"`);
      check(rows.length === 6 && rows[2] === '0,5;1,25', `the CSV holds ${JSON.stringify(rows)}`);

      // A file with a bad line is refused naming the line; the table stays.
      const bad = path.join(folder, 'bad.csv');
      writeFileSync(bad, `${rows.slice(0, 3).join('\r\n')}\r\n1,5;viel\r\n`);
      await page.setInputFiles(byId('table-import-file'), bad);
      await page.waitForSelector(`${byId('view-table')}[data-import="refused"]`);
      const refusal = await page.getAttribute(byId('view-table'), 'data-import-error');
      check(/Zeile 4/.test(refusal), `a bad CSV is refused with "${refusal}"`);
      check(await page.inputValue(byId('table-volume-5')) === '16', 'a refused file changed the table');

      // The exported file brings the same lines back (in the form with points too).
      await page.fill(byId('table-volume-2'), '7');
      await page.setInputFiles(byId('table-import-file'), exported);
      await page.waitForSelector(`${byId('view-table')}[data-import="taken"]`);
      const line2 = await page.inputValue(byId('table-volume-2'));
      check(line2 === '1,25', `line 2 of the imported table holds "${line2}"`);
      check(await page.inputValue(byId('table-level-6')) === '0', 'the lines after the file are not empty');

      // A level that falls is asked about before anything goes to the device.
      await page.fill(byId('table-level-4'), '0,75');
      await page.click(byId('table-write'));
      await page.waitForSelector(`${byId('table-monotone-dialog')}[open]`);
      const listed = await page.textContent(byId('table-monotone-lines'));
      check(/Zeile 4/.test(listed), `the warning names "${listed}"`);
      await shot(page, 'table-not-monotone');
      await page.click(byId('table-monotone-back'));
      await page.waitForSelector(byId('table-monotone-dialog'), {state: 'hidden'});
      check(!(await page.locator(`${byId('method-dialog')}[open]`).count()), 'the write started after "back"');
    } finally {
      rmSync(folder, {recursive: true, force: true});
      await page.selectOption(byId('lang-select'), 'en').catch(() => {});
      await page.close();
    }
  }],

  ['edits wait as pending: two menus written together, Discard, leaving asks first', async (context) => {
    const {page} = await openPage(context);
    await setOperationMode(page, 0);
    await unlock(page);
    await openMenu(page, 'CALIBRATION');
    const shape = page.locator(byId('edit-parTankShape'));
    const shapeWanted = Number(await shape.inputValue()) === 3 ? 4 : 3;
    await shape.selectOption(String(shapeWanted));
    await page.waitForSelector(`${byId('entry-parTankShape')}[data-pending="true"] ${byId('changed-parTankShape')}`);
    check((await page.getAttribute(byId('tree-CALIBRATION'), 'data-pending')) === 'here',
          'CALIBRATION is not marked changed in the tree');
    check(await page.locator('#tree .tree-label[data-pending="below"]').count() > 0, 'no menu above CALIBRATION is marked');
    check(await page.locator(byId('range-parEmptyCalibration')).isVisible(), 'no range beside the calibration field');

    // Leaving the menu asks: "Stay here" stays, "Keep them for later" goes on with the edit pending.
    await page.click(byId('tree-SAFETY_SETTINGS'));
    await page.click(byId('edits-leave-stay'));
    check((await page.getAttribute(byId('view-menus'), 'data-menu')) === 'CALIBRATION', 'Stay here left the menu');
    await page.click(byId('tree-SAFETY_SETTINGS'));
    await page.click(byId('edits-leave-keep'));
    await page.waitForSelector(`${byId('view-menus')}[data-menu="SAFETY_SETTINGS"][data-state="ready"]`);
    const ramp = '2.25';
    await page.fill(byId('edit-parRampInPercentPerMin'), ramp);
    await page.waitForSelector(`${byId('edits-bar')}[data-count="2"]`);
    check((await page.textContent(byId('edits-write'))).trim() === 'Write 2 changes', 'the bar does not offer "Write 2 changes"');

    const requests = countRequests(page);
    const started = performance.now();
    await page.click(byId('edits-write'));
    await waitForMessage(page, 'parRampInPercentPerMin');
    measured.pendingWriteMs = performance.now() - started;
    measured.pendingRequests = await requests.stop();
    check(/^Written/.test(await page.textContent(byId('msg-parRampInPercentPerMin'))), 'the ramp is not reported written');
    check(/2 of 2 written/.test(await page.textContent(byId('edits-message'))), 'the bar does not say both were written');
    check(await valueOf('parTankShape') === shapeWanted, 'the tank shape of the other menu did not reach the device');
    check(Math.abs(await valueOf('parRampInPercentPerMin') - Number(ramp)) < 1e-3, 'the ramp did not reach the device');
    check(await page.locator('#tree .tree-label[data-pending]').count() === 0, 'the tree still marks written edits');

    // Another page writes the value meanwhile: the page asks before it overwrites.
    await page.fill(byId('edit-parRampInPercentPerMin'), '3.5');
    await apiPost('/api/write', {name: 'parRampInPercentPerMin', value: 4.5});
    const question = new Promise((resolve) => page.once('dialog', (dialog) => {
      resolve(dialog.message());
      dialog.accept();
    }));
    await shot(page, 'pending-edits');
    await page.click(byId('edits-write'));
    check(/changed to 4\.500 %\/min since you opened it\. Write your value anyway\?/.test(await question),
          `the page asks "${await question}"`);
    await waitForMessage(page, 'parRampInPercentPerMin');
    check(Math.abs(await valueOf('parRampInPercentPerMin') - 3.5) < 1e-3, 'the confirmed value did not reach the device');

    // Discard: the field shows the device's value again, nothing is sent.
    const shown = await page.inputValue(byId('edit-parRampInPercentPerMin'));
    await page.fill(byId('edit-parRampInPercentPerMin'), '7.25');
    await page.click(byId('edits-discard'));
    await page.waitForSelector(`${byId('entry-parRampInPercentPerMin')}[data-pending="false"]`);
    check(await page.inputValue(byId('edit-parRampInPercentPerMin')) === shown, 'Discard left the typed value');
    check(Math.abs(await valueOf('parRampInPercentPerMin') - 3.5) < 1e-3, 'a discarded edit reached the device');

    // A variable the menu lists twice: the second row edits it too, and writes.
    await openMenu(page, 'LINEARISATION');
    check(await page.locator(byId('edit-parLinearisation')).count() === 1 &&
          await page.locator(byId('edit-parLinearisation~2')).count() === 1, 'the two rows of parLinearisation share ids');
    const second = page.locator(byId('edit-parLinearisation~2'));
    const linearisation = await second.inputValue();
    const other = await second.locator('option:not([disabled])').evaluateAll((options, current) =>
      options.map((o) => o.value).find((v) => v !== current), linearisation);
    await second.selectOption(other);
    await page.waitForFunction(([value]) =>
      document.querySelector('[data-testid="edit-parLinearisation"]')?.value === value, [other]);
    await page.click(byId('edits-write'));
    await waitForMessage(page, 'parLinearisation~2');
    check(await valueOf('parLinearisation') === Number(other), 'the second row\'s edit did not reach the device');
    await apiPost('/api/write', {name: 'parLinearisation', value: Number(linearisation)});

    // Leaving the page with an edit: the browser asks.
    await openMenu(page, 'SAFETY_SETTINGS');
    await page.fill(byId('edit-parRampInPercentPerMin'), '9');
    const asked = new Promise((resolve) => page.once('dialog', (dialog) => {
      resolve(dialog.type());
      dialog.accept().catch(() => {});
    }));
    await page.close({runBeforeUnload: true});
    check(await asked === 'beforeunload', 'closing the page with an edit did not ask');
  }],

  ['numbers are typed as the language writes them', async (context) => {
    const {page} = await openPage(context);
    try {
      await unlock(page);
      await page.selectOption(byId('lang-select'), 'de');
      await openMenu(page, 'CALIBRATION');
      const field = byId('edit-parEmptyCalibration');
      const shown = await page.inputValue(field);
      check(/^\d+,\d{3}$/.test(shown), `the calibration field shows "${shown}", not three decimals after a comma`);
      const cases = [['0x10', /Hexadezimal/], ['1e999', /außerhalb des Wertebereichs/], ['2.5', /Dezimaltrennzeichen/],
                     ['abc', /keine Zahl/]];
      for (const [typed, reason] of cases) {
        await page.fill(field, typed);
        await page.waitForSelector(`${byId('msg-parEmptyCalibration')}.message-error`);
        const message = await page.textContent(byId('msg-parEmptyCalibration'));
        check(reason.test(message), `"${typed}" is refused with "${message}"`);
      }
      await page.fill(field, '2,75');
      await page.waitForSelector(`${byId('msg-parEmptyCalibration')}.message-pending`);
      await page.click(byId('edits-write'));
      await waitForMessage(page, 'parEmptyCalibration');
      check(Math.abs(await valueOf('parEmptyCalibration') - 2.75) < 1e-4, 'typed 2,75 did not reach the device as 2.75');
      check(await page.inputValue(field) === '2,750', `after the write the field shows "${await page.inputValue(field)}"`);
    } finally {
      await page.selectOption(byId('lang-select'), 'en').catch(() => {});
      await page.close();
    }
  }],

  ['the German page speaks German; the developer view shows the internals', async (context) => {
    const {page} = await openPage(context);
    try {
      check(await page.locator(byId('side-panel')).isHidden(), 'the side panel is shown without the developer view');
      await page.selectOption(byId('lang-select'), 'de');
      await page.waitForFunction(() =>
        document.querySelector('[data-testid="tree-CALIBRATION"]')?.textContent.trim().startsWith('Grundabgleich'));
      await openMenu(page, 'CALIBRATION');
      // The page's words and the device's, the latter also where the component
      // has them only in English (the host's words then).
      const expected = [['tab-menus', 'Menüs'], ['tab-methods', 'Methoden'], ['reconnect', 'Neu verbinden'],
                        ['label-parTankShape', 'Tankgeometrie'], ['label-parDeviceName', 'Gerätename'],
                        ['label-parOrderCode', 'Bestellcode']];
      for (const [testid, text] of expected) {
        const shown = (await page.textContent(byId(testid))).trim();
        check(shown === text, `${testid} shows "${shown}" in German, expected "${text}"`);
      }
      check(await page.locator(`${byId('entry-parTankShape')} code.name`).isHidden(),
            'an internal item name is shown without the developer view');

      // Every page text has all six languages.
      const incomplete = await page.evaluate(async () => {
        const {allTexts, PAGE_LANGUAGES} = await import('/i18n.js');
        return [...allTexts()].filter(([, texts]) => PAGE_LANGUAGES.some((lang) => !texts[lang])).map(([key]) => key);
      });
      check(incomplete.length === 0, `page texts without all six languages: ${incomplete.join(', ')}`);

      // No English page text is left in the header, the tabs and the views of
      // methods and diagnosis: neither a catalogue text in English nor
      // English words hard-coded in the page (device texts not counted).
      await page.click(byId('tab-methods'));
      await page.waitForFunction(() => document.querySelector('[data-testid="run-Restart_Device"]')
        ?.textContent.includes('Gerät neu starten'));
      const methodsText = await page.innerText(byId('view-methods'));
      await page.click(byId('tab-diagnosis'));
      await page.waitForSelector(byId('config-changed'));
      const pageWords = await page.evaluate(() => {
        const words = (element) => element.checkVisibility() ? element.innerText : '';
        const diagnosis = document.querySelector('[data-testid="view-diagnosis"]');
        return [document.querySelector('header.topbar'), document.querySelector('[data-testid="tabs"]'),
                ...diagnosis.querySelectorAll('h1, h2, button, dt, p')].map(words).join('\n');
      });
      const shown = `${pageWords}\n${methodsText}`;
      const english = await page.evaluate(async () => {
        const {allTexts} = await import('/i18n.js');
        return [...allTexts().values()].filter((texts) => texts.de !== texts.en)
          .flatMap((texts) => texts.en.split(/\{\w+\}/)).map((part) => part.trim()).filter((part) => part.length > 3);
      });
      // A whole text, not a piece of a German word ("Method" in "Methode").
      const standsIn = (text) =>
        new RegExp(`(^|[^\\p{L}])${text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}($|[^\\p{L}])`, 'u').test(shown);
      const leftEnglish = english.filter(standsIn);
      check(leftEnglish.length === 0, `the German page shows English page texts: ${leftEnglish.join(' | ')}`);
      const englishWords = shown.match(/\b(the|of|from|with|and|device|method|read|no)\b/gi) ?? [];
      check(englishWords.length === 0, `the German page shows English words: ${englishWords.join(', ')}\n${shown}`);
      await shot(page, 'german-page');

      // The developer view: the side panel and the item names, remembered.
      await page.click(byId('tab-menus'));
      await page.check(byId('developer-switch'));
      check((await page.getAttribute('body', 'data-developer')) === 'true', 'the body is not marked developer');
      await page.click(byId('label-parTankShape'));
      await page.waitForSelector(`${byId('panel-title')}[data-name="parTankShape"]`);
      await page.reload();
      await page.waitForSelector(`${byId('tree')}[data-rendered="true"] ${byId('tree-CALIBRATION')}`);
      await openMenu(page, 'CALIBRATION');
      check(await page.locator(byId('side-panel')).isVisible(), 'the developer view is not remembered');
      check(await page.locator(`${byId('entry-parTankShape')} code.name`).isVisible(),
            'the developer view does not show the item names');
      await page.uncheck(byId('developer-switch'));
      check(await page.locator(byId('side-panel')).isHidden(), 'the side panel stays after the developer view is off');
    } finally {
      await page.uncheck(byId('developer-switch')).catch(() => {});
      await page.selectOption(byId('lang-select'), 'en').catch(() => {});
      await page.close();
    }
  }],

  ['two pages on one server: what one changes the other shows without a reload', async (context) => {
    await apiPost('/api/write', {name: 'parOperationCode', value: 0});  // locked
    const {page: first} = await openPage(context);
    const {page: second} = await openPage(context);
    for (const page of [first, second]) await page.waitForSelector(`${byId('sync-status')}[data-sync="live"]`);
    await openMenu(second, 'CALIBRATION');
    check((await second.getAttribute(byId('entry-parEmptyCalibration'), 'data-readonly')) === 'true',
          'parEmptyCalibration is editable while the device is locked');
    await unlock(first);
    // Unlocked on the first page: the second page's entries become editable.
    await second.waitForSelector(`${byId('entry-parEmptyCalibration')}[data-readonly="false"]`);
    await second.fill(byId('edit-parEmptyCalibration'), '7.25');  // an edit not written yet
    await openMenu(first, 'CALIBRATION');
    const select = first.locator(byId('edit-parTankShape'));
    const wanted = Number(await select.inputValue()) === 3 ? 4 : 3;
    const wantedText = (await select.locator(`option[value="${wanted}"]`).textContent()).trim();
    await writeThroughPage(first, 'parTankShape', (control) => control.selectOption(String(wanted)));
    const written = performance.now();
    await second.waitForFunction(([text]) =>
      document.querySelector('[data-testid="value-parTankShape"]')?.textContent.trim() === text, [wantedText]);
    measured.otherPageMs = performance.now() - written;
    check(await second.inputValue(byId('edit-parEmptyCalibration')) === '7.25',
          'the edit typed on the second page was lost when the first page wrote');
    // A script's write reaches both headers.
    await apiPost('/api/write', {name: 'tag', value: 'SYNC-TAG'});
    for (const page of [first, second]) {
      await page.waitForFunction(() => document.querySelector('[data-testid="device-tag"]')?.textContent.includes('SYNC-TAG'));
    }
    await first.close();
    await second.close();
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
    await page.click(byId('edits-write'));
    await waitForMessage(page, 'parTankShape');
    measured.lostWriteMs = performance.now() - started;
    const message = (await page.textContent(byId('msg-parTankShape'))).trim();
    check(/^Not written: .{5,}/.test(message), `a write to a stopped device says "${message}"`);
    await page.waitForSelector(`${byId('connection')}[data-connection="lost"]`);
    const why = (await page.textContent(byId('connection-error'))).trim();
    check(why.length > 5, 'the header does not say why the connection was lost');
    check(await page.locator(byId('reconnect')).isVisible(), 'no Reconnect button');
    // A second write fails at once: nothing waits for a device that is gone.
    await select.selectOption(String(current === 5 ? 4 : 5));
    const again = performance.now();
    const [answer] = await Promise.all([page.waitForResponse((r) => r.url().includes('/api/writes')),
                                        page.click(byId('edits-write'))]);
    measured.lostAgainMs = performance.now() - again;
    const result = (await answer.json()).results?.[0];
    check(result?.outcome === 'no answer', `a write to a lost device answered ${answer.status()}: ${JSON.stringify(result)}`);
    // Not written, still pending: dropped before the device comes back.
    await page.click(byId('edits-discard'));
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
  if (measured.otherPageMs !== undefined) {
    console.log(`two pages: the writing page showed it → the other page showed it ${Math.round(measured.otherPageMs)} ms`);
  }
  // Before the pending edits each write went alone, and the menu, every
  // variable and the session were asked again after its message: 17
  // requests for parTankShape, 8 for the distance unit.
  const before = {parTankShape: '17 requests', parDistanceUnit: '8 requests'};
  for (const [what, ms, requests] of [['parTankShape', measured.writeRoundTripMs, measured.writeRequests],
                                      ['parDistanceUnit', measured.unitRoundTripMs, measured.unitRequests],
                                      ['two pending edits', measured.pendingWriteMs, measured.pendingRequests]]) {
    if (!requests) continue;
    console.log(`write of ${what}: ${requests.length} requests, click → message ${Math.round(ms)} ms` +
                `${before[what] ? ` (before: ${before[what]})` : ''} [${requests.join(', ')}]`);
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
