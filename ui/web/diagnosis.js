// Diagnosis: device status and additional status bits by name, the actual
// and last error, and the configuration-changed flag with its reset method.

import {api} from './api.js';
import {h, clear, tidy, toast} from './dom.js';
import {runMethod} from './methods.js';
import {methodLabel} from './device_methods.js';
import {t} from './i18n.js';
import './texts_diagnosis.js';

function bitList(bits, testid, describe) {
  if (!bits?.length) return h('p', {class: 'muted'}, t('page.diagnosis.noBits'));
  return h('ul', {class: 'status-bits', dataset: {testid}},
           bits.map((bit) => h('li', {class: bit.set ? 'set' : '', dataset: {set: String(Boolean(bit.set))}},
                               h('span', {class: 'led'}), h('span', {class: 'where'}, describe(bit)),
                               ' ', tidy(bit.text))));
}

export class DiagnosisView {
  constructor(container, hooks) {
    this.container = container;
    this.hooks = hooks;
  }

  async show() {
    const heading = () => h('h1', {}, t('page.diagnosis.heading'));
    const readAgain = (testid) => h('button', {type: 'button', dataset: {testid}, onclick: () => this.show()},
                                    t('page.diagnosis.readAgain'));
    clear(this.container, h('div', {class: 'view-head'}, heading()),
          h('p', {class: 'muted'}, t('page.diagnosis.reading')));
    let d;
    try {
      d = await api.diagnosis();
    } catch (error) {
      clear(this.container, h('div', {class: 'view-head'}, heading(), h('div', {class: 'spacer'}),
                              readAgain('diagnosis-retry')),
            h('p', {class: 'error', dataset: {testid: 'diagnosis-error'}}, error.message));
      return;
    }
    const reset = d.resetMethod ?
      h('button', {type: 'button', class: 'primary', dataset: {testid: 'diagnosis-reset'},
                   onclick: () => this.reset(d.resetMethod)}, t('page.diagnosis.resetFlag')) : null;
    clear(this.container,
          h('div', {class: 'view-head'}, heading(), h('div', {class: 'spacer'}), readAgain('diagnosis-refresh')),
          h('div', {class: 'cards'},
            h('div', {class: 'card', dataset: {testid: 'diagnosis-errors'}},
              h('h2', {}, t('page.diagnosis.errors')),
              h('dl', {},
                h('dt', {}, t('page.diagnosis.actualError')),
                h('dd', {dataset: {testid: 'actual-error'}}, tidy(d.actualError) || '—'),
                h('dt', {}, t('page.diagnosis.lastError')),
                h('dd', {dataset: {testid: 'last-error'}}, tidy(d.lastError) || '—'))),
            h('div', {class: `card ${d.configChanged ? 'card-warn' : ''}`, dataset: {testid: 'config-changed',
                                                                                     changed: String(Boolean(d.configChanged))}},
              h('h2', {}, t('page.diagnosis.configChanged')),
              h('p', {}, t(d.configChanged ? 'page.diagnosis.changedYes' : 'page.diagnosis.changedNo')),
              reset,
              d.resetMethod ? h('p', {class: 'muted dev-only'}, t('page.diagnosis.runs', {method: d.resetMethod})) : null)),
          h('div', {class: 'cards'},
            h('div', {class: 'card'}, h('h2', {}, t('page.diagnosis.deviceStatus')),
              bitList(d.deviceStatus, 'device-status', (bit) => t('page.diagnosis.bit', {bit: bit.bit}))),
            h('div', {class: 'card'}, h('h2', {}, t('page.diagnosis.additionalStatus')),
              bitList(d.additionalStatus, 'additional-status',
                      (bit) => t('page.diagnosis.byteBit', {byte: bit.byte, bit: bit.bit})))));
  }

  async reset(method) {
    try {
      await runMethod(method, {label: await methodLabel(method)});
    } catch (error) {
      toast(t('page.diagnosis.resetNotStarted', {reason: error.message}), 'error');
    }
    await this.show();
  }
}
