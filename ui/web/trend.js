// Observe: the variables of the observe menu read from the device once a
// second and drawn as live trends, one small plot per variable.

import {api} from './api.js';
import {h, clear, tidy} from './dom.js';
import {loadPlotLibrary} from './plot.js';
import {t} from './i18n.js';
import './texts_trend.js';

const PERIOD_MS = 1000;
const KEEP = 120;   // two minutes of samples

export class TrendView {
  constructor(container) {
    this.container = container;
    this.timer = null;
    this.series = new Map();   // name -> {times, values, plot, card, current}
    this.samples = 0;
    this.built = false;
  }

  build() {
    this.toggle = h('button', {type: 'button', dataset: {testid: 'trend-toggle'}, onclick: () => this.toggleRunning()});
    this.status = h('span', {class: 'muted', dataset: {testid: 'trend-status'}});
    this.grid = h('div', {class: 'trend-grid', dataset: {testid: 'trend-grid'}});
    this.heading = h('h1', {});
    this.hint = h('p', {class: 'muted'});
    clear(this.container,
          h('div', {class: 'view-head'}, this.heading, h('div', {class: 'spacer'}), this.status, this.toggle),
          this.hint, this.grid);
    this.built = true;
    this.retext();
  }

  // The page's words anew in the chosen language (the plots keep running;
  // the labels come with the next sample).
  retext() {
    if (!this.built) return;
    this.heading.textContent = t('page.trend.heading');
    this.hint.textContent = t('page.trend.hint');
    this.toggle.textContent = t(this.timer ? 'page.trend.pause' : 'page.trend.resume');
    if (this.samples) this.status.textContent = t('page.trend.samples', {count: this.samples});
  }

  async show() {
    this.visible = true;
    if (!this.built) this.build();
    this.uPlot ??= await loadPlotLibrary();
    if (this.visible) this.start();
  }

  hide() {
    this.visible = false;
    this.stop();
  }

  start() {
    if (this.timer) return;
    this.toggle.textContent = t('page.trend.pause');
    this.poll();
    this.timer = setInterval(() => this.poll(), PERIOD_MS);
  }

  stop() {
    clearInterval(this.timer);
    this.timer = null;
    if (this.toggle) this.toggle.textContent = t('page.trend.resume');
  }

  toggleRunning() {
    if (this.timer) this.stop();
    else this.start();
  }

  async poll() {
    if (this.polling) return;   // a slow answer: skip this tick
    this.polling = true;
    try {
      const trend = await api.trend();
      this.add(trend);
      this.status.textContent = t('page.trend.samples', {count: this.samples});
      this.status.className = 'muted';
    } catch (error) {
      this.status.textContent = error.message;
      this.status.className = 'error';
    } finally {
      this.polling = false;
    }
  }

  add(trend) {
    const now = (trend.time ?? Date.now()) / 1000;
    this.origin ??= now;
    const seconds = now - this.origin;   // seconds since the first sample
    for (const value of trend.values ?? []) {
      const entry = this.series.get(value.name) ?? this.create(value);
      entry.times.push(seconds);
      entry.values.push(typeof value.raw === 'number' ? value.raw : null);
      if (entry.times.length > KEEP) {
        entry.times.shift();
        entry.values.shift();
      }
      entry.label.textContent = tidy(value.label) || value.name;
      entry.current.textContent = `${value.display ?? value.raw ?? '—'} ${tidy(value.unit)}`;
      entry.plot.setData([entry.times, entry.values]);
      entry.card.dataset.samples = String(entry.times.length);
    }
    ++this.samples;
    this.grid.dataset.samples = String(this.samples);
  }

  create(value) {
    const label = h('h2', {}, tidy(value.label) || value.name);
    const current = h('div', {class: 'current', dataset: {testid: `trend-value-${value.name}`}});
    const plotBox = h('div', {class: 'plot'});
    const card = h('div', {class: 'trend-card', dataset: {testid: `trend-${value.name}`, samples: '0'}},
                   label, h('code', {class: 'name'}, value.name), current, plotBox);
    this.grid.append(card);
    const plot = new this.uPlot({
      width: Math.max(300, plotBox.clientWidth - 4), height: 160,
      scales: {x: {time: false}},
      axes: [{size: 30, values: (u, ticks) => ticks.map((t) => `${Number.isInteger(t) ? t : t.toFixed(1)} s`)},
             {size: 50}],
      series: [{}, {label: tidy(value.unit) || t('page.trend.value'), stroke: '#1f6feb', width: 2, spanGaps: true}],
      legend: {show: false},
    }, [[], []], plotBox);
    const entry = {times: [], values: [], plot, card, current, label};
    this.series.set(value.name, entry);
    return entry;
  }
}
