// The page's own words (buttons, headers, messages) in the languages of the
// language choice. Each part of the page adds its table of texts with
// addTexts({key: {en, de, fr, es, it, nl}}); t(key, {name: value}) gives the
// text in the chosen language ("{name}" filled in), English where a language
// has none (the test language "kt" shows the English page texts). Device
// texts are not here: they come from the component.

import {currentLanguage} from './api.js';

const catalogue = new Map();

// The languages every page text is given in.
export const PAGE_LANGUAGES = ['en', 'de', 'fr', 'es', 'it', 'nl'];

export function addTexts(table) {
  for (const [key, texts] of Object.entries(table)) {
    if (catalogue.has(key)) throw new Error(`page text "${key}" is defined twice`);
    catalogue.set(key, texts);
  }
}

export function t(key, values = {}) {
  const texts = catalogue.get(key);
  if (!texts) throw new Error(`no page text "${key}"`);
  const text = texts[currentLanguage()] ?? texts.en;
  return text.replace(/\{(\w+)\}/g, (whole, name) => (name in values ? String(values[name]) : whole));
}

// The keys and their texts, for the page test that every key has every language.
export function allTexts() {
  return catalogue;
}

// The fixed texts of the page's HTML in the chosen language: an element's
// data-i18n names the key of its text, data-i18n-title, -placeholder and
// -aria-label those of its attributes.
const ATTRIBUTES = {i18nTitle: 'title', i18nPlaceholder: 'placeholder', i18nAriaLabel: 'aria-label'};

export function translatePage(root = document) {
  for (const element of root.querySelectorAll('[data-i18n], [data-i18n-title], [data-i18n-placeholder], [data-i18n-aria-label]')) {
    if (element.dataset.i18n) element.textContent = t(element.dataset.i18n);
    for (const [data, attribute] of Object.entries(ATTRIBUTES)) {
      if (element.dataset[data]) element.setAttribute(attribute, t(element.dataset[data]));
    }
  }
}
