// One variable as a row of the menu view: label, value in its display
// format and unit, and the edit control its type calls for (enumeration as
// a select, bit-enumeration as named flags, numbers and texts as inputs in
// the edit format, typed as the chosen language writes numbers), with its
// range or choices beside it. An edit is held as pending (pending.js) until
// the menu view writes all pending edits together; the row then shows the
// device's answer to it.

import {api, currentLanguage} from './api.js';
import {h, clear, tidy} from './dom.js';
import {t} from './i18n.js';
import {showItem} from './panel.js';
import {formatNumber, parseNumber, NUMERIC_KINDS} from './numbers.js';
import {pendingEdit, setPending} from './pending.js';
import './texts_edits.js';

// A value the device has not given is "—", never the host's 0.
export function valueText(value) {
  if (!value) return '';
  if (value.read === false) return '—';
  if (value.display !== undefined && value.display !== null && value.display !== '') return value.display;
  return value.raw === null || value.raw === undefined ? '—' : String(value.raw);
}

// The value a pending edit was made against, as the server compares it:
// none when nothing was shown (masked, not read).
export function seenOf(value) {
  return value?.masked || value?.read === false ? null : value?.raw ?? null;
}

// The value with its unit, as a message names it.
export function valueWithUnit(value) {
  if (value?.read === false) return t('edits.notReadBack');
  return `${tidy(valueText(value))} ${tidy(value?.unit)}`.trim();
}

function decimalsOf(format) {
  const match = /\.(\d+)[fFeE]$/.exec((format ?? '').trim());
  return match ? Number(match[1]) : undefined;
}

// What the field takes, shown beside it: range (in the language's numbers,
// with the unit), choices, length.
function hintText(variable) {
  const edit = variable.edit ?? {};
  const lang = currentLanguage();
  if (Array.isArray(variable.bits) && variable.bits.length) return t('edits.flags', {n: variable.bits.length});
  if (Array.isArray(variable.enumeration) && variable.enumeration.length) {
    return t('edits.choices', {n: variable.enumeration.length});
  }
  const parts = [];
  const unit = tidy(variable.value?.unit);
  const bound = (n) => `${formatNumber(n, '', lang)}${unit ? ` ${unit}` : ''}`;
  if (edit.min !== undefined && edit.max !== undefined) parts.push(t('edits.range', {min: bound(edit.min), max: bound(edit.max)}));
  else if (edit.min !== undefined) parts.push(t('edits.atLeast', {min: bound(edit.min)}));
  else if (edit.max !== undefined) parts.push(t('edits.atMost', {max: bound(edit.max)}));
  if (edit.length !== undefined) parts.push(t('edits.length', {n: edit.length}));
  const decimals = decimalsOf(edit.format);
  if (variable.kind === 'float' && decimals !== undefined) parts.push(t('edits.decimals', {n: decimals}));
  return parts.join(' · ');
}

export class VariableRow {
  // entry: the menu's entry ({name, label, readOnly, valid, value});
  // options.menu: the menu shown; options.occurrence: 2, 3, … for a
  // variable the menu lists again (its test ids get "~2", …).
  constructor(entry, options = {}) {
    this.name = entry.name;
    this.entry = entry;
    this.menu = options.menu;
    this.key = options.occurrence > 1 ? `${entry.name}~${options.occurrence}` : entry.name;
    this.variable = null;
    const testid = (part) => `${part}-${this.key}`;

    this.labelButton = h('button', {class: 'link label', type: 'button', dataset: {testid: testid('label')},
                                    title: t('edits.showComponent'), onclick: () => this.select()},
                         tidy(entry.label) || entry.name);
    this.badges = h('span', {class: 'badges'});
    this.display = h('span', {class: 'display', dataset: {testid: testid('value')}});
    this.unit = h('span', {class: 'unit', dataset: {testid: testid('unit')}});
    this.editor = h('div', {class: 'editor', dataset: {testid: testid('editor')}});
    this.undoButton = h('button', {type: 'button', class: 'small', hidden: true, title: t('edits.undoTitle'),
                                   dataset: {testid: testid('undo')}, onclick: () => this.undo()}, t('edits.undo'));
    this.readButton = h('button', {type: 'button', class: 'small', title: t('edits.readTitle'),
                                   dataset: {testid: testid('read')}, onclick: () => this.read()}, t('edits.read'));
    this.hint = h('div', {class: 'edit-hint', dataset: {testid: testid('range')}});
    this.message = h('div', {class: 'message', dataset: {testid: testid('msg')}, role: 'status'});
    this.element = h('div', {class: 'entry entry-variable', dataset: {testid: testid('entry'), name: this.name,
                                                                     kind: 'variable'}},
                     h('div', {class: 'entry-label'}, this.labelButton, h('code', {class: 'name'}, this.name),
                       this.badges),
                     h('div', {class: 'entry-value'}, this.display, ' ', this.unit),
                     h('div', {class: 'entry-edit'}, this.editor, this.undoButton, this.readButton, this.hint),
                     this.message);
    this.applyEntry(entry);
  }

