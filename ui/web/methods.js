// Runs one device method at a time through the server and shows it as it
// happens: the steps, prompts as a modal (Continue / Abort), an Abort button
// and the outcome with the abort methods that ran.

import {api} from './api.js';
import {h, clear, sleep} from './dom.js';

const POLL_MS = 300;
const TABLE_LINES = 32;

let running = false;
const listeners = new Set();

export function methodRunning() {
  return running;
}

// Told (true/false) whenever a method starts or ends.
export function onRunningChange(listener) {
  listeners.add(listener);
}

function setRunning(value) {
  running = value;
  for (const listener of listeners) listener(value);
}

// The page is going away mid-method: let the server run the abort path.
export function abortOnLeave() {
  if (!running) return;
  navigator.sendBeacon('/api/method/abort', new Blob(['{}'], {type: 'application/json'}));
}

// Prompt texts carry line breaks for a fixed-width display.
function oneLine(text) {
  return (text ?? '').replace(/\s+/g, ' ').trim();
}

function describeStep(step) {
  switch (step.step) {
    case 'start':
      return step.abortMethod ? `abort method ${step.method} started` : `${step.method} started (depth ${step.depth})`;
    case 'assign':
      return `${step.variable} := ${JSON.stringify(step.value)}${step.source ? ` (from ${step.source})` : ''}` +
             (step.known === false ? ' — unknown to the host' : '');
    case 'save':
      return `values saved${step.values ? `: ${Object.keys(step.values).join(', ')}` : ''}`;
    case 'exchange': {
      const code = step.responseCode ? ` — ${step.responseCode.description ?? ''} (code ${step.responseCode.code})` : '';
      const failure = step.error ? ` — ${step.error}` : '';
      return `command ${step.command}/${step.transaction}: ${step.result}${code}${failure}${step.aborts ? ' — aborts' : ''}`;
    }
    case 'prompt':
      return `prompt: ${oneLine(step.text)} → ${step.answer ?? '…'}`;
    case 'response status':
      return `response status of command ${step.command}: ${step.text} → ${step.answer ?? '…'}`;
    default:
      return `${step.step}`;
  }
}

function isTableLine(step) {
  return step.step === 'exchange' && step.transaction === 2 && (step.command === 174 || step.command === 175) &&
         step.result === 'answered';
}

// How many of the 32 lines a table transfer has moved so far.
export function tableProgress(steps) {
  return Math.min(TABLE_LINES, steps.filter(isTableLine).length);
}

class MethodDialog {
  constructor() {
    this.dialog = document.getElementById('method-dialog');
    this.title = document.getElementById('method-title');
    this.state = document.getElementById('method-state');
    this.steps = document.getElementById('method-steps');
    this.result = document.getElementById('method-result');
    this.progress = document.getElementById('method-progress');
    this.abortButton = document.getElementById('method-abort');
    this.closeButton = document.getElementById('method-close');
    this.prompt = document.getElementById('prompt-dialog');
    this.promptText = document.getElementById('prompt-text');
    this.shownPrompt = null;

    this.abortButton.addEventListener('click', () => this.abort());
    this.closeButton.addEventListener('click', () => this.dialog.close());
    document.getElementById('prompt-continue').addEventListener('click', () => this.answer('ok'));
    document.getElementById('prompt-abort').addEventListener('click', () => this.answer('abort'));
    // Escape must not hide a running method or an open prompt.
    this.dialog.addEventListener('cancel', (event) => { if (running) event.preventDefault(); });
    this.prompt.addEventListener('cancel', (event) => event.preventDefault());
  }

  // extra: shown above the steps while the method runs (a progress bar).
  open(name, label, withProgress, extra) {
    this.title.textContent = label && label !== name ? `${label} (${name})` : name;
    this.setState('running', 'running');
    clear(this.steps);
    clear(this.result);
    this.result.hidden = true;
    this.progress.hidden = !withProgress;
    this.progress.value = 0;
    if (this.extra && this.dialog.contains(this.extra)) this.extra.remove();  // the last method's
    this.extra = extra ?? null;
    if (extra) this.steps.before(extra);
    this.abortButton.disabled = false;
    this.abortButton.hidden = false;
    this.closeButton.disabled = true;
    this.shownPrompt = null;
    if (!this.dialog.open) this.dialog.showModal();
  }

  setState(text, kind) {
    this.state.textContent = text;
    this.state.className = `badge badge-${kind}`;
    this.dialog.dataset.state = kind;
  }

