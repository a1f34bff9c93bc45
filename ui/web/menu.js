// The main view of one menu: its entries in order. Variables become
// VariableRows, submenus open the submenu, methods start in the method
// dialog. Edits are pending (pending.js) until "Write N changes" sends
// them all together (POST /api/writes); the answer carries every view the
// page must show anew, so that a write asks the server for nothing more
// than the tree.

import {api, ApiError, currentLanguage, post} from './api.js';
import {h, clear, tidy, toast} from './dom.js';
import {t} from './i18n.js';
import {VariableRow, seenOf, valueWithUnit} from './variable.js';
import {loadItem, showItem} from './panel.js';
import {runMethod} from './methods.js';
import {discardAll, onPendingChange, pendingEdit, pendingEdits, setPending} from './pending.js';
import './texts_edits.js';

const REFRESHED_MARK_MS = 4000;

export class MenuView {
  // hooks.openMenu(name), hooks.afterChange(answer?) (tree, header), hooks.online()
  constructor(container, hooks) {
    this.container = container;
    this.hooks = hooks;
    this.menuName = null;
    this.rows = [];
    this.generation = 0;
    this.writing = false;
    this.applying = false;
    this.buildBar();
    onPendingChange((name) => {
      for (const row of this.rows) if (name === null || row.name === name) row.showPending();
      // A new edit: the last write's summary is over.
      if (!this.applying && name !== null && pendingEdit(name)) this.barMessage.textContent = '';
      this.updateBar();
    });
  }

  rowsOf(name) {
    return this.rows.filter((row) => row.name === name);
  }

  // Online the server reads a menu's variables from the device the first
  // time the menu is opened; "Read all from device" reads them again.
  async open(name) {
    this.menuName = name;
    const generation = ++this.generation;
    this.container.dataset.menu = name;
    this.container.dataset.state = 'loading';
    let menu;
    try {
      menu = await api.menu(name);
    } catch (error) {
      clear(this.container, this.bar, h('p', {class: 'error', dataset: {testid: 'menu-error'}}, `${name}: ${error.message}`));
      this.container.dataset.state = 'error';
      return;
    }
    if (generation !== this.generation) return;
    this.render(menu);
    loadItem('menu', name);
    await Promise.all(this.rows.map((row) => row.load()));
    if (generation !== this.generation) return;
    this.container.dataset.state = 'ready';
  }

  render(menu) {
    this.rows = [];
    this.readAllButton = h('button', {type: 'button', dataset: {testid: 'menu-read-all'},
                                      onclick: () => this.readAll(this.generation)}, t('edits.readAll'));
    this.status = h('span', {class: 'muted', dataset: {testid: 'menu-status'}});
    const occurrences = new Map();
    const list = h('div', {class: 'entries', dataset: {testid: 'menu-entries'}},
                   menu.entries.map((entry) => this.entryElement(entry, occurrences)));
    clear(this.container,
          this.bar,
          h('div', {class: 'view-head'},
            h('h1', {dataset: {testid: 'menu-title'}}, tidy(menu.label) || menu.name),
            h('code', {class: 'name'}, menu.name),
            h('div', {class: 'spacer'}), this.status, this.readAllButton),
          menu.entries.length ? list : h('p', {class: 'empty'}, t('edits.emptyMenu')));
    this.readAllButton.hidden = !this.hooks.online();
    this.updateBar();
  }

