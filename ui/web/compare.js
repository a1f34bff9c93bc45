// A stored data set compared side by side with the device (offline: with
// the configuration that is open): one row per value with the file's and
// the device's value, differences marked and chosen for writing. The chosen
// values (or the whole set) go in through the download, hooks and report
// included; what is shown afterwards is read from the device again.

import {post} from './api.js';
import {askForCode, readBackList, verdictItem} from './datasets.js';
import {h, clear, prettyJson, toast} from './dom.js';
import {t} from './i18n.js';
import './texts_compare.js';

const MARK = 'background: var(--warn-soft, #fff6dc)';

function yesNo(differs) {
  if (differs === true) return t('compare.yes');
  if (differs === false) return t('compare.no');
  return t('compare.unknown');
}

function deviceText(value) {
  if (value?.onDevice === false) return t('compare.notOnDevice');
  if (value?.read === false) return t('compare.notRead');
  return value?.display ?? '';
}

export class CompareView {
  constructor(hooks) {
    this.hooks = hooks;
    this.file = null;  // {name, set}: the data set opened
    this.chosen = new Set();
    this.tableChosen = false;
  }

  // The card that opens a file.
  card() {
    this.fileInput = h('input', {type: 'file', accept: '.json,application/json', dataset: {testid: 'compare-file'},
                                 onchange: () => this.open()});
    this.hint = h('p', {});
    return h('div', {class: 'card'}, h('h2', {}, t('compare.heading')), this.hint,
             h('label', {class: 'file'}, t('compare.dataSetFile'), this.fileInput));
  }

  // Where the comparison is shown.
  area() {
    this.container = h('div', {class: 'compare', dataset: {testid: 'compare'}});
    // Built anew (another language): what was open is compared again.
    if (this.file) this.compare();
    return this.container;
  }

  show(online) {
    this.online = online;
    this.hint.textContent = online ? t('compare.hintDevice') : t('compare.hintOffline');
  }

  async open() {
    const file = this.fileInput.files?.[0];
    if (!file) return;
    const text = await file.text();
    this.fileInput.value = '';
    let set;
    try {
      set = JSON.parse(text);
    } catch (error) {
      this.fail(t('compare.notJson', {file: file.name, why: error.message}));
      return;
    }
    this.file = {name: file.name, set};
    this.chosen.clear();
    this.tableChosen = false;
    this.preselect = true;
    await this.compare();
  }

  fail(message) {
    clear(this.container, h('p', {class: 'error', dataset: {testid: 'compare-error'}}, message));
  }

  async compare() {
    clear(this.container, h('p', {class: 'muted'}, t('compare.comparing', {name: this.file.name})));
    try {
      this.render(await post('/api/compare', {dataSet: this.file.set}));
    } catch (error) {
      this.fail(t('compare.failed', {why: error.message}));
    }
  }

  // The differences the device can take are chosen when a file is opened.
  choose(comparison) {
    if (!this.preselect) return;
    this.preselect = false;
    for (const row of comparison.rows) if (row.differs === true && row.writable) this.chosen.add(row.name);
    this.tableChosen = comparison.table.differs === true;
  }