  showSteps(steps) {
    for (let i = this.steps.children.length; i < steps.length; ++i) {
      const step = steps[i];
      const failed = step.step === 'exchange' && step.result !== 'answered';
      this.steps.append(h('li', {class: `step step-${step.step.replace(' ', '-')}${failed ? ' step-failed' : ''}`,
                                 dataset: {step: step.step}}, describeStep(step)));
    }
    if (steps.length) this.steps.lastElementChild?.scrollIntoView({block: 'nearest'});
    if (!this.progress.hidden) this.progress.value = tableProgress(steps);
  }

  showPrompt(prompt) {
    if (!prompt) {
      if (this.prompt.open) this.prompt.close();
      this.shownPrompt = null;
      return;
    }
    if (this.shownPrompt === prompt.number && this.prompt.open) return;
    this.shownPrompt = prompt.number;
    this.promptText.textContent = prompt.text;
    this.prompt.dataset.number = prompt.number;
    if (!this.prompt.open) this.prompt.showModal();
  }

  async answer(answer) {
    this.prompt.close();
    try {
      await api.methodAnswer(answer);
    } catch (error) {
      this.note(`The answer was not taken: ${error.message}`);
    }
  }

  async abort() {
    this.abortButton.disabled = true;
    try {
      await api.methodAbort();
      this.note('Abort requested: the method ends at its next exchange or prompt.');
    } catch (error) {
      this.note(`Abort refused: ${error.message}`);
    }
  }

  note(text) {
    this.steps.append(h('li', {class: 'step step-note'}, text));
  }

  finish(result) {
    this.showPrompt(null);
    const aborted = Boolean(result?.aborted);
    // Completed only when the device confirmed every exchange.
    const failed = Boolean(result?.error || result?.failed);
    this.setState(failed ? 'failed' : aborted ? 'aborted' : 'completed', failed ? 'error' : aborted ? 'warn' : 'ok');
    this.abortButton.disabled = true;
    this.abortButton.hidden = true;
    this.closeButton.disabled = false;
    const changed = Object.entries(result?.changed ?? {});
    clear(this.result,
          h('p', {dataset: {testid: 'method-outcome'}},
            failed ? `The method did not finish: ${result.error ?? result.failed}` :
            aborted ? 'The method ended in abort.' : 'The method completed.'),
          h('p', {dataset: {testid: 'method-abort-methods'}},
            'Abort methods run: ', result?.abortMethods?.length ? result.abortMethods.join(', ') : 'none'),
          changed.length ?
            h('details', {}, h('summary', {}, `${changed.length} value(s) changed`),
              h('ul', {}, changed.map(([name, change]) =>
                h('li', {}, `${name}: ${JSON.stringify(change.before)} → ${JSON.stringify(change.after)}`)))) :
            h('p', {class: 'muted'}, 'No host value changed.'));
    this.result.hidden = false;
    this.closeButton.focus();
  }
}

let dialog = null;

// Follows the method the server is running until it ends; resolves with
// the run's result (the `qvrdd run` JSON).
async function follow(options = {}) {
  dialog ??= new MethodDialog();
  setRunning(true);
  let missed = 0;
  try {
    for (;;) {
      let state;
      try {
        state = await api.methodState();
        missed = 0;
      } catch (error) {
        if (++missed > 10) throw error;
        await sleep(POLL_MS);
        continue;
      }
      const steps = state.steps ?? state.result?.steps ?? [];
      dialog.showSteps(steps);
      options.onProgress?.(tableProgress(steps), steps);
      if (!state.running) {
        const result = state.result ?? {aborted: false, steps, abortMethods: [], changed: {}};
        dialog.showSteps(result.steps ?? steps);
        dialog.finish(result);
        return result;
      }
      dialog.showPrompt(state.prompt);
      await sleep(POLL_MS);
    }
  } finally {
    setRunning(false);
  }
}

// Starts a method and follows it in the dialog. Throws ApiError when the
// server refuses to start it (unknown method, another one running).
export async function runMethod(name, options = {}) {
  dialog ??= new MethodDialog();
  await api.methodStart(name);
  dialog.open(name, options.label, options.tableProgress, options.progressElement);
  return follow(options);
}

// A method already running when the page loads (another page started it).
export async function attachToRunning(name) {
  dialog ??= new MethodDialog();
  dialog.open(name ?? 'method', null, false);
  return follow();
}
