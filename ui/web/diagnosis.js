// Diagnosis: device status and additional status bits by name, the actual
// and last error, and the configuration-changed flag with its reset method.

import {api} from './api.js';
import {h, clear, tidy, toast} from './dom.js';
import {runMethod} from './methods.js';

function bitList(bits, testid, describe) {
  if (!bits?.length) return h('p', {class: 'muted'}, 'No bits reported.');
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
    clear(this.container, h('div', {class: 'view-head'}, h('h1', {}, 'Diagnosis')),
          h('p', {class: 'muted'}, 'Reading the status from the device…'));
    let d;
    try {
      d = await api.diagnosis();
    } catch (error) {
      clear(this.container, h('div', {class: 'view-head'}, h('h1', {}, 'Diagnosis'), h('div', {class: 'spacer'}),
                              h('button', {type: 'button', onclick: () => this.show()}, 'Read again')),
            h('p', {class: 'error', dataset: {testid: 'diagnosis-error'}}, error.message));
      return;
    }
    const reset = d.resetMethod ?
      h('button', {type: 'button', class: 'primary', dataset: {testid: 'diagnosis-reset'},
                   onclick: () => this.reset(d.resetMethod)}, 'Reset the flag') : null;
    clear(this.container,
          h('div', {class: 'view-head'}, h('h1', {}, 'Diagnosis'), h('div', {class: 'spacer'}),
            h('button', {type: 'button', dataset: {testid: 'diagnosis-refresh'}, onclick: () => this.show()},
              'Read again')),
          h('div', {class: 'cards'},
            h('div', {class: 'card', dataset: {testid: 'diagnosis-errors'}},
              h('h2', {}, 'Errors'),
              h('dl', {},
                h('dt', {}, 'Actual error'), h('dd', {dataset: {testid: 'actual-error'}}, tidy(d.actualError) || '—'),
                h('dt', {}, 'Last error'), h('dd', {dataset: {testid: 'last-error'}}, tidy(d.lastError) || '—'))),
            h('div', {class: `card ${d.configChanged ? 'card-warn' : ''}`, dataset: {testid: 'config-changed',
                                                                                     changed: String(Boolean(d.configChanged))}},
              h('h2', {}, 'Configuration changed'),
              h('p', {}, d.configChanged ? 'The configuration of the device has changed.' :
                                           'The configuration-changed flag is clear.'),
              reset, d.resetMethod ? h('p', {class: 'muted'}, 'Runs ', h('code', {}, d.resetMethod), '.') : null)),
          h('div', {class: 'cards'},
            h('div', {class: 'card'}, h('h2', {}, 'Device status'),
              bitList(d.deviceStatus, 'device-status', (bit) => `bit ${bit.bit}`)),
            h('div', {class: 'card'}, h('h2', {}, 'Additional status'),
              bitList(d.additionalStatus, 'additional-status', (bit) => `byte ${bit.byte} bit ${bit.bit}`))));
  }

  async reset(method) {
    try {
      await runMethod(method);
    } catch (error) {
      toast(`${method}: ${error.message}`, 'error');
    }
    await this.show();
  }
}
