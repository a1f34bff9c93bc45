// The page: header (device, mode, language), tabs, the menu tree, the views
// and the side panel. Everything it shows comes from /api.

import {api, setLanguage, currentLanguage} from './api.js';
import {h, clear, toast} from './dom.js';
import {Tree} from './tree.js';
import {MenuView} from './menu.js';
import {TableView} from './table.js';
import {TrendView} from './trend.js';
import {DiagnosisView} from './diagnosis.js';
import {MethodsView} from './device_methods.js';
import {DataSetView} from './datasets.js';
import {abortOnLeave, attachToRunning, onRunningChange} from './methods.js';
import {progressText} from './progress.js';
import {followChanges} from './sync.js';
import {t, translatePage} from './i18n.js';
import {developerView, showSelected} from './panel.js';
import './texts_page.js';
import {mayLeave} from './pending.js';

const LANGUAGES = ['en', 'de', 'fr', 'es', 'it', 'nl', 'kt'];
const LANGUAGE_KEY = 'qvrdd-ui-lang';
const DEVELOPER_KEY = 'qvrdd-ui-developer';

const state = {
  session: null,
  view: 'menus',
  menu: null,
};

const online = () => state.session?.mode === 'online';
const hooks = {
  online,
  session: () => state.session,
  openMenu: (name) => openMenu(name),
  // A write's answer carries the session facts when they changed; after
  // anything else the header asks for them.
  afterChange: async (answer) => {
    if (answer?.session) showSession(state.session = answer.session);
    await Promise.all([reloadTree(), answer ? null : refreshSession()]);
  },
};

const tree = new Tree(document.getElementById('tree'), (name) => openMenu(name));
const views = {
  menus: new MenuView(document.getElementById('view-menus'), hooks),
  table: new TableView(document.getElementById('view-table'), hooks),
  observe: new TrendView(document.getElementById('view-observe')),
  diagnosis: new DiagnosisView(document.getElementById('view-diagnosis'), hooks),
  methods: new MethodsView(document.getElementById('view-methods'), hooks),
  dataset: new DataSetView(document.getElementById('view-dataset'), hooks),
};

// The connection to the device, in the header at all times: a lost device
// is said so with why, and offers Reconnect.
function showConnection(session) {
  const connection = session.connection ?? (session.mode === 'online' ? 'online' : 'offline');
  const badge = document.getElementById('connection');
  const texts = {online: 'page.connection.online', lost: 'page.connection.lost', offline: 'page.connection.none',
                 none: 'page.connection.none'};
  badge.textContent = texts[connection] ? t(texts[connection]) : connection;
  badge.className = `badge badge-${connection === 'online' ? 'ok' : connection === 'lost' ? 'error' : 'warn'}`;
  badge.dataset.connection = connection;
  document.getElementById('connection-error').textContent =
      connection === 'lost' ? session.lastError ?? '' :
      session.described === false ? t('page.notDescribed', {reason: session.notDescribed ?? ''}) :
      session.progress ? progressText(session.progress) : '';
  document.getElementById('reconnect').hidden = session.mode !== 'online';
  document.body.dataset.connection = connection;
  // Online mode with a lost device is not "ok".
  if (connection === 'lost') document.getElementById('mode').className = 'badge';
}

async function reconnect() {
  const button = document.getElementById('reconnect');
  button.disabled = true;
  button.textContent = t('page.reconnecting');
  try {
    const answer = await api.connect();
    toast(t(answer.otherDevice ? 'page.reconnectedOther' : 'page.reconnected'), 'ok');
    await refreshSession();
    await reloadTree();
    if (state.view === 'menus' && state.menu) await views.menus.open(state.menu);
  } catch (error) {
    toast(t('page.reconnectFailed', {reason: error.message}), 'error');
    await refreshSession();
  } finally {
    button.disabled = false;
    button.textContent = t('page.reconnect');
  }
}

function showSession(session) {
  document.getElementById('device-name').textContent = session.deviceName || t('page.unknownDevice');
  document.getElementById('device-tag').textContent = session.tag ? t('page.tag', {tag: session.tag}) : '';
  const mode = document.getElementById('mode');
  // Where the values come from; whether the device answers is the
  // connection badge's to say.
  mode.textContent = session.mode === 'online' ? t('page.modeOnline', {device: session.device ?? ''}) :
                                                 t('page.modeOffline', {dataSet: session.dataSet ?? t('page.noDataSet')});
  mode.className = `badge badge-${session.mode === 'online' ? 'ok' : 'warn'}`;
  mode.dataset.mode = session.mode;
  document.body.dataset.mode = session.mode;
  showConnection(session);
}

