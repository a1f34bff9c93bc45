// Data sets: upload (device → file the page offers to save) and download
// (file → device), with the report and the download hooks' verdicts. A
// data set carries the access code a download unlocks the device with: the
// upload asks for it (masked; the server's default, the settings' user
// code, when the field is left empty and the server has one), and a
// download of a set whose code cannot unlock asks for one before anything
// is sent. Beside them: a stored data set compared with the device
// (compare.js) and the configuration report (report.js).

import {api, currentLanguage} from './api.js';
import {CompareView} from './compare.js';
import {h, clear, prettyJson, toast} from './dom.js';
import {t} from './i18n.js';
import {ProgressBar, cancelTransfer, withProgress} from './progress.js';
import {ReportCard} from './report.js';
import './texts_compare.js';

// One hook's verdict: which hook, and __QVR__abort_process in words after it.
// The hook by what it does; its item name only in the developer view.
const HOOK_TEXTS = {
  __QVR__init_download: 'compare.hookInit',
  __QVR__pre_download: 'compare.hookPre',
  __QVR__post_download: 'compare.hookPost',
};

export function verdictItem(v) {
  return h('li', {}, t(HOOK_TEXTS[v.hook] ?? 'compare.hookOther'), ' ', h('code', {class: 'name'}, v.hook),
           `: ${v.verdict}`);
}

// What the device holds now of what a stopped download had written.
export function readBackList(entries) {
  if (!entries?.length) return h('p', {class: 'muted'}, t('compare.nothingWritten'));
  return h('ul', {class: 'read-back', dataset: {testid: 'dataset-read-back'}},
           entries.map((e) => h('li', {}, h('code', {}, e.name), ': ',
                                e.value?.read === false ? '—' : `${e.value?.display ?? ''} ${e.value?.unit ?? ''}`.trim(),
                                e.error ? ` (${e.error})` : '')));
}

export function codeValue(text) {
  const trimmed = text.trim();
  if (trimmed === '') return undefined;
  if (!/^\d+$/.test(trimmed)) throw new Error(t('compare.notACode', {text}));
  return Number(trimmed);
}

// A data set's access code that cannot unlock the device: a masked field
// and a button that sends again with the code given. The test ids are
// `${testid}-needs-code`, `${testid}-download-code` and `${testid}-download-with-code`.
export function askForCode(container, {testid, why, button, send}) {
  const input = h('input', {type: 'password', autocomplete: 'off', inputmode: 'numeric',
                            dataset: {testid: `${testid}-download-code`}});
  const go = async () => {
    let code;
    try {
      code = codeValue(input.value);
    } catch (error) {
      toast(error.message, 'error');
      return;
    }
    if (code === undefined) {
      toast(t('compare.giveCode'), 'error');
      return;
    }
    await send(code);
  };
  clear(container,
        h('p', {class: 'error', dataset: {testid: `${testid}-needs-code`}}, why),
        h('label', {class: 'code-line'}, t('compare.downloadCode'), input), ' ',
        h('button', {type: 'button', class: 'primary', dataset: {testid: `${testid}-download-with-code`}, onclick: go},
          button));
  input.focus();
}

export class DataSetView {
  constructor(container, hooks) {
    this.container = container;
    this.hooks = hooks;
    this.built = false;
    this.compare = new CompareView(hooks);
    this.report = new ReportCard();
  }

  build() {
    this.uploadButton = h('button', {type: 'button', class: 'primary', dataset: {testid: 'dataset-upload'},
                                     onclick: () => this.upload()}, t('compare.uploadFromDevice'));
    this.uploadCode = h('input', {type: 'password', autocomplete: 'off', inputmode: 'numeric',
                                  dataset: {testid: 'dataset-upload-code'}});
    this.uploadCodeLine = h('label', {class: 'code-line'}, t('compare.uploadCode'), this.uploadCode);
    this.fileInput = h('input', {type: 'file', accept: '.json,application/json', dataset: {testid: 'dataset-file'},
                                 onchange: () => this.download()});
    this.result = h('div', {class: 'dataset-result', dataset: {testid: 'dataset-result'}});
    this.downloadCard = h('div', {class: 'card'}, h('h2', {}, t('compare.download')),
                          h('p', {}, t('compare.downloadHint')),
                          h('label', {class: 'file'}, t('compare.dataSetFile'), this.fileInput));
    this.progress = new ProgressBar({testid: 'dataset-progress', onCancel: cancelTransfer});
    clear(this.container,
          h('div', {class: 'view-head'}, h('h1', {}, t('compare.title'))),
          h('div', {class: 'cards'},
            h('div', {class: 'card'}, h('h2', {}, t('compare.upload')),
              h('p', {}, t('compare.uploadHint')),
              this.uploadCodeLine, h('p', {}, this.uploadButton)),
            this.downloadCard, this.compare.card(), this.report.card()),
          this.progress.element, this.result, this.compare.area());
    this.built = currentLanguage();
  }

