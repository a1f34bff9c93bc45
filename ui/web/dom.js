// Small helpers to build the page from data without a framework.

import {t} from './i18n.js';
import './texts_page.js';

// h('div', {class: 'x', dataset: {testid: 'y'}, onclick}, child, 'text', ...)
export function h(tag, attributes = {}, ...children) {
  const element = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes ?? {})) {
    if (value === undefined || value === null || value === false) continue;
    if (key === 'dataset') {
      Object.assign(element.dataset, value);
    } else if (key.startsWith('on') && typeof value === 'function') {
      element.addEventListener(key.slice(2), value);
    } else if (key === 'class') {
      element.className = value;
    } else if (key in element && typeof value !== 'string') {
      element[key] = value;
    } else {
      element.setAttribute(key, value === true ? '' : value);
    }
  }
  append(element, children);
  return element;
}

function append(element, children) {
  for (const child of children.flat(Infinity)) {
    if (child === undefined || child === null || child === false) continue;
    element.append(child instanceof Node ? child : document.createTextNode(String(child)));
  }
}

export function clear(element, ...children) {
  element.replaceChildren();
  append(element, children);
  return element;
}

// Labels of the description keep the blanks a fixed-width display needed.
export function tidy(text) {
  return (text ?? '').toString().trim();
}

export function prettyJson(value) {
  return value === undefined ? t('page.none') : JSON.stringify(value, null, 2);
}

// A short note that disappears again: for results that need no dialog.
export function toast(message, kind = 'info') {
  const box = document.getElementById('toasts');
  const note = h('div', {class: `toast toast-${kind}`, role: 'status', dataset: {testid: 'toast'}}, message);
  box.append(note);
  setTimeout(() => note.remove(), kind === 'error' ? 8000 : 4000);
}

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
