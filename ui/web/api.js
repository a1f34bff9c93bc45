// The page's only door to the server: JSON over /api, errors as ApiError
// carrying the server's reason so every view can show it in words.

export class ApiError extends Error {
  constructor(status, message, body) {
    super(message);
    this.status = status;
    this.body = body;
  }
}

let language = 'en';

// This page among the pages on the server: the changes it causes come back
// named with it, and it does not show them anew.
export const clientId = Math.random().toString(36).slice(2, 12);

export function setLanguage(lang) {
  language = lang;
}

export function currentLanguage() {
  return language;
}

function withLanguage(path, params = {}) {
  const query = new URLSearchParams({...params, lang: language});
  return `${path}?${query}`;
}

async function decode(response) {
  const text = await response.text();
  let body = null;
  if (text) {
    try {
      body = JSON.parse(text);
    } catch {
      body = {error: text};
    }
  }
  if (!response.ok) {
    const reason = body && body.error ? body.error : `${response.status} ${response.statusText}`;
    // No answer from the device: the header shows the connection anew.
    if (response.status === 502) window.dispatchEvent(new CustomEvent('device-unanswered'));
    throw new ApiError(response.status, reason, body);
  }
  return body;
}

export async function get(path, params) {
  return decode(await fetch(withLanguage(path, params), {cache: 'no-store', headers: {'X-Client-Id': clientId}}));
}

export async function post(path, body, params) {
  const response = await fetch(withLanguage(path, params), {
    method: 'POST',
    headers: {'Content-Type': 'application/json', 'X-Client-Id': clientId},
    body: typeof body === 'string' ? body : JSON.stringify(body ?? {}),
  });
  return decode(response);
}

export const api = {
  session: () => get('/api/session'),
  tree: (root) => get('/api/tree', root ? {root} : {}),
  menu: (name) => get('/api/menu', {name}),
  variable: (name) => get('/api/variable', {name}),
  read: (name) => post('/api/read', {name, lang: language}),
  // With the menu the entry is shown in, the server also refuses an edit
  // that menu shows read-only.
  write: (name, value, menu) => post('/api/write', {name, value, lang: language, ...(menu ? {menu} : {})}),
  item: (kind, name) => get('/api/item', {kind, name}),
  methodStart: (name) => post('/api/method/start', {name}),
  methodState: () => get('/api/method'),
  methodAnswer: (answer) => post('/api/method/answer', {answer}),
  methodAbort: () => post('/api/method/abort', {}),
  table: () => get('/api/table'),
  storeTable: (lines) => post('/api/table', {lines}),
  trend: () => get('/api/trend'),
  diagnosis: () => get('/api/diagnosis'),
  connect: () => post('/api/connect', {}),
  // Online the data set's access code goes with the request (none: the
  // server's default, when it has one).
  upload: (accessCode) => post('/api/upload', accessCode === undefined ? {} : {accessCode}),
  // The data set's text, or the data set with the access code to put in.
  download: (text, accessCode) =>
    post('/api/download', accessCode === undefined ? text : {dataSet: JSON.parse(text), accessCode}),
};