  get label() {
    return tidy(this.variable?.label ?? this.entry.label) || this.name;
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
    this.display.title = value?.read === false ? t('edits.notReadTitle') : value?.stale ? t('edits.staleTitle') : '';
  }

  refreshState() {
    const readOnly = this.readOnly;
    const valid = this.valid;
    const pending = Boolean(pendingEdit(this.name));
    this.element.classList.toggle('readonly', readOnly);
    this.element.classList.toggle('invalid', !valid);
    this.element.classList.toggle('pending', pending);
    this.element.dataset.readonly = String(readOnly);
    this.element.dataset.valid = String(valid);
    this.element.dataset.pending = String(pending);
    const reason = this.variable?.reason ? t('edits.noWrite') :
                   this.entry.readOnly ? t('edits.readOnlyInMenu') : this.variable?.readOnly ? t('edits.noWrite') : '';
    clear(this.badges,
          pending ? h('span', {class: 'badge badge-changed', dataset: {testid: `changed-${this.key}`}}, t('edits.changed')) : null,
          readOnly ? h('span', {class: 'badge badge-ro', title: reason, dataset: {testid: `ro-${this.key}`}}, t('edits.readOnly')) : null,
          !valid ? h('span', {class: 'badge badge-invalid', title: t('edits.invalidTitle')}, t('edits.invalidBadge')) : null);
    this.element.title = readOnly && reason ? reason : '';
    for (const control of this.editor.querySelectorAll('input, select')) control.disabled = readOnly;
    this.undoButton.hidden = !pending;
  }

  // A fresh view of the variable (GET /api/variable, or from a write's answer).
  update(variable) {
    if (!variable) return;
    this.variable = variable;
    if (variable.label) this.labelButton.textContent = tidy(variable.label);
    this.labelButton.title = tidy(variable.help) || t('edits.showComponent');
    this.showValue(variable.value);
    this.element.dataset.raw = JSON.stringify(variable.value?.raw ?? null);
    this.buildEditor();
    this.refreshState();
  }

  // The field as the person left it: the pending edit, else the value.
  buildEditor() {
    const v = this.variable;
    const edit = pendingEdit(this.name);
    const testid = `edit-${this.key}`;
    const onChange = () => this.edited();
    let control;
    if (Array.isArray(v.enumeration) && v.enumeration.length && v.kind !== 'bit-enumerated') {
      const options = v.enumeration.map((e) => h('option', {value: String(e.value)}, `${tidy(e.text)}`));
      if (!v.enumeration.some((e) => e.value === v.value?.raw)) {
        options.unshift(h('option', {value: String(v.value?.raw ?? ''), disabled: true},
                          t('edits.notInList', {value: valueText(v.value)})));
      }
      control = h('select', {dataset: {testid}, onchange: onChange}, options);
      control.value = String(edit ? edit.value : v.value?.raw ?? '');
    } else if (Array.isArray(v.bits) && v.bits.length) {
      const bits = edit ? edit.value : null;
      control = h('div', {class: 'bits', dataset: {testid}},
                  v.bits.map((bit) => {
                    const set = bits === null ? Boolean(bit.set) : (bits & bit.mask) !== 0;
                    return h('label', {class: `bit${set ? ' set' : ''}`},
                             h('input', {type: 'checkbox', checked: set, dataset: {mask: String(bit.mask)},
                                         onchange: (event) => {
                                           event.target.parentElement.classList.toggle('set', event.target.checked);
                                           onChange();
                                         }}),
                             ` ${tidy(bit.text) || `0x${bit.mask.toString(16)}`}`);
                  }));
    } else {
      const format = v.edit?.format ?? '';
      // An access code is never shown: the field takes a new one.
      const masked = Boolean(v.value?.masked);
      this.shownText = masked || v.value?.read === false ? '' : this.textOf(v.value?.raw);
      const text = edit ? (edit.problem ? edit.text : this.textOf(edit.value)) : this.shownText;
      control = h('input', {type: masked ? 'password' : 'text', autocomplete: masked ? 'off' : undefined,
                            dataset: {testid}, value: text,
                            inputmode: NUMERIC_KINDS.has(v.kind) ? 'decimal' : undefined,
                            maxlength: v.edit?.length !== undefined ? String(v.edit.length) : undefined,
                            placeholder: format, oninput: onChange});
    }
    clear(this.editor, control);
    this.hint.textContent = hintText(v);
  }

  // A value as the field shows it: numbers in the edit format and the
  // language's decimals.
  textOf(raw) {
    if (raw === null || raw === undefined) return '';
    return typeof raw === 'number' ? formatNumber(raw, this.variable?.edit?.format, currentLanguage()) : String(raw);
  }

