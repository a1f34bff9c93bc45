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
import {mayLeave} from './pending.js';

const LANGUAGES = ['en', 'de', 'fr', 'es', 'it', 'nl', 'kt'];
const SESSION_POLL_MS = 2000;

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
  const texts = {online: 'device answers', lost: 'connection lost', offline: 'no device', none: 'no device'};
  badge.textContent = texts[connection] ?? connection;
  badge.className = `badge badge-${connection === 'online' ? 'ok' : connection === 'lost' ? 'error' : 'warn'}`;
  badge.dataset.connection = connection;
  document.getElementById('connection-error').textContent =
      connection === 'lost' ? session.lastError ?? '' :
      session.described === false ? `not the device this description is for: ${session.notDescribed ?? ''}` :
      session.progress ?? '';
  document.getElementById('reconnect').hidden = session.mode !== 'online';
  document.body.dataset.connection = connection;
  // Online mode with a lost device is not "ok".
  if (connection === 'lost') document.getElementById('mode').className = 'badge';
}

async function reconnect() {
  const button = document.getElementById('reconnect');
  button.disabled = true;
  button.textContent = 'Reconnecting…';
  try {
    const answer = await api.connect();
    toast(`Reconnected: ${answer.message}`, 'ok');
    await refreshSession();
    await reloadTree();
    if (state.view === 'menus' && state.menu) await views.menus.open(state.menu);
  } catch (error) {
    toast(`Reconnect failed: ${error.message}`, 'error');
    await refreshSession();
  } finally {
    button.disabled = false;
    button.textContent = 'Reconnect';
  }
}

function showSession(session) {
  document.getElementById('device-name').textContent = session.deviceName || '(unknown device)';
  document.getElementById('device-tag').textContent = session.tag ? `tag ${session.tag}` : '';
  const mode = document.getElementById('mode');
  // Where the values come from; whether the device answers is the
  // connection badge's to say.
  mode.textContent = session.mode === 'online' ? `device ${session.device ?? ''}` :
                                                 `offline · ${session.dataSet ?? 'no data set'}`;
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

async function changeLanguage(lang) {
  setLanguage(lang);
  document.documentElement.lang = lang === 'kt' ? 'ja-Latn' : lang;
  document.body.dataset.lang = lang;
  try {
    localStorage.setItem('qvrdd-ui-lang', lang);
  } catch {
    // storage may be off; the choice then lasts for this page only
  }
  await reloadTree();
  if (state.view === 'menus' && state.menu) await views.menus.open(state.menu);
  else if (state.view !== 'menus' && state.view !== 'observe') await views[state.view].show();
}

async function start() {
  const saved = (() => {
    try {
      return localStorage.getItem('qvrdd-ui-lang');
    } catch {
      return null;
    }
  })();
  const lang = LANGUAGES.includes(saved) ? saved : 'en';
  const select = document.getElementById('lang');
  select.value = lang;
  setLanguage(lang);
  document.body.dataset.lang = lang;
  select.addEventListener('change', () => changeLanguage(select.value));
  for (const tab of document.querySelectorAll('.tabs [data-view]')) {
    tab.addEventListener('click', () => showView(tab.dataset.view));
  }
  onRunningChange((running) => {
    document.getElementById('busy').hidden = !running;
    document.body.dataset.methodRunning = String(running);
  });
  document.getElementById('reconnect').addEventListener('click', reconnect);
  window.addEventListener('device-unanswered', refreshSession);
  // The header follows the connection even when the page sends nothing.
  setInterval(refreshSession, SESSION_POLL_MS);
  window.addEventListener('pagehide', abortOnLeave);
  window.addEventListener('beforeunload', abortOnLeave);

  try {
    state.session = await api.session();
  } catch (error) {
    clear(document.getElementById('tree'), h('p', {class: 'error'}, `The server does not answer: ${error.message}`));
    return;
  }
  showSession(state.session);
  if (state.session.methodRunning) attachToRunning(null).then(() => reloadTree());
  await reloadTree();
  document.body.dataset.ready = 'true';
  const wanted = new URLSearchParams(location.hash.slice(1)).get('menu');
  if (wanted) openMenu(wanted);
}

start().catch((error) => toast(`The page failed to start: ${error.message}`, 'error'));
export {state, currentLanguage};
