// How many requests `qvrdd ui` answers per second, one after another from
// one client: on one kept-alive connection (what a page's fetches use) and
// with a new connection per request. A measurement, not a test: it prints
// the rates and latencies and checks nothing.
//
//   node request_rate.mjs path/to/qvrdd [seconds per measurement, default 3] [path, default /api/session]
//
// A server that lets small answers wait for the client's delayed
// acknowledgement shows it here as ~40 ms per request on the kept-alive
// connection only.

import {spawn} from 'node:child_process';
import http from 'node:http';
import readline from 'node:readline';

const [qvrdd, secondsText = '3', path = '/api/session'] = process.argv.slice(2);
if (!qvrdd) {
  console.error('usage: node request_rate.mjs QVRDD [SECONDS] [PATH]');
  process.exit(2);
}
const seconds = Number(secondsText);

function startServer() {
  const child = spawn(qvrdd, ['ui', '--port', '0', '--device', 'sim', '--still'], {stdio: ['ignore', 'pipe', 'inherit']});
  const url = new Promise((resolve, reject) => {
    readline.createInterface({input: child.stdout}).once('line', (line) => {
      const match = /^qvrdd ui: (http:\/\/[^\s]+)\/\s*$/.exec(line);
      if (match) resolve(new URL(match[1]));
      else reject(new Error(`unexpected first line from qvrdd ui: ${line}`));
    });
    child.once('exit', (code) => reject(new Error(`qvrdd ui ended (code ${code})`)));
  });
  return {child, url};
}

function request(url, agent) {
  return new Promise((resolve, reject) => {
    const started = process.hrtime.bigint();
    const req = http.get({host: url.hostname, port: url.port, path, agent}, (res) => {
      res.resume();
      res.on('end', () => resolve({
        ms: Number(process.hrtime.bigint() - started) / 1e6,
        reused: req.reusedSocket,
        status: res.statusCode,
      }));
    });
    req.on('error', reject);
  });
}

async function measure(url, keepAlive) {
  const agent = new http.Agent({keepAlive, maxSockets: 1});
  const latencies = [];
  let reused = 0;
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    const answer = await request(url, agent);
    if (answer.status !== 200) throw new Error(`${path} answered ${answer.status}`);
    latencies.push(answer.ms);
    if (answer.reused) reused += 1;
  }
  agent.destroy();
  latencies.sort((a, b) => a - b);
  const at = (q) => latencies[Math.min(latencies.length - 1, Math.floor(q * latencies.length))].toFixed(2);
  const total = latencies.reduce((a, b) => a + b, 0) / 1000;
  return `${(latencies.length / total).toFixed(0).padStart(6)} requests/s, latency median ${at(0.5)} ms, ` +
         `p90 ${at(0.9)} ms, max ${at(1)} ms (${latencies.length} requests, ${reused} on a reused connection)`;
}

const server = startServer();
try {
  const url = await server.url;
  await request(url, undefined);  // the server is up and has answered once
  console.log(`GET ${path}, ${seconds} s each, one request at a time`);
  console.log(`one kept-alive connection:     ${await measure(url, true)}`);
  console.log(`a new connection per request:  ${await measure(url, false)}`);
} finally {
  server.child.kill('SIGTERM');
}
