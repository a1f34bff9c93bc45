// The device methods a person starts by hand. Restart and the flag reset
// are on no menu of the tree, so the page offers them here together with
// the table transfers.

import {api} from './api.js';
import {h, clear, tidy, toast} from './dom.js';
import {runMethod} from './methods.js';
import {t} from './i18n.js';
import './texts_methods.js';

const USER_METHODS = [
  'Restart_Device',
  'Reset_Config_changed_Flag',
  '__QVR__ResetCCFMethod',
  'ReadTableFromDevice_StdLin',
  'WriteTableToDevice_StdLin',
];

// The label in the page's language as the server gives it (the component's
// text for the language, or the host's word where it has only English).
export async function methodLabel(name) {
  try {
    const answer = await api.item('method', name);
    return tidy(answer?.label) || name;
  } catch {
    return name;
  }
}

export class MethodsView {
  constructor(container, hooks) {
    this.container = container;
    this.hooks = hooks;
  }

  async show() {
    const labels = await Promise.all(USER_METHODS.map(methodLabel));
    clear(this.container,
          h('div', {class: 'view-head'}, h('h1', {}, t('page.methods.heading'))),
          h('p', {class: 'muted'}, t('page.methods.hint')),
          h('div', {class: 'method-list'},
            USER_METHODS.map((name, i) =>
              h('div', {class: 'card method-card'},
                h('button', {type: 'button', class: 'method-button', dataset: {testid: `run-${name}`},
                             disabled: !this.hooks.online(), onclick: () => this.run(name, labels[i])},
                  `▶ ${labels[i]}`),
                h('code', {class: 'name'}, name)))));
  }

  async run(name, label) {
    try {
      await runMethod(name, {label, tableProgress: name.includes('Table')});
    } catch (error) {
      toast(`${label}: ${t('page.methods.notStarted', {reason: error.message})}`, 'error');
    }
  }
}
