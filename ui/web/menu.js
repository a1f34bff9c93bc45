// The main view of one menu: its entries in order. Variables become
// VariableRows, submenus open the submenu, methods start in the method
// dialog. After a write the menu is computed again (qualifiers and entries
// follow the values) and the re-read variables are shown anew.

import {api, ApiError} from './api.js';
import {h, clear, tidy, toast} from './dom.js';
import {VariableRow} from './variable.js';
import {loadItem} from './panel.js';
import {runMethod} from './methods.js';

export class MenuView {
  // hooks.openMenu(name), hooks.afterChange() (tree reload), hooks.online()
  constructor(container, hooks) {
    this.container = container;
    this.hooks = hooks;
    this.menuName = null;
    this.rows = new Map();
    this.generation = 0;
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
      clear(this.container, h('p', {class: 'error', dataset: {testid: 'menu-error'}}, `${name}: ${error.message}`));
      this.container.dataset.state = 'error';
      return;
    }
    if (generation !== this.generation) return;
    this.render(menu);
    loadItem('menu', name);
    await Promise.all([...this.rows.values()].map((row) => row.load()));
    if (generation !== this.generation) return;
    this.container.dataset.state = 'ready';
  }

  render(menu) {
    this.rows.clear();
    this.readAllButton = h('button', {type: 'button', dataset: {testid: 'menu-read-all'},
                                      onclick: () => this.readAll(this.generation)}, 'Read all from device');
    this.status = h('span', {class: 'muted', dataset: {testid: 'menu-status'}});
    const list = h('div', {class: 'entries', dataset: {testid: 'menu-entries'}},
                   menu.entries.map((entry) => this.entryElement(entry)));
    clear(this.container,
          h('div', {class: 'view-head'},
            h('h1', {dataset: {testid: 'menu-title'}}, tidy(menu.label) || menu.name),
            h('code', {class: 'name'}, menu.name),
            h('div', {class: 'spacer'}), this.status, this.readAllButton),
          menu.entries.length ? list : h('p', {class: 'empty'}, 'This menu shows no entries now.'));
    this.readAllButton.hidden = !this.hooks.online();
  }

  entryElement(entry) {
    const testid = `entry-${entry.name}`;
    switch (entry.kind) {
      case 'variable': {
        const row = new VariableRow(entry, {menu: this.menuName, onWritten: (answer) => this.afterWrite(answer)});
        this.rows.set(entry.name, row);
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
                 h('span', {class: 'label'}, tidy(entry.label) || entry.name || '(no reference)'),
                 h('code', {class: 'name'}, entry.name ?? ''),
                 h('span', {class: 'badge'}, entry.kind ?? 'unresolved'));
    }
  }

  async startMethod(entry) {
    try {
      await runMethod(entry.name, {label: tidy(entry.label)});
    } catch (error) {
      toast(`${entry.name}: ${error.message}`, 'error');
      return;
    }
    await this.refresh();
  }

  // Reads every variable of the menu from the device, one after another.
  async readAll(generation) {
    const rows = [...this.rows.values()];
    this.readAllButton.disabled = true;
    this.container.dataset.state = 'reading';
    let done = 0;
    for (const row of rows) {
      if (generation !== this.generation) return;
      this.status.textContent = `reading ${++done}/${rows.length}…`;
      const answer = await row.read();
      if (!answer && row.message.textContent.includes('method is running')) break;
    }
    if (generation !== this.generation) return;
    this.status.textContent = rows.length ? `read ${new Date().toLocaleTimeString()}` : '';
    this.readAllButton.disabled = false;
    this.container.dataset.state = 'ready';
  }

  // After a write: the menu again (qualifiers, visible entries), then every
  // variable shown afresh (those the refresh relations re-read among them).
  async afterWrite(answer) {
    await this.refresh(answer.refreshed ?? []);
    await this.hooks.afterChange?.();
  }

  async refresh(refreshed = []) {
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
    const sameShape = menu.entries.length === this.container.querySelectorAll('.entry').length &&
                      menu.entries.every((entry, i) => this.container.querySelectorAll('.entry')[i].dataset.name === entry.name);
    if (!sameShape) {
      const messages = new Map([...this.rows].map(([name, row]) => [name, row.message.cloneNode(true)]));
      this.render(menu);
      for (const [name, row] of this.rows) {
        const old = messages.get(name);
        if (old) {
          row.message.textContent = old.textContent;
          row.message.className = old.className;
        }
      }
    } else {
      for (const entry of menu.entries) this.rows.get(entry.name)?.applyEntry(entry);
    }
    await Promise.all([...this.rows.values()].map((row) => row.load()));
    if (generation === this.generation) this.container.dataset.state = 'ready';
    for (const name of refreshed) this.rows.get(name)?.element.classList.add('refreshed');
    setTimeout(() => this.container.querySelectorAll('.refreshed').forEach((e) => e.classList.remove('refreshed')), 1500);
  }

  // Values changed elsewhere (another page, a script): the menu's entries
  // anew (qualifiers follow values) and the shown variables among `names`
  // (all when null) or whose entry changed read again; a row with a pending
  // edit keeps the edit.
  async refreshValues(names) {
    if (!this.menuName) return;
    const generation = this.generation;
    const menu = await api.menu(this.menuName);
    if (generation !== this.generation) return;
    const shown = [...this.container.querySelectorAll('.entry')].map((element) => element.dataset.name);
    if (menu.entries.length !== shown.length || menu.entries.some((entry, i) => entry.name !== shown[i])) {
      await this.refresh();
      return;
    }
    // Read again: what changed, and what its change made editable or valid.
    const again = new Set(names ?? this.rows.keys());
    for (const entry of menu.entries) {
      const row = this.rows.get(entry.name);
      if (!row) continue;
      if (row.entry.readOnly !== entry.readOnly || row.entry.valid !== entry.valid) again.add(entry.name);
      row.applyEntry(entry);
    }
    await Promise.all([...again].map((name) => this.rows.get(name)?.load()));
  }
}