  // The control's content as an edit: {value} or {problem}, or null when
  // it holds the value shown.
  editOfControl() {
    const v = this.variable;
    const raw = v.value?.raw;
    const select = this.editor.querySelector('select');
    if (select) return Number(select.value) === raw ? null : {value: Number(select.value)};
    const boxes = this.editor.querySelectorAll('input[type=checkbox]');
    if (boxes.length) {
      let bits = 0;
      for (const box of boxes) if (box.checked) bits |= Number(box.dataset.mask);
      bits >>>= 0;
      return bits === raw ? null : {value: bits};
    }
    const text = this.editor.querySelector('input')?.value ?? '';
    if (text.trim() === (this.shownText ?? '').trim()) return null;
    if (!NUMERIC_KINDS.has(v.kind)) {
      if (v.edit?.length !== undefined && text.length > v.edit.length) return {text, problem: t('edits.tooLong', {n: v.edit.length})};
      return {text, value: text};
    }
    const parsed = parseNumber(text, v.kind, currentLanguage());
    if (parsed.error) return {text, problem: parsed.error};
    const edit = v.edit ?? {};
    const lang = currentLanguage();
    if (edit.min !== undefined && parsed.value < edit.min) return {text, problem: t('edits.belowMin', {min: formatNumber(edit.min, '', lang)})};
    if (edit.max !== undefined && parsed.value > edit.max) return {text, problem: t('edits.aboveMax', {max: formatNumber(edit.max, '', lang)})};
    if (!v.value?.masked && parsed.value === raw) return null;
    return {text, value: parsed.value};
  }

  // The person changed the control: the edit is pending (or dropped when
  // the control holds the value again).
  edited() {
    if (!this.variable || this.readOnly) return;
    const edit = this.editOfControl();
    if (!edit) {
      setPending(this.name, null);
      return;
    }
    const before = pendingEdit(this.name);
    const raw = this.variable.value;
    const seen = before ? before.seen : seenOf(raw);
    setPending(this.name, {...edit, label: this.label, menu: this.menu, seen});
  }

  // The pending edit changed (here or in another row of the variable).
  showPending() {
    const edit = pendingEdit(this.name);
    const input = this.editor.querySelector('input[type=text], input[type=password]');
    if (this.variable && !this.editor.contains(document.activeElement)) this.buildEditor();
    if (input) {
      const current = this.editor.querySelector('input[type=text], input[type=password]');
      current?.classList.toggle('problem', Boolean(edit?.problem));
      current?.setCustomValidity(edit?.problem ?? '');
    }
    if (edit?.problem) this.setMessage(t('edits.invalid', {reason: edit.problem}), 'error');
    else if (edit) this.setMessage(t('edits.pendingRow'), 'pending');
    else if (this.element.dataset.message === 'pending' || this.element.dataset.message === 'error') this.setMessage('', 'info');
    this.refreshState();
  }

  undo() {
    setPending(this.name, null);
    if (this.variable) this.buildEditor();
    this.setMessage('', 'info');
  }

  // The device's answer to this variable's edit (a result of /api/writes).
  showResult(result, view) {
    const reason = result.error ?? '';
    const value = valueWithUnit(view?.value);
    const notReread = (result.notRefreshed ?? []).map((r) => r.label ?? r.name).join(', ');
    const reread = result.refreshed?.length ? t('edits.writtenReread', {n: result.refreshed.length}) : t('edits.written');
    switch (result.outcome) {
      case 'written':
        this.setMessage(notReread ? `${reread} ${t('edits.notReread', {labels: notReread})}` : reread, notReread ? 'warn' : 'ok');
        break;
      case 'stored':
        this.setMessage(t('edits.stored'), 'ok');
        break;
      case 'device refused':
        this.setMessage(t('edits.deviceRefused', {reason, value}), 'error');
        break;
      case 'no answer':
        this.setMessage(t('edits.noAnswer', {reason, value}), 'error');
        break;
      default:
        this.setMessage(t('edits.refused', {reason}), 'error');
    }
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
      if (pendingEdit(this.name)) this.showPending();
    } catch (error) {
      this.setMessage(error.message, 'error');
    }
  }

  async read() {
    this.setBusy(true);
    try {
      const answer = await api.read(this.name);
      this.update(answer.variable);
      this.setMessage('', 'info');
      if (pendingEdit(this.name)) this.showPending();
      showItem('var', this.name, answer.variable, {transfer: answer.transfer, actions: answer.actions});
      return answer;
    } catch (error) {
      if (error.body?.variable) this.update(error.body.variable);
      this.setMessage(t('edits.readFailed', {reason: error.message}), 'error');
      return null;
    } finally {
      this.setBusy(false);
    }
  }
}
