// The program with its automation endpoint; the median time of GET /status (one connection
// each, as a client makes them) with the machine's TCP table as it is, then with
// `connections` more loopback connections held open (two table lines each), and the ratio.
// Run through bench/endpoint-owner (it provides the display, the session bus and the
// descriptors).
import { request } from "node:http";
import { createConnection, createServer } from "node:net";
import { readFileSync } from "node:fs";
import { makeWorld, startDriven, stop } from "../e2e/support/app.mjs";

const connections = Number(process.argv[2] ?? 5000);
const reps = Number(process.argv[3] ?? 100);

const tableLines = () => readFileSync("/proc/net/tcp", "utf8").split("\n").length - 2;

function status(port) {
  return new Promise((done, failed) => {
    const start = process.hrtime.bigint();
    const asked = request({ host: "127.0.0.1", port, path: "/status", agent: false }, (reply) => {
      reply.resume();
      reply.on("end", () => done(Number(process.hrtime.bigint() - start) / 1e6));
    });
    asked.on("error", failed);
    asked.end();
  });
}

async function medianMs(port) {
  const times = [];
  for (let i = 0; i < reps; i++) times.push(await status(port));
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)];
}

async function holdConnections(count) {
  const sockets = [];
  const server = createServer((socket) => sockets.push(socket));
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  const { port } = server.address();
  for (let i = 0; i < count; i++) {
    const socket = createConnection({ host: "127.0.0.1", port });
    await new Promise((done, failed) => socket.once("connect", done).once("error", failed));
    sockets.push(socket);
  }
  return () => { for (const s of sockets) s.destroy(); server.close(); };
}

const app = await startDriven(makeWorld());
try {
  const fewLines = tableLines();
  const few = await medianMs(app.port);
  const release = await holdConnections(connections);
  const manyLines = tableLines();
  const many = await medianMs(app.port);
  release();
  console.log(`GET /status, median of ${reps}:`);
  console.log(`  ${fewLines} lines in /proc/net/tcp: ${few.toFixed(2)} ms`);
  console.log(`  ${manyLines} lines in /proc/net/tcp: ${many.toFixed(2)} ms`);
  console.log(`  ratio: ${(many / few).toFixed(2)}`);
} finally {
  await app.driver.quit().catch(() => {});
  await stop(app.child);
}
