// The page's own words (buttons, headers, messages) in the languages of the
// language choice. Each part of the page adds its table of texts with
// addTexts({key: {en, de, fr, es, it, nl}}); t(key, {name: value}) gives the
// text in the chosen language ("{name}" filled in), English where a language
// has none. Device texts are not here: they come from the component.

import {currentLanguage} from './api.js';

const catalogue = new Map();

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
