// One variable as a row of the menu view: label, value in its display
// format and unit, and the edit control its type calls for (enumeration as
// a select, bit-enumeration as named flags, numbers and texts as inputs
// carrying the edit format and range). Writes go through the server, which
// runs the edit and write actions as the host does and answers with the
// value after and the variables it re-read.

import {api} from './api.js';
import {h, clear, tidy} from './dom.js';
import {showItem} from './panel.js';

const NUMERIC = new Set(['float', 'double', 'integer', 'unsigned', 'index', 'enumerated', 'bit-enumerated']);
const INTEGRAL = new Set(['integer', 'unsigned', 'index', 'enumerated', 'bit-enumerated']);

// A value the device has not given is "—", never the host's 0.
function valueText(value) {
  if (!value) return '';
  if (value.read === false) return '—';
  if (value.display !== undefined && value.display !== null && value.display !== '') return value.display;
  return value.raw === null || value.raw === undefined ? '—' : String(value.raw);
}

function rangeText(edit) {
  if (!edit) return '';
  const parts = [];
  if (edit.min !== undefined && edit.max !== undefined) parts.push(`${edit.min} … ${edit.max}`);
  else if (edit.min !== undefined) parts.push(`≥ ${edit.min}`);
  else if (edit.max !== undefined) parts.push(`≤ ${edit.max}`);
  if (edit.length !== undefined) parts.push(`up to ${edit.length} characters`);
  if (edit.format) parts.push(`format ${edit.format}`);
  return parts.join(', ');
}

export class VariableRow {
  // entry: the menu's entry ({name, label, readOnly, valid, value});
  // hooks.onWritten(answer) is told after every accepted write.
  constructor(entry, hooks = {}) {
    this.name = entry.name;
    this.entry = entry;
    this.hooks = hooks;
    this.variable = null;
    this.dirty = false;
    const testid = (part) => `${part}-${this.name}`;

    this.labelButton = h('button', {class: 'link label', type: 'button', dataset: {testid: testid('label')},
                                    title: 'Show the component answer', onclick: () => this.select()},
                         tidy(entry.label) || entry.name);
    this.badges = h('span', {class: 'badges'});
    this.display = h('span', {class: 'display', dataset: {testid: testid('value')}});
    this.unit = h('span', {class: 'unit', dataset: {testid: testid('unit')}});
    this.editor = h('div', {class: 'editor', dataset: {testid: testid('editor')}});
    this.writeButton = h('button', {type: 'button', class: 'primary small', disabled: true,
                                    dataset: {testid: testid('write')}, onclick: () => this.write()}, 'Write');
    this.readButton = h('button', {type: 'button', class: 'small', title: 'Read from the device',
                                   dataset: {testid: testid('read')}, onclick: () => this.read()}, 'Read');
    this.hint = h('div', {class: 'hint', dataset: {testid: testid('range')}});
    this.message = h('div', {class: 'message', dataset: {testid: testid('msg')}, role: 'status'});
    this.element = h('div', {class: 'entry entry-variable', dataset: {testid: testid('entry'), name: this.name,
                                                                     kind: 'variable'}},
                     h('div', {class: 'entry-label'}, this.labelButton, h('code', {class: 'name'}, this.name),
                       this.badges),
                     h('div', {class: 'entry-value'}, this.display, ' ', this.unit),
                     h('div', {class: 'entry-edit'}, this.editor, this.writeButton, this.readButton, this.hint),
                     this.message);
    this.applyEntry(entry);
  }

  get readOnly() {
    return Boolean(this.entry.readOnly || this.variable?.readOnly);
  }

  get valid() {
    return (this.variable?.valid ?? this.entry.valid) !== false;
  }

  // The menu's view of the entry changed (qualifier, validity, value).
  applyEntry(entry) {
    this.entry = {...this.entry, ...entry};
    if (entry.label) this.labelButton.textContent = tidy(entry.label);
    if (!this.variable && entry.value) this.showValue(entry.value);
    this.refreshState();
  }