  entryElement(entry, occurrences) {
    const testid = `entry-${entry.name}`;
    switch (entry.kind) {
      case 'variable': {
        // A variable the menu lists again gets a row of its own, edited like the first.
        const occurrence = (occurrences.get(entry.name) ?? 0) + 1;
        occurrences.set(entry.name, occurrence);
        const row = new VariableRow(entry, {menu: this.menuName, occurrence});
        this.rows.push(row);
        return row.element;
      }
      case 'menu':
        return h('div', {class: 'entry entry-menu', dataset: {testid, name: entry.name, kind: 'menu',
                                                            readonly: String(Boolean(entry.readOnly))}},
                 h('button', {type: 'button', class: 'link submenu', dataset: {testid: `open-${entry.name}`},
                              onclick: () => this.hooks.openMenu(entry.name)}, `▸ ${tidy(entry.label) || entry.name}`),
                 h('code', {class: 'name'}, entry.name));
      case 'method':
        return h('div', {class: 'entry entry-method', dataset: {testid, name: entry.name, kind: 'method'}},
                 h('button', {type: 'button', class: 'method-button', dataset: {testid: `method-${entry.name}`},
                              onclick: () => this.startMethod(entry)}, `▶ ${tidy(entry.label) || entry.name}`),
                 h('code', {class: 'name'}, entry.name));
      default:
        return h('div', {class: 'entry entry-other', dataset: {testid, name: entry.name ?? '', kind: entry.kind}},
                 h('span', {class: 'label'},
                   tidy(entry.label === '(unresolved)' ? t('edits.unresolved') : entry.label) || entry.name ||
                   t('edits.noReference')),
                 h('code', {class: 'name'}, entry.name ?? ''),
                 h('span', {class: 'badge'}, entry.kind ?? t('edits.unresolved')));
    }
  }

  // ---- the pending edits: write them together or discard them ----

  buildBar() {
    this.barCount = h('strong', {dataset: {testid: 'edits-count'}});
    this.writeButton = h('button', {type: 'button', class: 'primary', dataset: {testid: 'edits-write'},
                                    onclick: () => this.writePending()});
    this.discardButton = h('button', {type: 'button', dataset: {testid: 'edits-discard'},
                                      onclick: () => this.discard()});
    this.barMessage = h('span', {class: 'message', dataset: {testid: 'edits-message'}, role: 'status'});
    this.barList = h('ul', {dataset: {testid: 'edits-list'}});
    this.bar = h('div', {class: 'edits-bar', hidden: true, dataset: {testid: 'edits-bar'}},
                 this.barCount, this.barMessage, h('span', {class: 'spacer'}), this.discardButton, this.writeButton,
                 this.barList);
  }

  updateBar() {
    const edits = pendingEdits();
    const problems = edits.filter((e) => e.problem).length;
    this.barCount.textContent = t('edits.pending', {n: edits.length});
    this.writeButton.textContent = edits.length === 1 ? t('edits.write1') : t('edits.writeN', {n: edits.length});
    this.discardButton.textContent = t('edits.discard');
    this.writeButton.disabled = this.writing || !edits.length || problems > 0;
    this.discardButton.disabled = this.writing;
    this.writeButton.title = problems ? t('edits.fixFirst') : '';
    // The edits of other menus are listed too: they go with the next write.
    clear(this.barList, edits.map((e) => h('li', {dataset: {name: e.name}},
                                           `${e.label}: ${e.problem ? e.text : this.shownEditValue(e)}`)));
    this.bar.hidden = !edits.length && !this.barMessage.textContent;
    this.bar.dataset.count = String(edits.length);
  }

  shownEditValue(edit) {
    const row = this.rowsOf(edit.name)[0];
    if (!row?.variable) return String(edit.text ?? edit.value);
    const entry = row.variable.enumeration?.find((e) => e.value === edit.value);
    return entry ? tidy(entry.text) : row.textOf(edit.value);
  }

  discard() {
    discardAll();
    for (const row of this.rows) if (row.variable) row.buildEditor();
    this.barMessage.textContent = '';
    this.updateBar();
  }

