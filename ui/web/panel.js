// The side panel: for the selected item, what the component answered and
// the host calls made to compute it, plus the last transfer of that item.

import {api} from './api.js';
import {h, clear, prettyJson} from './dom.js';
import {t} from './i18n.js';
import './texts_page.js';

const panel = () => document.getElementById('panel');
let selected = null;

function section(title, testid, value, open = true) {
  return h('details', {class: 'panel-section', open},
           h('summary', {}, title),
           h('pre', {class: 'json', dataset: {testid}}, prettyJson(value)));
}

// Shows an answer the page already has (a variable's GET answer).
export function showItem(kind, name, answer, transfer) {
  selected = {kind, name};
  const calls = answer?.calls;
  clear(panel(),
        h('h2', {}, t('page.details')),
        h('div', {class: 'panel-title', dataset: {testid: 'panel-title', kind, name}},
          h('span', {class: 'kind'}, kind), ' ', h('code', {}, name)),
        section(t('page.panelComponent'), 'panel-component', answer?.component),
        section(t('page.panelCalls', {count: Array.isArray(calls) ? calls.length : 0}), 'panel-calls', calls, false),
        transfer ? section(t('page.panelTransfer'), 'panel-transfer', transfer, false) : null);
}

// Whether the developer view is on (the switch in the header).
export const developerView = () => document.body.dataset.developer === 'true';

// Asks the server for an item's component answer and host calls; only the
// developer view shows them, so only then.
export async function loadItem(kind, name) {
  selected = {kind, name};
  if (!developerView()) return;
  try {
    const answer = await api.item(kind, name);
    if (selected?.name === name && selected?.kind === kind) showItem(kind, name, answer);
  } catch (error) {
    clear(panel(), h('h2', {}, t('page.details')),
          h('div', {class: 'panel-title'}, h('span', {class: 'kind'}, kind), ' ', h('code', {}, name)),
          h('p', {class: 'error', dataset: {testid: 'panel-error'}}, error.message));
  }
}

export function selectedItem() {
  return selected;
}

// The developer view was switched on: the selected item's answer, fresh.
export function showSelected() {
  if (selected) loadItem(selected.kind, selected.name);
}