  show() {
    // Built again in another language (an open comparison is asked for again).
    if (this.built !== currentLanguage()) this.build();
    const online = this.hooks.online();
    // Offline the same button saves the configuration that is open.
    this.uploadButton.textContent = online ? t('compare.uploadFromDevice') : t('compare.saveConfiguration');
    this.uploadButton.disabled = false;
    this.uploadCodeLine.hidden = !online;
    const hasDefault = Boolean(this.hooks.session?.()?.dataSetCodeDefault);
    this.uploadCode.placeholder = hasDefault ? t('compare.codeDefault') : t('compare.codeRequired');
    this.compare.show(online);
  }

  async upload() {
    let code;
    try {
      code = this.hooks.online() ? codeValue(this.uploadCode.value) : undefined;
    } catch (error) {
      clear(this.result, h('p', {class: 'error', dataset: {testid: 'dataset-error'}}, error.message));
      return;
    }
    this.uploadButton.disabled = true;
    clear(this.result, h('p', {class: 'muted'}, t('compare.uploading')));
    try {
      const answer = await withProgress(this.progress, this.hooks.online() ? api.upload(code) : api.upload());
      const text = JSON.stringify(answer.dataSet, null, 2) + '\n';
      const url = URL.createObjectURL(new Blob([text], {type: 'application/json'}));
      const name = `data-set-${new Date().toISOString().replace(/[:.]/g, '-')}.json`;
      const link = h('a', {href: url, download: name, dataset: {testid: 'dataset-save'}}, t('compare.saveFile', {name}));
      clear(this.result, h('h2', {}, t('compare.uploadDone')), h('p', {}, link),
            h('details', {}, h('summary', {}, t('compare.transferReport')),
              h('pre', {class: 'json'}, prettyJson(answer.report))));
      link.click();
    } catch (error) {
      clear(this.result, h('p', {class: 'error', dataset: {testid: 'dataset-error'}}, t('compare.uploadFailed', {why: error.message})));
      if (error.body?.needsCode) this.uploadCode.focus();
    } finally {
      this.uploadButton.disabled = false;
    }
  }

  async download() {
    const file = this.fileInput.files?.[0];
    if (!file) return;
    const text = await file.text();
    this.fileInput.value = '';
    try {
      JSON.parse(text);
    } catch (error) {
      clear(this.result, h('p', {class: 'error', dataset: {testid: 'dataset-error'}}, t('compare.notJson', {file: file.name, why: error.message})));
      return;
    }
    await this.send(file.name, text);
  }

  async send(name, text, code) {
    clear(this.result, h('p', {class: 'muted'}, t('compare.downloading', {name})));
    try {
      const answer = await withProgress(this.progress, api.download(text, code));
      const verdicts = answer.verdicts ?? [];
      clear(this.result, h('h2', {dataset: {testid: 'dataset-done'}}, t('compare.downloadFinished', {name})),
            h('ul', {class: 'verdicts', dataset: {testid: 'dataset-verdicts'}},
              verdicts.length ? verdicts.map(verdictItem) : h('li', {}, t('compare.noVerdict'))),
            h('details', {}, h('summary', {}, t('compare.transferReport')),
              h('pre', {class: 'json'}, prettyJson(answer.report))));
      toast(t('compare.downloadDone'), 'ok');
      await this.hooks.afterChange?.();
    } catch (error) {
      if (error.body?.needsCode) {
        this.askCode(name, text, error.message);
        return;
      }
      // 422 the device or a hook refused, 502 the device did not answer:
      // what it had taken is read back and shown.
      const device = error.status === 422 || error.status === 502;
      const stopped = error.body?.report?.stopped !== undefined;
      const heading = device ? t(stopped || error.status === 502 ? 'compare.downloadStopped' : 'compare.downloadIncomplete') :
                               t('compare.downloadRefused');
      clear(this.result,
            h('p', {class: 'error', dataset: {testid: 'dataset-error'}}, `${heading}: ${error.message}`),
            error.body?.verdicts ?
              h('ul', {class: 'verdicts', dataset: {testid: 'dataset-verdicts'}}, error.body.verdicts.map(verdictItem)) : null,
            error.body?.readBack ? h('div', {}, h('h2', {}, t('compare.deviceHoldsNow')), readBackList(error.body.readBack)) : null,
            error.body?.report ?
              h('details', {}, h('summary', {}, t('compare.transferReport')),
                h('pre', {class: 'json'}, prettyJson(error.body.report))) : null);
      if (device) await this.hooks.afterChange?.();
    }
  }

  // The data set's code cannot unlock the device: one is asked for, masked.
  askCode(name, text, why) {
    askForCode(this.result, {testid: 'dataset', why: `${name}: ${why}`, button: t('compare.downloadWithCode'),
                             send: (code) => this.send(name, text, code)});
  }
}