  // Sends every pending edit in one request; the answer says per edit what
  // the device did and carries the views to show.
  async writePending(force = false) {
    const edits = pendingEdits();
    if (!edits.length || edits.some((e) => e.problem) || this.writing) return;
    this.writing = true;
    this.barMessage.textContent = t('edits.writing');
    this.barMessage.className = 'message message-info';
    this.updateBar();
    for (const edit of edits) for (const row of this.rowsOf(edit.name)) row.setBusy(true);
    let answer = null;
    let changes = null;
    try {
      answer = await post('/api/writes', {
        edits: edits.map((e) => ({name: e.name, value: e.value, menu: e.menu, ...(e.seen === null ? {} : {seen: e.seen})})),
        lang: currentLanguage(), ...(this.menuName ? {menu: this.menuName} : {}), ...(force ? {force: true} : {}),
      });
    } catch (error) {
      if (!(error instanceof ApiError)) throw error;
      this.barMessage.textContent = '';
      if (error.body?.results) {
        answer = error.body;  // some edits were not written: each row says which and why
      } else if (error.status === 409 && error.body?.changed) {
        changes = error.body.changes ?? [{name: error.body.variable?.name, variable: error.body.variable}];
      } else {
        this.barMessage.textContent = t('edits.requestFailed', {reason: error.message});
        this.barMessage.className = 'message message-error';
      }
    } finally {
      this.writing = false;
      for (const row of this.rows) row.setBusy(false);
      this.updateBar();
    }
    if (answer) await this.applyWrites(answer);
    if (changes) await this.askChanged(changes);
  }

  // Values that changed since the person saw them (another page wrote):
  // each is asked; a value the person does not want to overwrite is dropped.
  async askChanged(changes) {
    for (const change of changes) {
      const view = change.variable;
      const value = valueWithUnit(view?.value);
      const label = tidy(view?.label) || change.name;
      if (window.confirm(t('edits.changedAsk', {label, value}))) continue;
      setPending(change.name, null);
      for (const row of this.rowsOf(change.name)) {
        row.update(view);
        row.setMessage(t('edits.changedDropped', {value}), 'warn');
      }
    }
    // The others go now, the changed ones the person confirmed included.
    if (pendingEdits().length) await this.writePending(true);
  }

  async applyWrites(answer) {
    this.applying = true;
    try {
      this.showWrites(answer);
    } finally {
      this.applying = false;
    }
    await this.hooks.afterChange?.(answer);
  }

  showWrites(answer) {
    const views = answer.variables ?? {};
    if (answer.menu && answer.menu.name === this.menuName) this.applyMenu(answer.menu);
    for (const row of this.rows) row.update(views[row.name]);
    let written = 0;
    let done = 0;  // written, or stored where there is no device
    const elsewhere = [];
    for (const result of answer.results) {
      const taken = result.outcome === 'written' || result.outcome === 'stored';
      if (taken) ++done;
      if (result.outcome === 'written') ++written;
      const view = views[result.name];
      const edit = pendingEdit(result.name);
      // Written: no longer pending. Not written: still pending, against the
      // value the device holds now (read back).
      if (taken) setPending(result.name, null);
      else if (edit && view) setPending(result.name, {...edit, seen: seenOf(view.value)});
      const rows = this.rowsOf(result.name);
      for (const row of rows) row.showResult(result, view);
      if (!rows.length) {
        elsewhere.push(`${result.label}: ${taken ? t(result.outcome === 'stored' ? 'edits.stored' : 'edits.written') :
                                                   result.error ?? result.outcome}`);
      }
      if (result.transfer !== undefined) {
        showItem('var', result.name, view ?? {name: result.name}, {transfer: result.transfer, actions: result.actions});
      }
    }
    const stored = done - written;
    this.barMessage.textContent = [t('edits.summary', {written, n: answer.results.length}),
                                   stored ? t('edits.storedSummary', {n: stored}) : '', elsewhere.join('; ')]
                                      .filter(Boolean).join(' ');
    this.barMessage.className = `message message-${done === answer.results.length ? 'ok' : 'error'}`;
    this.updateBar();
    // The rows the refresh relations read again: marked for a while.
    const refreshed = new Set(answer.refreshed ?? []);
    for (const row of this.rows) {
      const marked = refreshed.has(row.name);
      row.element.classList.toggle('refreshed', marked);
      row.element.classList.toggle('refreshed-mark', marked);
      row.element.dataset.refreshed = String(marked);
    }
    setTimeout(() => {
      for (const row of this.rows) row.element.classList.remove('refreshed', 'refreshed-mark');
    }, REFRESHED_MARK_MS);
  }