  render(comparison, outcome) {
    this.comparison = comparison;
    this.choose(comparison);
    const againstDevice = comparison.against === 'device';
    const only = h('input', {type: 'checkbox', checked: this.onlyDifferences !== false,
                             dataset: {testid: 'compare-only-differences'},
                             onchange: () => { this.onlyDifferences = only.checked; this.render(comparison, outcome); }});
    const shown = (row) => !only.checked || row.differs !== false;
    const count = () => this.chosen.size + (this.tableChosen ? 1 : 0);
    const writeChosen = h('button', {type: 'button', class: 'primary', dataset: {testid: 'compare-write-chosen'},
                                     onclick: () => this.write(false)}, t('compare.writeChosen', {count: count()}));
    const recount = () => { writeChosen.textContent = t('compare.writeChosen', {count: count()}); };
    const checkbox = (name, row) => h('input', {
      type: 'checkbox', checked: this.chosen.has(name), disabled: !row.writable,
      dataset: {testid: `compare-check-${name}`},
      onchange: (event) => {
        if (event.target.checked) this.chosen.add(name); else this.chosen.delete(name);
        recount();
      }});
    const rows = comparison.rows.filter(shown).map((row) => h('tr', {
      dataset: {testid: `compare-row-${row.name}`, differs: String(row.differs)},
      style: row.differs === true ? MARK : undefined,
    }, h('td', {}, checkbox(row.name, row)), h('td', {}, row.label), h('td', {}, row.unit ?? ''),
       h('td', {}, row.file?.display ?? ''), h('td', {}, deviceText(row.device)), h('td', {}, yesNo(row.differs))));

    // The table is written whole (the download hooks write every line).
    const table = comparison.table;
    const tableCheck = h('input', {type: 'checkbox', checked: this.tableChosen, disabled: !againstDevice,
                                   dataset: {testid: 'compare-check-table'},
                                   onchange: (event) => { this.tableChosen = event.target.checked; recount(); }});
    const tableRows = [h('tr', {dataset: {testid: 'compare-row-table', differs: String(table.differs)},
                                style: table.differs === true ? MARK : undefined},
                         h('td', {}, tableCheck), h('td', {}, t('compare.table')), h('td', {}),
                         h('td', {}, table.lines.length ? '' : t('compare.tableEmpty')),
                         h('td', {}, table.read ? '' : t('compare.notRead')), h('td', {}, yesNo(table.differs)))];
    for (const line of table.lines.filter(shown)) {
      tableRows.push(h('tr', {style: line.differs === true ? MARK : undefined},
                       h('td', {}), h('td', {}, t('compare.tableLine', {line: line.line})), h('td', {}),
                       h('td', {}, line.file.display), h('td', {}, deviceText(line.device)), h('td', {}, yesNo(line.differs))));
    }

    const summary = t('compare.summary', {file: this.file.name, differences: comparison.differences,
                                          notRead: comparison.notRead});
    clear(this.container,
          h('h2', {dataset: {testid: 'compare-summary'}}, summary),
          outcome ?? null,
          h('p', {}, h('label', {}, only, ' ', t('compare.onlyDifferences'))),
          againstDevice ? h('p', {}, writeChosen, ' ',
                            h('button', {type: 'button', dataset: {testid: 'compare-write-all'},
                                         onclick: () => this.write(true)}, t('compare.writeAll'))) : null,
          h('div', {class: 'table-scroll'},
            h('table', {class: 'lines', dataset: {testid: 'compare-table', against: comparison.against}},
              h('thead', {}, h('tr', {}, h('th', {}), h('th', {}, t('compare.columnLabel')),
                                h('th', {}, t('compare.columnUnit')), h('th', {}, t('compare.columnFile')),
                                h('th', {}, t(againstDevice ? 'compare.columnDevice' : 'compare.columnConfiguration')),
                                h('th', {}, t('compare.columnDiffers')))),
              h('tbody', {}, rows, tableRows))));
  }

  // The chosen values, or the whole set, through the download.
  async write(all, accessCode) {
    const body = {dataSet: this.file.set};
    if (!all) {
      if (!this.chosen.size && !this.tableChosen) {
        toast(t('compare.chooseFirst'), 'error');
        return;
      }
      body.names = [...this.chosen];
      body.table = this.tableChosen;
    }
    if (accessCode !== undefined) body.accessCode = accessCode;
    const chosen = all ? null : new Set(body.names);
    clear(this.container, h('p', {class: 'muted'}, t('compare.writing')));
    try {
      const answer = await post('/api/compare/write', body);
      this.afterWrite(answer, chosen, null);
      toast(t('compare.downloadDone'), 'ok');
    } catch (error) {
      if (error.body?.needsCode) {
        this.askCode(all, error.message);
        return;
      }
      if (error.body?.comparison) this.afterWrite(error.body, chosen, error.message);
      else this.fail(t('compare.writeFailed', {why: error.message}));
    }
    await this.hooks.afterChange?.();
  }

  // The comparison from the device's values now, with what the download did.
  afterWrite(answer, chosen, failure) {
    const written = answer.report?.written ?? [];
    const comparison = answer.comparison;
    // What is chosen now: what still differs of what was chosen.
    if (chosen) {
      this.chosen = new Set(comparison.rows.filter((r) => chosen.has(r.name) && r.differs !== false).map((r) => r.name));
      this.tableChosen = this.tableChosen && comparison.table.differs !== false;
    }
    const still = chosen ? this.chosen.size + (this.tableChosen ? 1 : 0) : 0;
    const outcome = h('div', {class: 'compare-outcome', dataset: {testid: 'compare-result'}},
                      failure ? h('p', {class: 'error', dataset: {testid: 'compare-error'}},
                                  t('compare.writeFailed', {why: failure})) : null,
                      h('p', {dataset: {testid: 'compare-written'}}, t('compare.written', {count: written.length})),
                      still ? h('p', {class: 'error'}, t('compare.stillDiffers', {count: still})) : null,
                      h('ul', {class: 'verdicts', dataset: {testid: 'compare-verdicts'}}, (answer.verdicts ?? []).map(verdictItem)),
                      answer.readBack ? h('div', {}, h('h3', {}, t('compare.deviceHoldsNow')), readBackList(answer.readBack)) : null,
                      answer.report ? h('details', {}, h('summary', {}, t('compare.transferReport')),
                                        h('pre', {class: 'json'}, prettyJson(answer.report))) : null);
    this.render(comparison, outcome);
  }

  // The set's access code cannot unlock the device: one is asked for.
  askCode(all, why) {
    askForCode(this.container, {testid: 'compare', why: `${this.file.name}: ${why}`, button: t('compare.writeWithCode'),
                                send: (code) => this.write(all, code)});
  }
}
