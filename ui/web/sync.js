// Keeps the page in step with what other pages (or scripts) change on the
// same server: it follows the server's changes (GET /api/events) and, when
// another client changed values, shows them anew: the header, the open
// menu's values (a row with a pending edit keeps the person's edit) and the
// table when it is open. Without the event stream it polls the revision.

import {api, clientId} from './api.js';
import {h} from './dom.js';
import {t} from './i18n.js';
import './texts_sync.js';

const POLL_MS = 2000;          // without the stream: the session as before
const SAFETY_POLL_MS = 15000;  // with it: the header is pushed, this only checks

// app: {state, views, refreshSession()}: what the page shows and how its
// header is read anew.
export function followChanges(app) {
  const badge = h('span', {class: 'badge', dataset: {testid: 'sync-status'}});
  document.getElementById('busy')?.after(badge);
  let mode = 'polling';
  const showMode = (next) => {
    mode = next;
    badge.dataset.sync = mode;
    badge.textContent = t(`sync.${mode}`);
    badge.title = t(`sync.${mode}Title`);
  };
  document.getElementById('lang')?.addEventListener('change', () => showMode(mode));
  showMode('polling');

  const updater = coalesced((names) => showChanges(app, names));
  // A long transfer tells its progress many times a second: one read of
  // the session at a time.
  const header = coalesced(() => app.refreshSession());
  let revision = null;
  let timer = null;
  const poll = (ms) => {
    clearInterval(timer);
    timer = setInterval(async () => {
      await app.refreshSession();
      const now = app.state.session?.revision;
      // Polling cannot tell whose change it was, nor which values.
      if (revision !== null && now !== undefined && now !== revision) updater(null);
      if (now !== undefined) revision = now;
    }, ms);
  };
  poll(POLL_MS);

  const onMode = (next) => {
    if (next === mode) return;
    showMode(next);
    poll(next === 'live' ? SAFETY_POLL_MS : POLL_MS);
  };
  const onEvent = (type, change) => {
    if (type === 'session') {
      header(null);
      return;
    }
    const known = revision ?? app.state.session?.revision ?? null;
    revision = change.revision;
    // The first event (again after a reconnect of the stream) says where
    // the values stand; the page's own changes it has shown already.
    if (known === null || change.revision === known || change.client === clientId) return;
    updater(change.names ?? null);
  };
  shareStream(onEvent, onMode);
}

// A browser keeps at most six connections to one server for all its tabs:
// one tab of this browser holds the stream and passes its events on to the
// others. Where the browser cannot (no Web Locks, as on a plain-http name
// other than localhost), each tab holds a stream of its own.
function shareStream(onEvent, onMode) {
  if (!navigator.locks || typeof BroadcastChannel !== 'function') {
    listen(onEvent, onMode);
    return;
  }
  const channel = new BroadcastChannel(`qvrdd-ui-events:${location.host}`);
  let holding = false;
  let mode = 'polling';
  channel.onmessage = ({data}) => {
    if (data.ask && holding) channel.postMessage({mode});
    else if (data.mode && !holding) onMode(data.mode);
    else if (data.type && !holding) onEvent(data.type, data.change);
  };
  channel.postMessage({ask: true});
  // Held while this page lives; the next tab takes over when it closes.
  navigator.locks.request(`qvrdd-ui-events:${location.host}`, () => new Promise(() => {
    holding = true;
    listen((type, change) => {
      onEvent(type, change);
      channel.postMessage({type, change});
    }, (next) => {
      mode = next;
      onMode(next);
      channel.postMessage({mode});
    });
  }));
}

const RETRY_MS = 30000;  // after the server refused the stream

// The server's event stream: onEvent(type, change), onMode('live'|'polling').
function listen(onEvent, onMode) {
  if (typeof EventSource !== 'function') return;
  const events = new EventSource('/api/events');
  events.addEventListener('open', () => onMode('live'));
  events.addEventListener('error', () => {
    onMode('polling');
    // The browser tries again on its own, unless the server refused.
    if (events.readyState === EventSource.CLOSED) setTimeout(() => listen(onEvent, onMode), RETRY_MS);
  });
  for (const type of ['revision', 'session'])
    events.addEventListener(type, (event) => onEvent(type, JSON.parse(event.data)));
}

// One update at a time: changes arriving meanwhile are gathered (null: all)
// and shown in one more update after it.
function coalesced(update) {
  let running = false;
  let pending;  // undefined: none; null: everything; else a Set of names
  const run = async () => {
    running = true;
    while (pending !== undefined) {
      const names = pending === null ? null : [...pending];
      pending = undefined;
      try {
        await update(names);
      } catch {
        // the next change tries again; every view says its own failures
      }
    }
    running = false;
  };
  return (names) => {
    if (names === null || pending === null) {
      pending = null;
    } else {
      pending ??= new Set();
      for (const name of names) pending.add(name);
    }
    if (!running) run();
  };
}

async function showChanges({state, views, refreshSession}, names) {
  await refreshSession();
  if (state.view === 'menus' && state.menu) await views.menus.refreshValues?.(names);
  if (state.view === 'table') {
    // Only a table that changed is shown anew: reloading throws away what
    // the person typed.
    const lines = JSON.stringify((await api.table()).lines);
    if (lines !== JSON.stringify(views.table.table?.lines)) await views.table.load();
  }
  document.body.dataset.revision = String(state.session?.revision ?? '');
}
