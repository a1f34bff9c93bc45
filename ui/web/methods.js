// Runs one device method at a time through the server and shows it as it
// happens: the steps, prompts as a modal (Continue / Abort), an Abort button
// and the outcome with the abort methods that ran.

import {api} from './api.js';
import {h, clear, sleep} from './dom.js';
import {t} from './i18n.js';
import {TABLE_LINES} from './table_lines.js';
import './texts_methods.js';

const POLL_MS = 300;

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

// An item name: shown in the developer view only.
const itemName = (name) => h('code', {class: 'name'}, name);

function answerText(answer) {
  if (answer === 'ok') return t('page.methods.answerOk');
  if (answer === 'abort') return t('page.methods.answerAbort');
  return answer ?? '…';
}

// The step as a person reads it; item names and the host's own steps
// (assignments, saved values, nested methods) are for the developer view.
function describeStep(step) {
  switch (step.step) {
    case 'start':
      return [itemName(step.method), ' ', t(step.abortMethod ? 'page.methods.stepAbortStarted' : 'page.methods.stepStarted')];
    case 'assign':
      return [itemName(step.variable), ` := ${JSON.stringify(step.value)}`,
              step.source ? [' (', t('page.methods.stepFrom', {source: step.source}), ')'] : '',
              step.known === false ? ` — ${t('page.methods.stepUnknown')}` : ''];
    case 'save':
      return [t('page.methods.stepSaved'), step.values ? [': ', itemName(Object.keys(step.values).join(', '))] : ''];
    case 'exchange': {
      const result = step.result === 'answered' ? t('page.methods.answered') : step.result;
      // A response code that says nothing went wrong is the developer's to see.
      const code = step.responseCode ?
        h('span', {class: step.responseCode.code === 0 ? 'dev-only' : ''},
          ` — ${step.responseCode.description ?? ''} (${t('page.methods.code', {code: step.responseCode.code})})`) : '';
      const failure = step.error ? ` — ${step.error}` : '';
      return [t('page.methods.stepExchange', {command: step.command, transaction: step.transaction, result}),
              code, failure, step.aborts ? ` — ${t('page.methods.aborts')}` : ''];
    }
    case 'prompt':
      return t('page.methods.stepPrompt', {text: oneLine(step.text), answer: answerText(step.answer)});
    case 'response status':
      return t('page.methods.stepResponseStatus', {command: step.command, text: step.text,
                                                   answer: answerText(step.answer)});
    default:
      return `${step.step}`;
  }
}

// Steps of the host's own work, not of the device's: the developer view's.
function hostStep(step) {
  return step.step === 'assign' || step.step === 'save' || (step.step === 'start' && step.depth > 1 && !step.abortMethod);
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
    clear(this.title, label || t('page.methods.title'), name && label !== name ? [' ', itemName(name)] : '');
    this.setState(t('page.methods.running'), 'running');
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
      this.steps.append(h('li', {class: `step step-${step.step.replace(' ', '-')}${failed ? ' step-failed' : ''}` +
                                        (hostStep(step) ? ' dev-only' : ''),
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
      this.note(t('page.methods.answerNotTaken', {reason: error.message}));
    }
  }

  async abort() {
    this.abortButton.disabled = true;
    try {
      await api.methodAbort();
      this.note(t('page.methods.abortRequested'));
    } catch (error) {
      this.note(t('page.methods.abortRefused', {reason: error.message}));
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
    this.setState(t(failed ? 'page.methods.failed' : aborted ? 'page.methods.aborted' : 'page.methods.completed'),
                  failed ? 'error' : aborted ? 'warn' : 'ok');
    this.abortButton.disabled = true;
    this.abortButton.hidden = true;
    this.closeButton.disabled = false;
    const changed = Object.entries(result?.changed ?? {});
    clear(this.result,
          h('p', {dataset: {testid: 'method-outcome'}},
            failed ? t('page.methods.notFinished', {reason: result.error ?? result.failed}) :
            t(aborted ? 'page.methods.endedInAbort' : 'page.methods.done')),
          // The abort methods and the host's values go by their item names.
          h('p', {class: 'dev-only', dataset: {testid: 'method-abort-methods'}},
            t('page.methods.abortMethodsRun', {list: result?.abortMethods?.length ? result.abortMethods.join(', ') :
                                                                                     t('page.methods.noneRun')})),
          changed.length ?
            h('details', {class: 'dev-only'}, h('summary', {}, t('page.methods.changed', {count: changed.length})),
              h('ul', {}, changed.map(([name, change]) =>
                h('li', {}, `${name}: ${JSON.stringify(change.before)} → ${JSON.stringify(change.after)}`)))) :
            h('p', {class: 'muted dev-only'}, t('page.methods.noChange')));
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
        // No result kept (the server started anew): not a completion.
        const result = state.result ?? {error: t('page.methods.noResult'), steps, abortMethods: [], changed: {}};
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
  dialog.open(name ?? '', null, false);
  return follow();
}