// The tag or device name may have been written: show them anew.
async function refreshSession() {
  try {
    state.session = await api.session();
    showSession(state.session);
  } catch {
    // a method may be running: the header keeps what it shows
  }
}

async function reloadTree() {
  try {
    await tree.load(state.session?.root);
    tree.select(state.menu);
  } catch (error) {
    clear(document.getElementById('tree'), h('p', {class: 'error', dataset: {testid: 'tree-error'}}, error.message));
  }
}

async function showView(view) {
  // Pending edits: the person decides before the menus are left.
  if (state.view === 'menus' && view !== 'menus' && !(await mayLeave())) return;
  if (state.view === 'observe' && view !== 'observe') views.observe.hide();
  state.view = view;
  for (const tab of document.querySelectorAll('.tabs [data-view]')) {
    tab.classList.toggle('active', tab.dataset.view === view);
    tab.setAttribute('aria-selected', String(tab.dataset.view === view));
  }
  for (const [name] of Object.entries(views)) document.getElementById(`view-${name}`).hidden = name !== view;
  document.body.dataset.view = view;
  if (view !== 'menus') views[view].show();
}

async function openMenu(name) {
  if (state.menu && state.menu !== name && !(await mayLeave(state.menu))) return;
  state.menu = name;
  tree.select(name);
  if (state.view !== 'menus') await showView('menus');
  history.replaceState(null, '', `#menu=${encodeURIComponent(name)}`);
  await views.menus.open(name);
}

function remember(key, value) {
  try {
    localStorage.setItem(key, value);
  } catch {
    // storage may be off; the choice then lasts for this page only
  }
}

function remembered(key) {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

// The page's own words in the chosen language (the device's texts come
// with the next answers of the server).
function showLanguage(lang) {
  setLanguage(lang);
  document.documentElement.lang = lang === 'kt' ? 'ja-Latn' : lang;
  document.body.dataset.lang = lang;
  translatePage();
  if (state.session) showSession(state.session);
}

async function changeLanguage(lang) {
  showLanguage(lang);
  remember(LANGUAGE_KEY, lang);
  for (const view of Object.values(views)) view.retext?.();
  if (developerView()) showSelected();
  await reloadTree();
  if (state.view === 'menus' && state.menu) await views.menus.open(state.menu);
  else if (state.view !== 'menus' && state.view !== 'observe') await views[state.view].show();
}

// The developer view: the side panel with the component's answers and host
// calls, and the internal item names, shown only when it is on.
function showDeveloperView(on) {
  document.body.dataset.developer = String(on);
  document.getElementById('developer').checked = on;
}

async function start() {
  const saved = remembered(LANGUAGE_KEY);
  const lang = LANGUAGES.includes(saved) ? saved : 'en';
  const select = document.getElementById('lang');
  select.value = lang;
  showLanguage(lang);
  select.addEventListener('change', () => changeLanguage(select.value));
  const developer = document.getElementById('developer');
  showDeveloperView(remembered(DEVELOPER_KEY) === 'true');
  developer.addEventListener('change', () => {
    showDeveloperView(developer.checked);
    remember(DEVELOPER_KEY, String(developer.checked));
    tree.mark();
    if (developer.checked) showSelected();
  });
  for (const tab of document.querySelectorAll('.tabs [data-view]')) {
    tab.addEventListener('click', () => showView(tab.dataset.view));
  }
  onRunningChange((running) => {
    document.getElementById('busy').hidden = !running;
    document.body.dataset.methodRunning = String(running);
  });
  document.getElementById('reconnect').addEventListener('click', reconnect);
  window.addEventListener('device-unanswered', refreshSession);
  // The header and the views follow what other pages change, and the
  // connection even when the page sends nothing.
  followChanges({state, views, refreshSession});
  window.addEventListener('pagehide', abortOnLeave);
  window.addEventListener('beforeunload', abortOnLeave);

  try {
    state.session = await api.session();
  } catch (error) {
    clear(document.getElementById('tree'), h('p', {class: 'error'}, t('page.serverSilent', {reason: error.message})));
    return;
  }
  showSession(state.session);
  if (state.session.methodRunning) attachToRunning(null).then(() => reloadTree());
  await reloadTree();
  document.body.dataset.ready = 'true';
  const wanted = new URLSearchParams(location.hash.slice(1)).get('menu');
  if (wanted) openMenu(wanted);
}

start().catch((error) => toast(t('page.startFailed', {reason: error.message}), 'error'));
export {state, currentLanguage};
