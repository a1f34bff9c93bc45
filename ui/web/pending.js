// The person's edits that are not written yet, page-wide: one per variable
// (a variable shown in two rows or two menus is one edit), with the menu it
// was edited from and the raw value the page showed ("seen"). The menus
// holding edits are marked in the tree, up to the root; leaving a menu or
// a view with edits, or the page, asks first.

import {h} from './dom.js';
import {t} from './i18n.js';
import './texts_edits.js';

const edits = new Map();  // name → {name, label, menu, value?, problem?, text, seen}
const listeners = new Set();

document.head.append(h('link', {rel: 'stylesheet', href: './edits.css'}));

export function pendingEdit(name) {
  return edits.get(name);
}

export function pendingEdits() {
  return [...edits.values()];
}

export function pendingCount() {
  return edits.size;
}

// Told (name or null for all) whenever an edit is made, changed or dropped.
export function onPendingChange(listener) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

function changed(name) {
  markTree();
  for (const listener of listeners) listener(name);
}

// edit null drops the variable's edit.
export function setPending(name, edit) {
  if (edit) edits.set(name, {...edit, name});
  else if (!edits.delete(name)) return;
  changed(name);
}

export function discardAll() {
  if (!edits.size) return;
  edits.clear();
  changed(null);
}

// The tree's labels of the menus with edits, and of the menus above them.
function markTree() {
  const tree = document.getElementById('tree');
  if (!tree) return;
  const menus = new Set(pendingEdits().map((e) => e.menu));
  for (const label of tree.querySelectorAll('.tree-label[data-pending]')) delete label.dataset.pending;
  for (const label of tree.querySelectorAll('.tree-label')) {
    if (!menus.has(label.dataset.name)) continue;
    for (let item = label.closest('li'); item && tree.contains(item); item = item.parentElement.closest('li')) {
      const above = item.querySelector(':scope > .tree-row .tree-label');
      if (above) above.dataset.pending = above === label ? 'here' : 'below';
    }
  }
}
document.getElementById('tree')?.addEventListener('tree-rendered', markTree);

// Asks before leaving (menu: the menu being left, its edits count; none:
// every edit counts). True when the person goes on (keeping the edits or
// discarding them), false to stay.
export function mayLeave(menu = null) {
  const count = menu ? pendingEdits().filter((e) => e.menu === menu).length : edits.size;
  if (!count) return Promise.resolve(true);
  return new Promise((resolve) => {
    const dialog = h('dialog', {class: 'edits-leave', dataset: {testid: 'edits-leave'}});
    const answer = (goOn, discard) => () => {
      if (discard) discardAll();
      dialog.close();
      dialog.remove();
      resolve(goOn);
    };
    dialog.append(h('p', {}, t('edits.leaveTitle', {n: count})),
                  h('div', {class: 'edits-leave-buttons'},
                    h('button', {type: 'button', dataset: {testid: 'edits-leave-keep'}, onclick: answer(true, false)},
                      t('edits.leaveKeep')),
                    h('button', {type: 'button', dataset: {testid: 'edits-leave-discard'}, onclick: answer(true, true)},
                      t('edits.leaveDiscard')),
                    h('button', {type: 'button', class: 'primary', dataset: {testid: 'edits-leave-stay'},
                                 onclick: answer(false, false)}, t('edits.leaveStay'))));
    dialog.addEventListener('cancel', (event) => {
      event.preventDefault();
      answer(false, false)();
    });
    document.body.append(dialog);
    dialog.showModal();
  });
}

// Closing or reloading the page with edits: the browser asks.
window.addEventListener('beforeunload', (event) => {
  if (!edits.size) return;
  event.preventDefault();
  event.returnValue = t('edits.pending', {n: edits.size});
});
