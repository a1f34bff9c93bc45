// The linearisation table: the 32 lines as an editable table and as a plot
// of volume over level; read from and write to the device with the
// collection's transfer methods, their progress shown as they run.

import {api} from './api.js';
import {h, clear, toast} from './dom.js';
import {runMethod} from './methods.js';
import {loadPlotLibrary} from './plot.js';

export class TableView {
  constructor(container, hooks) {
    this.container = container;
    this.hooks = hooks;
    this.table = null;
    this.plot = null;
    this.built = false;
  }

  build() {
    this.title = h('h1', {}, 'Linearisation table');
    this.info = h('p', {class: 'muted', dataset: {testid: 'table-info'}});
    this.progress = h('progress', {max: 32, value: 0, dataset: {testid: 'table-progress'}});
    this.progressText = h('span', {class: 'muted', dataset: {testid: 'table-progress-text'}});
    this.readButton = h('button', {type: 'button', class: 'primary', dataset: {testid: 'table-read'},
                                   onclick: () => this.transfer('read')}, 'Read from device');
    this.writeButton = h('button', {type: 'button', dataset: {testid: 'table-write'},
                                    onclick: () => this.transfer('write')}, 'Write to device');
    this.storeButton = h('button', {type: 'button', dataset: {testid: 'table-store'},
                                    onclick: () => this.store()}, 'Keep edits in the host');
    this.reloadButton = h('button', {type: 'button', dataset: {testid: 'table-reload'},
                                     onclick: () => this.load()}, 'Reload');
    this.body = h('tbody', {});
    this.levelHead = h('th', {}, 'Level');
    this.volumeHead = h('th', {}, 'Volume');
    this.plotBox = h('div', {class: 'plot', dataset: {testid: 'table-plot', points: '0'}});
    clear(this.container,
          h('div', {class: 'view-head'}, this.title, h('div', {class: 'spacer'}),
            this.reloadButton, this.storeButton, this.readButton, this.writeButton),
          this.info,
          h('div', {class: 'progress-line'}, this.progress, this.progressText),
          h('div', {class: 'table-layout'},
            h('div', {class: 'table-scroll'},
              h('table', {class: 'lines', dataset: {testid: 'table-lines'}},
                h('thead', {}, h('tr', {}, h('th', {}, '#'), this.levelHead, this.volumeHead)), this.body)),
            h('div', {class: 'plot-card'}, h('h2', {}, 'Volume over level'), this.plotBox)));
    this.built = true;
  }

  async show() {
    if (!this.built) this.build();
    this.uPlot ??= await loadPlotLibrary();
    await this.load();
  }

  async load() {
    try {
      this.table = await api.table();
    } catch (error) {
      this.info.textContent = `The table cannot be shown: ${error.message}`;
      this.info.className = 'error';
      return;
    }
    const t = this.table;
    this.info.className = 'muted';
    this.info.textContent = `Collection ${t.collection}; read with ${t.readMethod}, written with ${t.writeMethod}.`;
    this.levelHead.textContent = `Level${t.levelUnit ? ` [${t.levelUnit}]` : ''}`;
    this.volumeHead.textContent = `Volume${t.volumeUnit ? ` [${t.volumeUnit}]` : ''}`;
    this.readButton.disabled = !t.readMethod || !this.hooks.online();
    this.writeButton.disabled = !t.writeMethod || !this.hooks.online();
    clear(this.body, t.lines.map((line) => this.lineRow(line)));
    this.container.dataset.rows = String(t.lines.length);
    this.draw();
  }

  lineRow(line) {
    // A line the device has not given is empty ("—"), never 0.
    const input = (field) => h('input', {type: 'text', inputmode: 'decimal', value: String(line[field] ?? ''),
                                         placeholder: line[field] === null ? '—' : undefined,
                                         dataset: {field, index: String(line.index), testid: `table-${field}-${line.index}`},
                                         oninput: () => this.draw(), class: 'num'});
    return h('tr', {dataset: {index: String(line.index)}}, h('td', {class: 'num'}, String(line.index)),
             h('td', {}, input('level')), h('td', {}, input('volume')));
  }

  // The lines as the table shows them now (edits included).
  lines() {
    return [...this.body.querySelectorAll('tr')].map((row) => {
      const value = (field) => Number(row.querySelector(`input[data-field=${field}]`).value.replace(',', '.'));
      return {index: Number(row.dataset.index), level: value('level'), volume: value('volume')};
    });
  }

  draw() {
    const points = this.lines().filter((line) => Number.isFinite(line.level) && Number.isFinite(line.volume))
                                .sort((a, b) => a.level - b.level);
    const data = [points.map((p) => p.level), points.map((p) => p.volume)];
    const width = Math.max(320, this.plotBox.clientWidth || 520);
    if (!this.uPlot) return;
    if (!this.plot) {
      this.plot = new this.uPlot({
        width, height: 320,
        scales: {x: {time: false}},
        axes: [{label: this.levelHead.textContent}, {label: this.volumeHead.textContent}],
        series: [{label: 'level'}, {label: 'volume', stroke: '#1f6feb', width: 2, points: {show: true, size: 6}}],
        legend: {show: false},
      }, data, this.plotBox);
    } else {
      this.plot.setSize({width, height: 320});
      this.plot.setData(data);
    }
    this.plotBox.dataset.points = String(this.plot.data[0].length);
  }

  async store() {
    try {
      await api.storeTable(this.lines());
      toast('The table lines are now the host values.', 'ok');
      return true;
    } catch (error) {
      toast(`The table was not stored: ${error.message}`, 'error');
      return false;
    }
  }

  async transfer(direction) {
    const method = direction === 'read' ? this.table?.readMethod : this.table?.writeMethod;
    if (!method) return;
    if (direction === 'write' && !(await this.store())) return;
    this.readButton.disabled = this.writeButton.disabled = true;
    this.progress.value = 0;
    this.container.dataset.transfer = 'running';
    this.progressText.textContent = `${method}: starting…`;
    try {
      const result = await runMethod(method, {
        tableProgress: true,
        onProgress: (lines) => {
          this.progress.value = lines;
          this.progressText.textContent = `${method}: ${lines} of 32 lines`;
        },
      });
      // Done only when the device confirmed every exchange.
      const failure = result.error ?? result.failed;
      this.progressText.textContent = `${method}: ${failure ? 'not done' : result.aborted ? 'aborted' : 'done'}` +
                                      (failure ? ` (${failure})` : '');
      this.container.dataset.transfer = failure ? 'failed' : result.aborted ? 'aborted' : 'done';
    } catch (error) {
      this.progressText.textContent = `${method}: ${error.message}`;
      this.container.dataset.transfer = 'refused';
    }
    await this.load();
  }
}