  showValue(value) {
    this.display.textContent = valueText(value);
    this.unit.textContent = tidy(value?.unit);
    // Not read, or given before the connection was lost: shown greyed.
    this.display.classList.toggle('not-read', value?.read === false);
    this.display.classList.toggle('stale', Boolean(value?.stale));
    this.display.title = value?.read === false ? 'not read from the device' :
                         value?.stale ? 'the device\'s value before the connection was lost' : '';
  }

  refreshState() {
    const readOnly = this.readOnly;
    const valid = this.valid;
    this.element.classList.toggle('readonly', readOnly);
    this.element.classList.toggle('invalid', !valid);
    this.element.dataset.readonly = String(readOnly);
    this.element.dataset.valid = String(valid);
    const reason = this.variable?.reason ||
                   (this.entry.readOnly ? 'read-only in this menu' : this.variable?.readOnly ? 'the handling has no write' : '');
    clear(this.badges,
          readOnly ? h('span', {class: 'badge badge-ro', title: reason, dataset: {testid: `ro-${this.name}`}}, 'read-only') : null,
          !valid ? h('span', {class: 'badge badge-invalid', title: 'not valid in the current configuration'}, 'invalid') : null);
    this.element.title = readOnly && reason ? reason : '';
    for (const control of this.editor.querySelectorAll('input, select')) control.disabled = readOnly;
    this.writeButton.disabled = readOnly || !this.dirty;
    this.writeButton.hidden = readOnly;
  }

  // A fresh GET /api/variable answer (or the "variable" of a read/write).
  update(variable) {
    if (!variable) return;
    this.variable = variable;
    if (variable.label) this.labelButton.textContent = tidy(variable.label);
    this.labelButton.title = tidy(variable.help) || 'Show the component answer';
    this.showValue(variable.value);
    this.element.dataset.raw = JSON.stringify(variable.value?.raw ?? null);
    if (!this.dirty) this.buildEditor();
    this.refreshState();
  }

  buildEditor() {
    const v = this.variable;
    const onChange = () => {
      this.dirty = true;
      this.writeButton.disabled = this.readOnly;
      this.checkLocally();
    };
    const onKey = (event) => { if (event.key === 'Enter' && !this.readOnly) this.write(); };
    const testid = `edit-${this.name}`;
    let control;
    if (Array.isArray(v.enumeration) && v.enumeration.length && v.kind !== 'bit-enumerated') {
      const options = v.enumeration.map((e) => h('option', {value: String(e.value)}, `${tidy(e.text)}`));
      if (!v.enumeration.some((e) => e.value === v.value?.raw)) {
        options.unshift(h('option', {value: String(v.value?.raw ?? ''), disabled: true},
                          `${valueText(v.value)} (not in the list)`));
      }
      control = h('select', {dataset: {testid}, onchange: onChange}, options);
      control.value = String(v.value?.raw ?? '');
    } else if (Array.isArray(v.bits) && v.bits.length) {
      control = h('div', {class: 'bits', dataset: {testid}},
                  v.bits.map((bit) => h('label', {class: `bit${bit.set ? ' set' : ''}`},
                                        h('input', {type: 'checkbox', checked: Boolean(bit.set),
                                                    dataset: {mask: String(bit.mask)},
                                                    onchange: (event) => {
                                                      event.target.parentElement.classList.toggle('set', event.target.checked);
                                                      onChange();
                                                    }}),
                                        ` ${tidy(bit.text) || `0x${bit.mask.toString(16)}`}`)));
    } else {
      const edit = v.edit ?? {};
      // An access code is never shown: the field takes a new one.
      const masked = Boolean(v.value?.masked);
      const raw = masked ? '' : v.value?.raw;
      control = h('input', {type: masked ? 'password' : 'text', autocomplete: masked ? 'off' : undefined,
                            dataset: {testid}, value: raw === null || raw === undefined ? '' : String(raw),
                            inputmode: NUMERIC.has(v.kind) ? 'decimal' : undefined,
                            maxlength: edit.length !== undefined ? String(edit.length) : undefined,
                            placeholder: edit.format ?? '', title: rangeText(edit),
                            oninput: onChange, onkeydown: onKey});
    }
    clear(this.editor, control);
    this.hint.textContent = control.tagName === 'INPUT' ? rangeText(v.edit) : '';
  }

