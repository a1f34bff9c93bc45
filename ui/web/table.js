// The linearisation table: the 32 lines as an editable table and the lines
// the device uses as a plot of volume over level; read from and write to
// the device with the collection's transfer methods (their lines counted
// as they go, Abort in the method dialog), a warning before a curve that is
// not monotone goes to the device, and the table as a CSV file.

import {api, currentLanguage} from './api.js';
import {h, clear, toast} from './dom.js';
import {t} from './i18n.js';
import {runMethod} from './methods.js';
import {loadPlotLibrary} from './plot.js';
import {ProgressBar} from './progress.js';
import {developerView} from './panel.js';
import {decimalSeparator} from './numbers.js';
import {CsvError, TABLE_LINES, linesInUse, notMonotone, numberText, parseCsv,
  tableCsv} from './table_lines.js';
import './texts_table.js';

// A number as a person types it: a decimal comma or point; empty is none.
function numberOf(text) {
  const trimmed = text.trim();
  if (trimmed === '') return null;
  const value = Number(trimmed.replace(',', '.'));
  return Number.isFinite(value) ? value : NaN;
}

export class TableView {
  constructor(container, hooks) {
    this.container = container;
    this.hooks = hooks;
    this.table = null;
    this.plot = null;
    this.built = false;
  }

  build() {
    const button = (testid, onclick, extra = {}) =>
      h('button', {type: 'button', dataset: {testid}, onclick, ...extra});
    this.title = h('h1', {});
    this.info = h('p', {class: 'muted', dataset: {testid: 'table-info'}});
    this.usage = h('p', {class: 'muted', dataset: {testid: 'table-in-use'}});
    this.bar = new ProgressBar({testid: 'table-progress', unit: 'lines'});
    this.barSlot = h('div', {}, this.bar.element);
    this.readButton = button('table-read', () => this.transfer('read'), {class: 'primary'});
    this.writeButton = button('table-write', () => this.transfer('write'));
    this.storeButton = button('table-store', () => this.store());
    this.reloadButton = button('table-reload', () => this.load());
    this.exportButton = button('table-export', () => this.exportCsv());
    this.importInput = h('input', {type: 'file', accept: '.csv,text/csv,text/plain', hidden: true,
                                   dataset: {testid: 'table-import-file'}, onchange: () => this.importCsv()});
    this.importButton = button('table-import', () => this.importInput.click());
    this.body = h('tbody', {});
    this.levelHead = h('th', {});
    this.volumeHead = h('th', {});
    this.plotTitle = h('h2', {});
    this.plotBox = h('div', {class: 'plot', dataset: {testid: 'table-plot', points: '0'}});
    this.monotone = this.monotoneDialog();
    clear(this.container,
          h('div', {class: 'view-head'}, this.title, h('div', {class: 'spacer'}),
            this.reloadButton, this.importButton, this.importInput, this.exportButton, this.storeButton,
            this.readButton, this.writeButton),
          this.info, this.usage, this.barSlot,
          h('div', {class: 'table-layout'},
            h('div', {class: 'table-scroll'},
              h('table', {class: 'lines', dataset: {testid: 'table-lines'}},
                h('thead', {}, h('tr', {}, h('th', {}, '#'), this.levelHead, this.volumeHead)), this.body)),
            h('div', {class: 'plot-card'}, this.plotTitle, this.plotBox)),
          this.monotone.dialog);
    this.built = true;
  }

  // The page's words in the language chosen now.
  label() {
    this.title.textContent = t('table.title');
    this.readButton.textContent = t('table.read');
    this.writeButton.textContent = t('table.write');
    this.storeButton.textContent = t('table.store');
    this.reloadButton.textContent = t('table.reload');
    this.exportButton.textContent = t('table.export');
    this.importButton.textContent = t('table.import');
    this.plotTitle.textContent = t('table.plotTitle');
    this.monotone.label();
  }

  async show() {
    if (!this.built) this.build();
    this.label();
    this.uPlot ??= await loadPlotLibrary();
    await this.load();
  }

  // A column's head with its unit: "Level [m]".
  head(key, unit) {
    return `${t(key)}${unit ? ` [${unit}]` : ''}`;
  }

