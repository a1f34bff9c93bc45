// Numbers as a person reads and types them in the chosen language: a
// decimal comma in de, fr, es, it and nl, a point in en (and kt); a value
// shown in the variable's edit format (printf-style, as the description
// gives it), never as the raw double the host holds.

import {t} from './i18n.js';
import './texts_edits.js';

const COMMA_LANGUAGES = new Set(['de', 'fr', 'es', 'it', 'nl']);
export const INTEGRAL_KINDS = new Set(['integer', 'unsigned', 'index', 'enumerated', 'bit-enumerated']);
export const NUMERIC_KINDS = new Set(['float', 'double', ...INTEGRAL_KINDS]);

export function decimalSeparator(lang) {
  return COMMA_LANGUAGES.has(lang) ? ',' : '.';
}

function localised(text, lang) {
  return decimalSeparator(lang) === ',' ? text.replace('.', ',') : text;
}

// The shortest text that gives the same single-precision value back: the
// device holds reals as 32-bit floats.
function shortest(value) {
  for (let digits = 1; digits <= 17; ++digits) {
    const text = String(Number(value.toPrecision(digits)));
    if (Math.fround(Number(text)) === Math.fround(value)) return text;
  }
  return String(value);
}

const FORMAT = /^%?[-+ #0]*(\d*)(?:\.(\d+))?([a-zA-Z])$/;

// The value in a printf-style format ("9.3f", "%G", ".4f", "5u", "x"),
// without the padding a fixed-width display needed; the shortest exact
// text for a format this page does not know or none.
export function formatNumber(value, format, lang) {
  if (typeof value !== 'number' || !Number.isFinite(value)) return value === null || value === undefined ? '' : String(value);
  const match = FORMAT.exec((format ?? '').trim());
  const precision = match?.[2] === undefined ? undefined : Number(match[2]);
  let text;
  switch (match?.[3]) {
    case 'f': case 'F':
      text = value.toFixed(Math.min(precision ?? 6, 20));
      break;
    case 'e': case 'E':
      text = value.toExponential(Math.min(precision ?? 6, 20));
      break;
    case 'g': case 'G':
      text = String(Number(value.toPrecision(Math.max(1, Math.min(precision ?? 6, 21)))));
      break;
    case 'd': case 'i': case 'u':
      text = String(Math.round(value));
      break;
    case 'x': case 'X':
      return Number.isInteger(value) && value >= 0 ? `0x${value.toString(16).toUpperCase()}` : shortest(value);
    default:
      text = Number.isInteger(value) ? String(value) : shortest(value);
  }
  return localised(text, lang);
}

// A number typed in the field → {value} or {error: why, in words}. Whole
// numbers may be typed in hexadecimal ("0x10"); a real is typed in the
// language's decimals only.
export function parseNumber(text, kind, lang) {
  const typed = (text ?? '').trim();
  const integral = INTEGRAL_KINDS.has(kind);
  if (typed === '') return {error: t('edits.notANumber', {text})};
  if (/^[+-]?0x[0-9a-f]+$/i.test(typed)) {
    if (!integral) return {error: t('edits.hexReal')};
    const value = parseInt(typed, 16);
    return Number.isSafeInteger(value) ? {value} : {error: t('edits.outOfRange')};
  }
  if (/x/i.test(typed) && !integral) return {error: t('edits.hexReal')};
  const separator = decimalSeparator(lang);
  const other = separator === ',' ? '.' : ',';
  const escaped = separator === '.' ? '\\.' : ',';
  const syntax = new RegExp(`^[+-]?(\\d+(${escaped}\\d*)?|${escaped}\\d+)(e[+-]?\\d+)?$`, 'i');
  if (!syntax.test(typed)) {
    if (typed.includes(other)) return {error: t('edits.useSeparator', {separator})};
    return {error: t('edits.notANumber', {text: typed})};
  }
  const value = Number(typed.replace(separator, '.'));
  if (!Number.isFinite(value)) return {error: t('edits.outOfRange')};
  if (integral && !Number.isInteger(value)) return {error: t('edits.notWhole', {text: typed})};
  if (integral && !Number.isSafeInteger(value)) return {error: t('edits.outOfRange')};
  return {value};
}