  // The value the control holds, as the kind of the variable wants it.
  controlValue() {
    const v = this.variable;
    const select = this.editor.querySelector('select');
    if (select) return Number(select.value);
    const boxes = this.editor.querySelectorAll('input[type=checkbox]');
    if (boxes.length) {
      let bits = 0;
      for (const box of boxes) if (box.checked) bits |= Number(box.dataset.mask);
      return bits >>> 0;
    }
    const text = this.editor.querySelector('input')?.value ?? '';
    if (!NUMERIC.has(v?.kind)) return text;
    const number = Number(text.trim().replace(',', '.'));
    if (text.trim() === '' || Number.isNaN(number)) throw new Error(`"${text}" is not a number`);
    if (INTEGRAL.has(v.kind) && !Number.isInteger(number)) throw new Error(`"${text}" is not a whole number`);
    return number;
  }

  // Marks an out-of-range entry before it is sent; the server decides.
  checkLocally() {
    const input = this.editor.querySelector('input[type=text]');
    if (!input) return;
    let problem = '';
    try {
      const value = this.controlValue();
      const edit = this.variable?.edit ?? {};
      if (typeof value === 'number') {
        if (edit.min !== undefined && value < edit.min) problem = `below the minimum ${edit.min}`;
        if (edit.max !== undefined && value > edit.max) problem = `above the maximum ${edit.max}`;
      }
    } catch (error) {
      problem = error.message;
    }
    input.classList.toggle('out-of-range', Boolean(problem));
    input.setCustomValidity(problem);
    input.title = problem || rangeText(this.variable?.edit);
  }

  setMessage(text, kind = 'info') {
    this.message.textContent = text;
    this.message.className = `message message-${kind}`;
    this.element.dataset.message = kind;
  }

  setBusy(busy) {
    this.element.classList.toggle('busy', busy);
    this.element.dataset.busy = String(busy);
  }

  select() {
    showItem('var', this.name, this.variable ?? this.entry);
  }

  async load() {
    try {
      this.update(await api.variable(this.name));
    } catch (error) {
      this.setMessage(error.message, 'error');
    }
  }

  async read() {
    this.setBusy(true);
    try {
      const answer = await api.read(this.name);
      this.dirty = false;
      this.update(answer.variable);
      this.setMessage('', 'info');
      showItem('var', this.name, answer.variable, {transfer: answer.transfer, actions: answer.actions});
      return answer;
    } catch (error) {
      if (error.body?.variable) this.update(error.body.variable);
      this.setMessage(`Read failed: ${error.message}`, 'error');
      return null;
    } finally {
      this.setBusy(false);
    }
  }

  async write() {
    if (this.readOnly) return;
    let value;
    try {
      value = this.controlValue();
    } catch (error) {
      this.setMessage(error.message, 'error');
      return;
    }
    this.setBusy(true);
    this.writeButton.disabled = true;
    try {
      const answer = await api.write(this.name, value, this.hooks.menu);
      this.dirty = false;
      this.update(answer.variable);
      const refreshed = answer.refreshed?.length ? `; re-read ${answer.refreshed.join(', ')}` : '';
      const notRefreshed = answer.notRefreshed?.length ?
        `; not re-read: ${answer.notRefreshed.map((r) => `${r.name} (${r.error})`).join(', ')}` : '';
      this.setMessage(answer.transfer ? `Written to the device${refreshed}${notRefreshed}.` :
                                        `Stored (no device)${refreshed}.`, notRefreshed ? 'warn' : 'ok');
      showItem('var', this.name, answer.variable, {transfer: answer.transfer, actions: answer.actions});
      await this.hooks.onWritten?.(answer, this);
    } catch (error) {
      this.writeButton.disabled = false;
      // 422 the device refused, 502 it did not answer: not written, and the
      // row shows the device's value (read back) instead of the one asked.
      const device = error.status === 422 || error.status === 502;
      if (error.body?.variable) {
        this.dirty = false;
        this.update(error.body.variable);
      }
      this.setMessage(device ? `Not written: ${error.message}` : `Refused: ${error.message}`, 'error');
    } finally {
      this.setBusy(false);
    }
  }
}
