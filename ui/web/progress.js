// A progress bar with step counts ("12 of 40") and, where the work can be
// stopped, a Cancel button. An upload or a download holds the server's host
// for its whole request: the bar follows it through the session's
// "progress" (served meanwhile) and Cancel asks the server to stop it
// before its next exchange (POST /api/cancel). The table's transfers run as
// methods: their bar counts the lines, and their cancel is the method's
// abort.

import {api, post} from './api.js';
import {h, sleep} from './dom.js';
import {t} from './i18n.js';
import './texts_progress.js';

const POLL_MS = 250;

// The session's progress in words, for the page's header.
export function progressText(progress) {
  const what = progress.what === 'upload' || progress.what === 'download' ? t(`progress.${progress.what}`) :
                                                                           progress.what;
  return t('progress.line', {what, count: t('progress.count', {step: progress.step, of: progress.of})});
}

export class ProgressBar {
  // testid: the bar's data-testid (its parts: -bar, -count, -cancel);
  // onCancel: what Cancel does (none: no Cancel button); unit: 'lines'
  // counts table lines.
  constructor({testid, onCancel, unit} = {}) {
    this.onCancel = onCancel;
    this.unit = unit;
    this.bar = h('progress', {max: 1, value: 0, dataset: {testid: `${testid}-bar`}});
    this.count = h('span', {class: 'progress-count', dataset: {testid: `${testid}-count`}});
    this.cancelButton = onCancel ?
      h('button', {type: 'button', class: 'small danger', dataset: {testid: `${testid}-cancel`},
                   onclick: () => this.cancel()}, t('progress.cancel')) : null;
    this.element = h('div', {class: 'progress-line', hidden: true, dataset: {testid, state: 'idle'}},
                     this.bar, this.count, this.cancelButton);
  }

  start() {
    this.element.hidden = false;
    this.element.dataset.state = 'running';
    this.bar.removeAttribute('value');  // indeterminate until the first count
    this.count.textContent = t('progress.starting');
    if (this.cancelButton) {
      this.cancelButton.textContent = t('progress.cancel');
      this.cancelButton.hidden = false;
      this.cancelButton.disabled = false;
    }
  }

  set(step, of) {
    if (this.element.dataset.state === 'cancelling') return;  // the note stays until the answer
    this.bar.max = Math.max(1, of);
    this.bar.value = step;
    this.element.dataset.step = String(step);
    this.element.dataset.of = String(of);
    this.count.textContent = t(this.unit === 'lines' ? 'progress.lines' : 'progress.count', {step, of});
  }

  // state: 'done', 'cancelled', 'failed' or 'aborted'; the count stays.
  finish(state) {
    this.element.dataset.state = state;
    if (state === 'done' && this.bar.hasAttribute('value')) this.bar.value = this.bar.max;
    if (!this.bar.hasAttribute('value')) this.bar.value = 0;
    const counted = this.element.dataset.of ?
      t(this.unit === 'lines' ? 'progress.lines' : 'progress.count',
        {step: this.bar.value, of: this.element.dataset.of}) : '';
    this.count.textContent = counted ? `${counted} — ${t(`progress.${state}`)}` : t(`progress.${state}`);
    if (this.cancelButton) this.cancelButton.hidden = true;
  }

  async cancel() {
    this.cancelButton.disabled = true;
    this.element.dataset.state = 'cancelling';
    this.count.textContent = t('progress.cancelling');
    try {
      await this.onCancel();
    } catch (error) {
      this.element.dataset.state = 'running';
      this.count.textContent = t('progress.cancelRefused', {why: error.message});
      this.cancelButton.disabled = false;
    }
  }
}

// Cancels the upload or download the server is running.
export function cancelTransfer() {
  return post('/api/cancel', {});
}

// Shows the progress of an upload or a download until the server answers
// `request` (its promise); resolves and rejects as it does.
export async function withProgress(bar, request) {
  let running = true;
  bar.start();
  const follow = (async () => {
    while (running) {
      try {
        const progress = (await api.session()).progress;
        if (running && progress) bar.set(progress.step, progress.of);
      } catch {
        // the answer to the request itself tells what went wrong
      }
      await sleep(POLL_MS);
    }
  })();
  let answer;
  let failure = null;
  try {
    answer = await request;
  } catch (error) {
    failure = error;
  }
  running = false;
  await follow;
  if (failure) {
    bar.finish(failure.body?.cancelled ? 'cancelled' : 'failed');
    throw failure;
  }
  bar.finish('done');
  return answer;
}
