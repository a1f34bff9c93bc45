// The configuration report: made by the server from the device's values
// (GET /api/report) and opened printable in a new tab. What the device did
// not give is "not read" in the report and named here.

import {get} from './api.js';
import {h, clear} from './dom.js';
import {t} from './i18n.js';
import './texts_compare.js';

export class ReportCard {
  card() {
    this.button = h('button', {type: 'button', class: 'primary', dataset: {testid: 'report-open'},
                               onclick: () => this.open()}, t('compare.reportOpen'));
    this.state = h('div', {dataset: {testid: 'report-state'}});
    return h('div', {class: 'card'}, h('h2', {}, t('compare.report')), h('p', {}, t('compare.reportHint')),
             h('p', {}, this.button), this.state);
  }

  async open() {
    // The tab is opened while the click still counts as the person's, so
    // that no pop-up blocker stops it; the report goes into it when made.
    const tab = window.open('', '_blank');
    this.button.disabled = true;
    clear(this.state, h('p', {class: 'muted'}, t('compare.reportMaking')));
    try {
      const answer = await get('/api/report', {format: 'html'});
      const url = URL.createObjectURL(new Blob([answer.document], {type: 'text/html'}));
      const notRead = answer.notRead ?? [];
      clear(this.state,
            h('p', {dataset: {testid: 'report-made'}}, t('compare.reportMade', {made: answer.made}), ' ',
              h('a', {href: url, target: '_blank', rel: 'noopener', dataset: {testid: 'report-link'}},
                t('compare.reportLink'))),
            notRead.length ? h('p', {class: 'error', dataset: {testid: 'report-not-read'}},
                               t('compare.reportNotRead', {names: notRead.map((n) => (n.name === 'table' ? t('compare.table') : n.label)).join(', ')})) : null);
      if (tab) tab.location.href = url;
    } catch (error) {
      tab?.close();
      clear(this.state, h('p', {class: 'error', dataset: {testid: 'report-error'}},
                          t('compare.reportFailed', {why: error.message})));
    } finally {
      this.button.disabled = false;
    }
  }
}