  // The menu computed again: qualifiers and visible entries follow values.
  applyMenu(menu) {
    const shown = this.container.querySelectorAll('.entries > .entry');
    const sameShape = menu.entries.length === shown.length &&
                      menu.entries.every((entry, i) => shown[i].dataset.name === entry.name);
    if (sameShape) {
      const variables = menu.entries.filter((entry) => entry.kind === 'variable');
      variables.forEach((entry, i) => this.rows[i]?.applyEntry(entry));
      return;
    }
    const messages = new Map(this.rows.map((row) => [row.key, row.message.cloneNode(true)]));
    this.render(menu);
    for (const row of this.rows) {
      const old = messages.get(row.key);
      if (old) {
        row.message.textContent = old.textContent;
        row.message.className = old.className;
      }
    }
  }

  // ---- methods and reads ----

  async startMethod(entry) {
    try {
      await runMethod(entry.name, {label: tidy(entry.label)});
    } catch (error) {
      toast(`${tidy(entry.label) || entry.name}: ${error.message}`, 'error');
      return;
    }
    await this.refresh();
  }

  // Reads every variable of the menu from the device, one after another.
  async readAll(generation) {
    const rows = this.rows;
    this.readAllButton.disabled = true;
    this.container.dataset.state = 'reading';
    let done = 0;
    for (const row of rows) {
      if (generation !== this.generation) return;
      this.status.textContent = t('edits.reading', {done: ++done, n: rows.length});
      const answer = await row.read();
      if (!answer && row.message.textContent.includes('method is running')) break;
    }
    if (generation !== this.generation) return;
    this.status.textContent = rows.length ? t('edits.readAt', {time: new Date().toLocaleTimeString()}) : '';
    this.readAllButton.disabled = false;
    this.container.dataset.state = 'ready';
  }

  // After a method: the menu again, then every variable shown afresh.
  async refresh() {
    if (!this.menuName) return;
    const generation = this.generation;
    this.container.dataset.state = 'refreshing';
    let menu;
    try {
      menu = await api.menu(this.menuName);
    } catch (error) {
      this.container.dataset.state = 'ready';
      if (!(error instanceof ApiError)) throw error;
      toast(error.message, 'error');
      return;
    }
    if (generation !== this.generation) return;
    this.applyMenu(menu);
    await Promise.all(this.rows.map((row) => row.load()));
    if (generation === this.generation) this.container.dataset.state = 'ready';
    await this.hooks.afterChange?.();
  }

  // Values changed elsewhere (another page, a script): the menu's entries
  // anew (qualifiers follow values) and the shown variables among `names`
  // (all when null) or whose entry changed read again; a row with a pending
  // edit keeps the edit.
  async refreshValues(names) {
    if (!this.menuName) return;
    const generation = this.generation;
    let menu;
    try {
      menu = await api.menu(this.menuName);
    } catch {
      return;  // the next change or the safety check tries again
    }
    if (generation !== this.generation) return;
    const before = new Map(this.rows.map((row) => [row.key, {readOnly: row.entry.readOnly, valid: row.entry.valid}]));
    const shape = this.rows.map((row) => row.key).join('\n');
    this.applyMenu(menu);
    const reshaped = this.rows.map((row) => row.key).join('\n') !== shape;
    const wanted = names ? new Set(names) : null;
    // Read again: what changed, and what its change made editable or valid.
    const again = this.rows.filter((row) => {
      if (reshaped || !wanted || wanted.has(row.name)) return true;
      const old = before.get(row.key);
      return old.readOnly !== row.entry.readOnly || old.valid !== row.entry.valid;
    });
    await Promise.all(again.map((row) => row.load()));
  }
}
