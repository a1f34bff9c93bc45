// Data sets: upload (device → file the page offers to save) and download
// (file → device), with the report and the download hooks' verdicts.

import {api} from './api.js';
import {h, clear, prettyJson, toast} from './dom.js';

// One hook's verdict: which hook, and __QVR__abort_process in words after it.
function verdictItem(v) {
  return h('li', {}, h('code', {}, v.hook), `: ${v.verdict}`);
}

export class DataSetView {
  constructor(container, hooks) {
    this.container = container;
    this.hooks = hooks;
    this.built = false;
  }

  build() {
    this.uploadButton = h('button', {type: 'button', class: 'primary', dataset: {testid: 'dataset-upload'},
                                     onclick: () => this.upload()}, 'Upload from device');
    this.fileInput = h('input', {type: 'file', accept: '.json,application/json', dataset: {testid: 'dataset-file'},
                                 onchange: () => this.download()});
    this.result = h('div', {class: 'dataset-result', dataset: {testid: 'dataset-result'}});
    clear(this.container,
          h('div', {class: 'view-head'}, h('h1', {}, 'Data set')),
          h('div', {class: 'cards'},
            h('div', {class: 'card'}, h('h2', {}, 'Upload'),
              h('p', {}, 'Reads the parameters from the device and offers them as a JSON file.'), this.uploadButton),
            h('div', {class: 'card'}, h('h2', {}, 'Download'),
              h('p', {}, 'Writes a stored data set into the device. The download hooks may refuse it.'),
              h('label', {class: 'file'}, 'Data set file: ', this.fileInput))),
          this.result);
    this.built = true;
  }

  show() {
    if (!this.built) this.build();
    // Offline the same button saves the configuration that is open.
    this.uploadButton.textContent = this.hooks.online() ? 'Upload from device' : 'Save the configuration';
    this.uploadButton.disabled = false;
  }

  async upload() {
    this.uploadButton.disabled = true;
    clear(this.result, h('p', {class: 'muted'}, 'Uploading…'));
    try {
      const answer = await api.upload();
      const text = JSON.stringify(answer.dataSet, null, 2) + '\n';
      const url = URL.createObjectURL(new Blob([text], {type: 'application/json'}));
      const name = `data-set-${new Date().toISOString().replace(/[:.]/g, '-')}.json`;
      const link = h('a', {href: url, download: name, dataset: {testid: 'dataset-save'}}, `Save ${name}`);
      clear(this.result, h('h2', {}, 'Upload done'), h('p', {}, link),
            h('details', {}, h('summary', {}, 'Report'), h('pre', {class: 'json'}, prettyJson(answer.report))));
      link.click();
    } catch (error) {
      clear(this.result, h('p', {class: 'error', dataset: {testid: 'dataset-error'}}, `Upload failed: ${error.message}`));
    } finally {
      this.uploadButton.disabled = false;
    }
  }

  async download() {
    const file = this.fileInput.files?.[0];
    if (!file) return;
    const text = await file.text();
    try {
      JSON.parse(text);
    } catch (error) {
      clear(this.result, h('p', {class: 'error', dataset: {testid: 'dataset-error'}}, `${file.name} is not JSON: ${error.message}`));
      return;
    }
    clear(this.result, h('p', {class: 'muted'}, `Downloading ${file.name}…`));
    try {
      const answer = await api.download(text);
      const verdicts = answer.verdicts ?? [];
      clear(this.result, h('h2', {}, `Download of ${file.name}`),
            h('ul', {class: 'verdicts', dataset: {testid: 'dataset-verdicts'}},
              verdicts.length ? verdicts.map(verdictItem) : h('li', {}, 'No verdict from the download hooks.')),
            h('details', {}, h('summary', {}, 'Report'), h('pre', {class: 'json'}, prettyJson(answer.report))));
      toast('Download finished.', 'ok');
      await this.hooks.afterChange?.();
    } catch (error) {
      clear(this.result, h('p', {class: 'error', dataset: {testid: 'dataset-error'}}, `Download refused: ${error.message}`),
            error.body?.verdicts ? h('ul', {class: 'verdicts'}, error.body.verdicts.map(verdictItem)) : null);
    } finally {
      this.fileInput.value = '';
    }
  }
}
