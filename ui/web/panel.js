// The side panel: for the selected item, what the component answered and
// the host calls made to compute it, plus the last transfer of that item.

import {api} from './api.js';
import {h, clear, prettyJson} from './dom.js';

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
        h('h2', {}, 'Details'),
        h('div', {class: 'panel-title', dataset: {testid: 'panel-title', kind, name}},
          h('span', {class: 'kind'}, kind), ' ', h('code', {}, name)),
        section('Component answer', 'panel-component', answer?.component),
        section(`Host calls${Array.isArray(calls) ? ` (${calls.length})` : ''}`, 'panel-calls', calls, false),
        transfer ? section('Last exchange with the device', 'panel-transfer', transfer, false) : null);
}

// Asks the server for an item's component answer and host calls.
export async function loadItem(kind, name) {
  selected = {kind, name};
  try {
    const answer = await api.item(kind, name);
    if (selected?.name === name && selected?.kind === kind) showItem(kind, name, answer);
  } catch (error) {
    clear(panel(), h('h2', {}, 'Details'),
          h('div', {class: 'panel-title'}, h('span', {class: 'kind'}, kind), ' ', h('code', {}, name)),
          h('p', {class: 'error', dataset: {testid: 'panel-error'}}, error.message));
  }
}

export function selectedItem() {
  return selected;
}
