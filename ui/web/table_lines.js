// What the table editor knows of the linearisation table's lines, apart
// from the page: which lines the device uses, where the curve is not
// monotone, and the table as CSV. A line is {index, level, volume}; a value
// not read (or left empty) is null.

import {decimalSeparator} from './numbers.js';

export const TABLE_LINES = 32;

const filled = (line) => Number.isFinite(line.level) && Number.isFinite(line.volume);

// The lines the device uses: the first line and every later one that is not
// empty. As the device reads its table, a line of level 0 and volume 0
// after the first is an empty line, not a point of the curve (fewer than
// two lines in use is its warning W611).
export function linesInUse(lines) {
  return lines.filter((line, k) => filled(line) && (k === 0 || line.level !== 0 || line.volume !== 0));
}

// Where the curve of the lines in use is not monotone (the device takes the
// table and warns W601 "curve not monotone"): each line in use whose level
// does not rise above the line in use before it, or whose volume falls
// below it. [{index, previous, what: 'level'|'volume'}]
export function notMonotone(lines) {
  const used = linesInUse(lines);
  const faults = [];
  for (let k = 1; k < used.length; ++k) {
    const [before, line] = [used[k - 1], used[k]];
    if (line.level <= before.level) faults.push({index: line.index, previous: before.index, what: 'level'});
    else if (line.volume < before.volume) faults.push({index: line.index, previous: before.index, what: 'volume'});
  }
  return faults;
}

// A number as written in a language with this decimal separator.
export function numberText(value, decimal) {
  return decimal === ',' ? String(value).replace('.', ',') : String(value);
}

// The lines in use as CSV: a header naming the columns and their units,
// then level and volume of each line.
export function tableCsv(lines, {lang, levelHead, volumeHead}) {
  const decimal = decimalSeparator(lang);
  const separator = decimal === ',' ? ';' : ',';
  const rows = [[levelHead, volumeHead].join(separator)];
  for (const line of linesInUse(lines))
    rows.push([numberText(line.level, decimal), numberText(line.volume, decimal)].join(separator));
  return `${rows.join('\r\n')}\r\n`;
}

// A CSV file that cannot be taken: the line (from 1) and what is wrong
// (`reason` a text key of the table's texts, `values` its fillings).
export class CsvError extends Error {
  constructor(line, reason, values = {}) {
    super(`line ${line}: ${reason}`);
    this.line = line;
    this.reason = reason;
    this.values = values;
  }
}

const NUMBER = /^[+-]?(\d+([.,]\d*)?|[.,]\d+)([eE][+-]?\d+)?$/;

function unquoted(field) {
  const trimmed = field.trim();
  return trimmed.length >= 2 && trimmed.startsWith('"') && trimmed.endsWith('"') ? trimmed.slice(1, -1).trim() : trimmed;
}

// The unit a header field names in brackets ("Level [m]" → "m"), or null.
function headerUnit(field) {
  const match = /\[([^\]]*)\]\s*$/.exec(field);
  return match ? match[1].trim() : null;
}

// The table lines a CSV text gives, line 1 first, each {level, volume}: in
// either form (',' between fields and a decimal point, or ';' and a decimal
// comma or point). A header may come first; where it names units they must
// be the table's. Throws CsvError for the first line that cannot be taken.
export function parseCsv(text, {levelUnit, volumeUnit}) {
  const rows = text.replace(/^\uFEFF/, '').split(/\r\n|\n|\r/);
  const first = rows.find((row) => row.trim() !== '') ?? '';
  const separator = first.includes(';') ? ';' : ',';
  const lines = [];
  let headerSeen = false;
  for (const [k, row] of rows.entries()) {
    const number = k + 1;
    if (row.trim() === '') continue;
    const fields = row.split(separator).map(unquoted);
    if (!headerSeen && lines.length === 0 && !NUMBER.test(fields[0])) {
      headerSeen = true;
      if (fields.length !== 2) throw new CsvError(number, 'table.csvColumns', {count: fields.length});
      for (const [field, unit] of [[fields[0], levelUnit], [fields[1], volumeUnit]]) {
        const given = headerUnit(field);
        if (given !== null && unit && given !== unit) throw new CsvError(number, 'table.csvUnit', {given, unit});
      }
      continue;
    }
    if (fields.length !== 2) throw new CsvError(number, 'table.csvColumns', {count: fields.length});
    const values = fields.map((field) => {
      if (!NUMBER.test(field)) throw new CsvError(number, 'table.csvNumber', {text: field});
      return Number(field.replace(',', '.'));
    });
    if (lines.length === TABLE_LINES) throw new CsvError(number, 'table.csvTooMany', {max: TABLE_LINES});
    lines.push({level: values[0], volume: values[1]});
  }
  if (lines.length === 0) throw new CsvError(rows.length, 'table.csvEmpty');
  return lines;
}