  async load() {
    try {
      this.table = await api.table();
    } catch (error) {
      this.info.textContent = t('table.notShown', {why: error.message});
      this.info.className = 'error';
      this.info.hidden = false;
      return;
    }
    const table = this.table;
    this.info.className = 'muted';
    // The component's item names are for the developer.
    this.info.textContent = t('table.info', {collection: table.collection, read: table.readMethod,
                                             write: table.writeMethod});
    this.info.hidden = !developerView();
    this.levelHead.textContent = this.head('table.level', table.levelUnit);
    this.volumeHead.textContent = this.head('table.volume', table.volumeUnit);
    this.readButton.disabled = !table.readMethod || !this.hooks.online();
    this.writeButton.disabled = !table.writeMethod || !this.hooks.online();
    this.fill(table.lines);
  }

  // Shows these lines (index, level, volume) in the table and the plot.
  fill(lines) {
    clear(this.body, lines.map((line) => this.lineRow(line)));
    this.container.dataset.rows = String(lines.length);
    this.draw();
  }

  lineRow(line) {
    // A line the device has not given is empty ("—"), never 0; numbers as
    // the chosen language writes them.
    const decimal = decimalSeparator(currentLanguage());
    const shown = (value) => (value === null || value === undefined ? '' : numberText(value, decimal));
    const input = (field) => h('input', {type: 'text', inputmode: 'decimal', value: shown(line[field]),
                                         placeholder: line[field] === null ? '—' : undefined,
                                         dataset: {field, index: String(line.index), testid: `table-${field}-${line.index}`},
                                         oninput: () => this.draw(), class: 'num'});
    return h('tr', {dataset: {index: String(line.index)}}, h('td', {class: 'num'}, String(line.index)),
             h('td', {}, input('level')), h('td', {}, input('volume')));
  }

  // The lines as the table shows them now (edits included); an empty field
  // is null, a field that is no number NaN.
  lines() {
    return [...this.body.querySelectorAll('tr')].map((row) => {
      const value = (field) => numberOf(row.querySelector(`input[data-field=${field}]`).value);
      return {index: Number(row.dataset.index), level: value('level'), volume: value('volume')};
    });
  }

  draw() {
    const lines = this.lines();
    const used = linesInUse(lines);
    const inUse = new Set(used.map((line) => line.index));
    for (const row of this.body.querySelectorAll('tr')) row.dataset.inUse = String(inUse.has(Number(row.dataset.index)));
    this.usage.textContent = t('table.inUse', {count: used.length, of: lines.length});
    this.container.dataset.inUse = String(used.length);
    const points = [...used].sort((a, b) => a.level - b.level);
    const data = [points.map((p) => p.level), points.map((p) => p.volume)];
    const width = Math.max(320, this.plotBox.clientWidth || 520);
    if (!this.uPlot) return;
    // The axes' labels follow the units and the language.
    const labels = `${this.levelHead.textContent}|${this.volumeHead.textContent}|${currentLanguage()}`;
    if (this.plot && this.plotLabels === labels) {
      this.plot.setSize({width, height: 320});
      this.plot.setData(data);
      this.plotBox.dataset.points = String(this.plot.data[0].length);
      return;
    }
    this.plot?.destroy();
    this.plotLabels = labels;
    this.plot = new this.uPlot({
      width, height: 320,
      scales: {x: {time: false}},
      axes: [{label: this.levelHead.textContent}, {label: this.volumeHead.textContent}],
      series: [{label: t('table.level')},
               {label: t('table.volume'), stroke: '#1f6feb', width: 2, points: {show: true, size: 6}}],
      legend: {show: false},
    }, data, this.plotBox);
    this.plotBox.dataset.points = String(this.plot.data[0].length);
  }

  // The lines to store: every field a number; refused (null) with a message
  // naming the line otherwise.
  checkedLines() {
    const lines = this.lines();
    for (const line of lines) {
      for (const field of ['level', 'volume']) {
        const text = this.body.querySelector(`input[data-index="${line.index}"][data-field=${field}]`).value;
        if (line[field] === null) {
          toast(t('table.unreadLine', {line: line.index}), 'error');
          return null;
        }
        if (Number.isNaN(line[field])) {
          toast(t('table.notANumber', {line: line.index, text}), 'error');
          return null;
        }
      }
    }
    return lines;
  }

  async store() {
    const lines = this.checkedLines();
    if (!lines) return false;
    try {
      await api.storeTable(lines);
      toast(t('table.stored'), 'ok');
      return true;
    } catch (error) {
      toast(t('table.notStored', {why: error.message}), 'error');
      return false;
    }
  }

  async transfer(direction) {
    const method = direction === 'read' ? this.table?.readMethod : this.table?.writeMethod;
    if (!method) return;
    if (direction === 'write') {
      const faults = notMonotone(this.lines());
      if (faults.length && !(await this.monotone.ask(faults))) return;
      if (!(await this.store())) return;
    }
    this.readButton.disabled = this.writeButton.disabled = true;
    this.container.dataset.transfer = 'running';
    this.bar.start();
    this.bar.set(0, TABLE_LINES);
    try {
      // The lines counted in the method dialog, whose Abort cancels.
      const result = await runMethod(method, {
        progressElement: this.bar.element,
        onProgress: (lines) => this.bar.set(lines, TABLE_LINES),
      });
      // Done only when the device confirmed every exchange.
      const failure = result.error ?? result.failed;
      this.bar.finish(failure ? 'failed' : result.aborted ? 'aborted' : 'done');
      if (failure) toast(t('table.notDone', {why: failure}), 'error');
      this.container.dataset.transfer = failure ? 'failed' : result.aborted ? 'aborted' : 'done';
    } catch (error) {
      this.bar.finish('failed');
      toast(t('table.notStarted', {why: error.message}), 'error');
      this.container.dataset.transfer = 'refused';
    }
    // The count stays in the method dialog until the person closes it.
    const dialog = this.bar.element.closest('dialog');
    const back = () => this.barSlot.append(this.bar.element);
    if (dialog?.open) dialog.addEventListener('close', back, {once: true});
    else back();
    await this.load();
  }

  // Asks before a curve that is not monotone goes to the device: the device
  // takes it and warns, so the technician decides.
  monotoneDialog() {
    const title = h('h2', {});
    const text = h('p', {});
    const list = h('ul', {dataset: {testid: 'table-monotone-lines'}});
    const write = h('button', {type: 'button', class: 'danger', dataset: {testid: 'table-monotone-write'}});
    const back = h('button', {type: 'button', class: 'primary', dataset: {testid: 'table-monotone-back'}});
    const dialog = h('dialog', {class: 'method-dialog', dataset: {testid: 'table-monotone-dialog'}},
                     h('header', {}, title), h('div', {class: 'method-result'}, text, list),
                     h('footer', {}, back, write));
    let answer = null;
    write.addEventListener('click', () => answer?.(true));
    back.addEventListener('click', () => answer?.(false));
    dialog.addEventListener('cancel', () => answer?.(false));
    return {
      dialog,
      label() {
        title.textContent = t('table.monotoneTitle');
        text.textContent = t('table.monotoneText');
        write.textContent = t('table.writeAnyway');
        back.textContent = t('table.backToTable');
      },
      ask(faults) {
        clear(list, faults.map((f) => h('li', {}, t(f.what === 'level' ? 'table.monotoneLevel' : 'table.monotoneVolume',
                                                    {line: f.index, previous: f.previous}))));
        dialog.showModal();
        back.focus();
        return new Promise((resolve) => {
          answer = (value) => {
            answer = null;
            if (dialog.open) dialog.close();
            resolve(value);
          };
        });
      },
    };
  }

  exportCsv() {
    const lines = this.lines();
    const text = tableCsv(lines, {lang: currentLanguage(),
                                  levelHead: this.head('table.level', this.table?.levelUnit),
                                  volumeHead: this.head('table.volume', this.table?.volumeUnit)});
    const url = URL.createObjectURL(new Blob([text], {type: 'text/csv'}));
    const link = h('a', {href: url, download: 'linearisation-table.csv'});
    link.click();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  }

  // A CSV file into the editor: its lines first, the other lines empty.
  // Nothing changes for a file that cannot be taken.
  async importCsv() {
    const file = this.importInput.files?.[0];
    if (!file) return;
    const text = await file.text();
    this.importInput.value = '';
    let taken;
    try {
      taken = parseCsv(text, {levelUnit: this.table?.levelUnit, volumeUnit: this.table?.volumeUnit});
    } catch (error) {
      if (!(error instanceof CsvError)) throw error;
      const message = t('table.importRefused', {file: file.name, line: error.line, why: t(error.reason, error.values)});
      toast(message, 'error');
      this.container.dataset.import = 'refused';
      this.container.dataset.importError = message;
      return;
    }
    const count = this.body.querySelectorAll('tr').length || TABLE_LINES;
    this.fill(Array.from({length: count}, (_, k) => ({index: k + 1, level: taken[k]?.level ?? 0,
                                                      volume: taken[k]?.volume ?? 0})));
    toast(t('table.imported', {count: taken.length, file: file.name}), 'ok');
    this.container.dataset.import = 'taken';
    delete this.container.dataset.importError;
  }
}
