// Outside input that once ended or stalled the program, through the real program: page
// messages to the command bridge, requests to the automation endpoint (raw HTTP, so that
// nothing is cleaned up on the way), messages on the single-instance socket and starts
// without a display or a private folder. Each gets its error and the program still answers.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { randomBytes } from "node:crypto";
import { chmodSync, mkdirSync, writeFileSync } from "node:fs";
import { Agent, request } from "node:http";
import { connect as connectSocket } from "node:net";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { deflateSync } from "node:zlib";
import { Session, WebDriver } from "selenium-webdriver";
import { Executor, HttpClient } from "selenium-webdriver/http/index.js";
import { invoke, launch, makeWorld, sleep, socketsOf, startDriven, stop } from "../support/app.mjs";
import { headerOnly, pngFile, rows, rowsThenZeros } from "../support/png.mjs";

// One HTTP exchange with the endpoint; the path goes out exactly as written.
function http(port, method, path, body, headers = {}) {
  return new Promise((done, fail) => {
    const req = request({ host: "127.0.0.1", port, method, path, headers }, (reply) => {
      let text = "";
      reply.setEncoding("utf8");
      reply.on("data", (d) => (text += d));
      reply.on("end", () => done({ status: reply.statusCode, value: JSON.parse(text).value }));
    });
    req.on("error", fail);
    req.end(body);
  });
}

// Raw bytes to the endpoint; gives what came back before the connection closed or `ms` passed.
function raw(port, bytes, ms = 3000) {
  return new Promise((done, fail) => {
    const socket = connectSocket(port, "127.0.0.1");
    let text = "";
    const finish = () => {
      socket.destroy();
      done(text);
    };
    socket.setTimeout(ms, finish);
    socket.on("data", (d) => {
      text += d;
      if (/\r\n\r\n[\s\S]*\}$/.test(text)) finish();
    });
    socket.on("end", finish);
    socket.on("error", (e) => (text ? finish() : fail(e)));
    socket.write(bytes);
  });
}

const totalMs = (answers) => answers.reduce((sum, answer) => sum + answer.ms, 0);

const nested = (depth) => "[".repeat(depth) + "]".repeat(depth);

// "Answers at once" is judged against a harmless call of the same size timed in the same run:
// a loaded machine slows both alike, while a call that does what it must not (decode a bomb,
// read a call over the limit, visit a shared submenu once per path) costs many times its
// baseline. The half second is room for a loaded machine's pauses in calls too short to time.
function answersAtOnce(what, ms, baselineMs, ratio = 3) {
  assert.ok(ms <= ratio * baselineMs + 500, `${what}: ${Math.round(ms)} ms, a harmless call of its size ${Math.round(baselineMs)} ms`);
}

// A call of a byte list against one of text of the same length: the bridge reads each number
// of the list as a JSON value of its own.
const BYTE_LIST_RATIO = 10;

// The same bytes with the PNG signature broken: refused from their first byte, they cost the
// call's carrying alone.
const notPng = (bytes) => Buffer.concat([Buffer.from([bytes[0] ^ 0xff]), bytes.subarray(1)]);

describe("hostile input through the running program", () => {
  let world, app, session, port;
  before(async () => {
    world = makeWorld();
    app = await startDriven(world);
    port = app.port;
    session = (await app.driver.getSession()).getId();
  });
  after(async () => {
    await app?.driver.quit().catch(() => {});
    if (app) await stop(app.child);
  });

  // The program is alive and both of its doors still work.
  async function stillAnswers(what) {
    assert.equal(app.child.exitCode, null, `${what}: the program ended\n${app.child.output}`);
    assert.equal(app.child.signalCode, null, `${what}: the program was killed\n${app.child.output}`);
    assert.deepEqual(await invoke(app.driver, "get_app_version"), { settled: "resolved", value: "0.7.1" }, what);
    assert.equal((await http(port, "GET", "/status")).status, 200, what);
  }

  test("page messages to the command bridge", async () => {
    // [what, script giving the message's settlement, expected]
    const cases = [
      ["a key that is a number", `return post({ key: 1, command: "x" })`, /does not come from the command bridge/],
      ["a key that is an object", `return post({ key: {}, command: "get_app_version" })`, /does not come from the command bridge/],
      ["a message that is a number", `return post(5)`, /does not come from the command bridge/],
      ["a message that is null", `return post(null)`, /does not come from the command bridge/],
      ["a message that refers to itself", `const o = {}; o.o = o; return post(o)`, /cannot be written as JSON/],
      ["a key holding a lone surrogate", `return post({ key: "\\ud800", command: "x" })`, /cannot be read/],
      ["a message nested 1,000 deep", `let v = 1; for (let i = 0; i < 1000; i++) v = [v]; return post({ key: "k", command: "x", args: v })`, /nests deeper than 128 levels/],
      // The engine itself gives up on this one on its way over (the script gets no answer at
      // all); what counts is that the program goes on.
      ["a message nested 200,000 deep", `let v = 1; for (let i = 0; i < 200000; i++) v = [v]; return post({ key: "k", command: "x", args: v })`, "goes on"],
      // With the bridge's own key, through the page's call API.
      ["log_frontend with a number", `return call("plugin:automation|log_frontend", { message: 5 })`, { value: null }],
      ["log_frontend with a record", `return call("plugin:automation|log_frontend", { message: { a: [1] } })`, { value: null }],
      ["log_frontend with a list", `return call("plugin:automation|log_frontend", [1, 2])`, { value: null }],
      ["arguments nested 1,000 deep", `let v = 1; for (let i = 0; i < 1000; i++) v = { v }; return call("list_worktrees", { repoPath: v })`, /nests deeper than 128 levels/],
      ["a path holding a lone surrogate", `return call("list_worktrees", { repoPath: "\\ud800" })`, /cannot be read/],
      ["a number JSON cannot hold", `return call("list_worktrees", { repoPath: 1e308 * 10 })`, /invalid type: null, expected a string/],
      ["a byte body of numbers over 255", `return post({ key: "k", command: "x", bytes: [300] })`, /does not come from the command bridge/],
    ];
    for (const [what, script, expected] of cases) {
      const settled = await app.driver.executeScript(`
        const settle = (p) => p.then((value) => ({ value: value === undefined ? null : value }),
                                     (e) => ({ error: String(e && e.message !== undefined ? e.message : e) }));
        const handler = window.webkit.messageHandlers.ostrel;
        const post = (m) => {
          try {
            return settle(handler.postMessage(m));
          } catch (e) {
            return { error: "the page could not send it: " + String(e) };  // never reached the program
          }
        };
        const call = (c, a) => settle(window.__OSTREL__.invoke(c, a));
        ${script}`).catch((e) => (expected === "goes on" ? null : assert.fail(`${what}: ${e.message}`)));
      if (expected === "goes on") {
        // nothing to compare
      } else if (expected instanceof RegExp) assert.match(settled.error ?? "", expected, `${what}: ${JSON.stringify(settled)}`);
      else assert.deepEqual(settled, expected, what);
      await stillAnswers(what);
    }
  });

  test("images whose header claims too much are refused at once", async () => {
    // The call's own time, taken in the page. Bytes go to the page as base64: the WebDriver
    // client would take a list over number by number, for seconds on a loaded machine.
    const timed = (command, args) =>
      app.driver.executeScript(`
        const [command, args, bytes] = arguments;
        if (bytes !== null) args.bytes = Array.from(atob(bytes), (c) => c.charCodeAt(0));
        const started = performance.now();
        const took = () => performance.now() - started;
        return window.__OSTREL__.invoke(command, args).then(
          (value) => ({ value, ms: took() }), (error) => ({ error: String(error), ms: took() }));`,
      command, { ...args, bytes: undefined }, args.bytes?.toString("base64") ?? null);
    const sides = "over the limit of 16384 pixels a side";
    const file = (name, bytes) => {
      const path = join(world.base, name);
      writeFileSync(path, bytes);
      return path;
    };
    // A call on bytes, and on a file of them, with its harmless call of the same size: by
    // default the bytes refused from their first, else an image whose hostile chunks are
    // replaced by ones the reader reads past.
    const fromBytes = (bytes, harmless = notPng(bytes)) => ["plugin:image|from_bytes", { bytes }, { bytes: harmless }];
    const fromPath = (name, bytes, harmless = notPng(bytes)) =>
      ["plugin:image|from_path", { path: file(name, bytes) }, { path: file(`harmless-${name}`, harmless) }];
    const bomb = headerOnly(32768, 32767);
    assert.equal(bomb.length, 74);
    const bombFile = join(world.base, "bomb.png");
    // The largest allowed image, and in a file the same with a comment that makes it 1 MiB.
    const largestRows = rows(512, Buffer.alloc(512 * 4, 0x40));
    const largest = pngFile(512, 512, largestRows);
    const comment = Buffer.concat([Buffer.from("Comment\0"), Buffer.alloc((1 << 20) - largest.length - 20, "x")]);
    // The largest allowed image of pixels that do not compress: a PNG of just over 1 MiB.
    const noise = pngFile(512, 512, deflateSync(Buffer.concat(Array.from({ length: 512 }, () =>
      Buffer.concat([Buffer.from([0]), randomBytes(512 * 4)])))));
    // Chunks outside the pixels that once held the reader for seconds to minutes.
    const text = Buffer.concat([Buffer.from("Comment\0\0"), deflateSync(Buffer.alloc(7.9e6))]);
    const small = rows(4, Buffer.alloc(16, 0x40));
    const zText = (count, type = "zTXt") => pngFile(4, 4, small, { extra: Array(count).fill([type, text]) });
    const zeros = rowsThenZeros(4, Buffer.alloc(16, 0x40), 4096);
    const made = {};
    // A small call for those that carry no bytes.
    const aSmallCall = ["plugin:image|size", () => ({ rid: made.bytes ?? made.zeros })];
    // [what, [command, args, args of its harmless call of the same size (the same command), or
    //  a harmless call of its own], expected: a pattern of the rejection, or a check of the value]
    const cases = [
      ["from_bytes: 74 bytes claiming 32768 × 32767", fromBytes(bomb),
        new RegExp(`^the data is a PNG image of 32768 × 32767 pixels, ${sides}$`)],
      ["from_path: the same 74 bytes", fromPath("bomb.png", bomb),
        new RegExp(`^the file ${bombFile} is a PNG image of 32768 × 32767 pixels, ${sides}$`)],
      ["from_bytes: a header claiming 16384 × 16384", fromBytes(headerOnly(16384, 16384)),
        /^the data is a PNG image of 16384 × 16384 pixels, over the limit of 1 MiB of pixels \(262144 pixels\)$/],
      ["new: 2048 × 2048", ["plugin:image|new", { rgba: [], width: 2048, height: 2048 }, { rgba: [], width: 1, height: 1 }],
        /^invalid args `height` for command `plugin:image\|new`: an image of 2048 × 2048 pixels is over the limit of 1 MiB/],
      ["from_bytes: 100 zTXt chunks of 8 MB", fromBytes(zText(100), zText(100, "prVt")), (rid) => assert.ok(rid)],
      ["from_path: 900 zTXt chunks of 8 MB", fromPath("text.png", zText(900), zText(900, "prVt")), (rid) => assert.ok(rid)],
      ["from_path: 4 GiB of zeros after the rows",
        fromPath("zeros.png", pngFile(4, 4, zeros), pngFile(4, 4, small, { extra: [["prVt", zeros]] })), (rid) => (made.zeros = rid)],
      ["rgba of it", ["plugin:image|rgba", () => ({ rid: made.zeros }), ...aSmallCall],
        (rgba) => assert.deepEqual(rgba, Array(64).fill(0x40))],
      ["from_bytes: the largest allowed image", fromBytes(largest), (rid) => (made.bytes = rid)],
      ["from_path: the same in a file of 1 MiB", fromPath("largest.png", pngFile(512, 512, largestRows, { extra: [["tEXt", comment]] })),
        (rid) => (made.path = rid)],
      ["size of it", ["plugin:image|size", () => ({ rid: made.path }), ...aSmallCall],
        (size) => assert.deepEqual(size, { width: 512, height: 512 })],
      [`from_bytes: ${noise.length} bytes of pixels that do not compress`, fromBytes(noise), (rid) => (made.noise = rid)],
      // Its pixels back cost about what carrying them there did.
      ["rgba of it", ["plugin:image|rgba", () => ({ rid: made.noise }), "plugin:image|from_bytes", { bytes: notPng(noise) }],
        (rgba) => assert.equal(rgba.length, 512 * 512 * 4)],
      ["tray|new with it as the icon", ["plugin:tray|new", () => ({ options: { id: "large-icon", icon: made.bytes } }), ...aSmallCall],
        ([rid]) => (made.tray = rid)],
    ];
    const value = (args) => (typeof args === "function" ? args() : args);
    for (const [what, [command, args, ...harmless], expected] of cases) {
      const [baselineCommand, baselineArgs] = harmless.length === 1 ? [command, harmless[0]] : harmless;
      const baseline = await timed(baselineCommand, value(baselineArgs));
      const settled = await timed(command, value(args));
      answersAtOnce(what, settled.ms, baseline.ms);
      if (expected instanceof RegExp) assert.match(settled.error ?? "", expected, `${what}: ${JSON.stringify(settled)}`);
      else {
        assert.equal(settled.error, undefined, what);
        expected(settled.value);
      }
      await stillAnswers(what);
    }
    await invoke(app.driver, "plugin:resources|close", { rid: made.tray });
  });

  test("requests to the automation endpoint", async () => {
    const s = `/session/${session}`;
    const script = (code, args = "[]") => `{"script":${JSON.stringify(code)},"args":${args}}`;
    // [what, method, path, body, status, error, message pattern]
    const cases = [
      ["a path that is not UTF-8", "GET", "/%FF", undefined, 404, "unknown command", /\uFFFD/],
      ["a session id that is not UTF-8", "GET", "/session/%FF/title", undefined, 404, "invalid session id", /\uFFFD/],
      ["an unknown method and bytes", "PUT", "/a%C0b", undefined, 404, "unknown command", /PUT \/a\uFFFDb/],
      ["page script without a session", "POST", "/ostrel/eval", `{"script":"1"}`, 404, "unknown command", /./],
      ["an element id that is not UTF-8", "POST", `${s}/element/%FF/click`, "{}", 404, "no such element", /\uFFFD/],
      ["an element id of a lone byte", "GET", `${s}/element/%C0/text`, undefined, 404, "no such element", /\uFFFD/],
      ["args nested 200,000 deep", "POST", `${s}/execute/sync`, script("return 1", nested(200000)), 400, "invalid argument", /nests deeper than 128 levels/],
      ["a body that is not UTF-8", "POST", `${s}/execute/sync`, Buffer.from('{"script":"\xff","args":[]}', "latin1"), 400, "invalid argument", /not JSON/],
      ["a number out of range", "POST", `${s}/execute/sync`, script("return 1", "[1e400]"), 400, "invalid argument", /number overflow/],
      ["a thrown error name that is a number", "POST", `${s}/execute/sync`, script('throw Object.assign(new Error("m"), { webdriverError: 5 })'), 500, "javascript error", /^m$/],
      ["a thrown message that is a record", "POST", `${s}/execute/sync`, script('throw { webdriverError: "no such element", message: { a: 1 } }'), 404, "no such element", /^\{"a":1\}$/],
      ["a timeout too large for the standard", "POST", `${s}/timeouts`, `{"script":18446744073709551615}`, 400, "invalid argument", /2\^53-1/],
      ["a timeout that is a text", "POST", `${s}/timeouts`, `{"script":"5"}`, 400, "invalid argument", /2\^53-1/],
      ["a negative timeout", "POST", `${s}/timeouts`, `{"implicit":-1}`, 400, "invalid argument", /2\^53-1/],
    ];
    for (const [what, method, path, body, status, error, message] of cases) {
      const headers = body === undefined ? {} : { "Content-Type": "application/json" };
      const reply = await http(port, method, path, body, headers);
      assert.equal(reply.status, status, `${what}: ${JSON.stringify(reply)}`);
      assert.equal(reply.value.error, error, what);
      assert.match(reply.value.message, message, what);
      await stillAnswers(what);
    }
    const timeouts = await http(port, "GET", `${s}/timeouts`);
    assert.deepEqual(timeouts.value, { script: 30000, pageLoad: 300000, implicit: 0 });

    // A script whose promise never settles ends at the script timeout, run either way.
    const json = { "Content-Type": "application/json" };
    const setScriptTimeout = async (ms) =>
      assert.equal((await http(port, "POST", `${s}/timeouts`, `{"script":${ms}}`, json)).status, 200);
    await setScriptTimeout(1000);
    try {
      for (const kind of ["sync", "async"]) {
        const reply = await http(port, "POST", `${s}/execute/${kind}`, script("return new Promise(() => {})"), json);
        assert.equal(reply.status, 500, `${kind}: ${JSON.stringify(reply)}`);
        assert.equal(reply.value.error, "script timeout", kind);
      }
    } finally {
      await setScriptTimeout(30000);
    }
    await stillAnswers("scripts that never end");
  });

  test("bodies that are too large or of unknown length are refused before they are read", async () => {
    const head = (extra) =>
      `POST /session/${session}/execute/sync HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n${extra}\r\n`;
    // Only the headers are sent: the answer must come without the 17 MiB.
    const large = await raw(port, head(`Content-Length: ${17 << 20}\r\n`));
    assert.match(large, /^HTTP\/1\.1 413 /, large);
    const chunked = await raw(port, head("Transfer-Encoding: chunked\r\n") + "5\r\n{\"a\":\r\n");
    assert.match(chunked, /^HTTP\/1\.1 411 /, chunked);
    await stillAnswers("the refused bodies");
  });

  test("requests naming another host or an unreadable length are refused at once", async () => {
    const status = `GET /status HTTP/1.1\r\n`;
    const post = `POST /session/${session}/execute/sync HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n`;
    // [what, request, status, message pattern]; only headers go out, so a length read as a
    // number would wait for a body that never comes
    const cases = [
      ["a Host with a user part", `${status}Host: localhost:80@evil.example\r\n\r\n`, 403, /only local/],
      ["a Host on another port", `${status}Host: localhost:${port + 1}\r\n\r\n`, 403, /only local/],
      ["a Host without the port", `${status}Host: 127.0.0.1\r\n\r\n`, 403, /only local/],
      ["an absolute target naming another host", `GET http://evil.example/status HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`, 403, /only local/],
      ["a negative length", `${post}Content-Length: -1\r\n\r\n`, 400, /Content-Length is not a number of bytes: \\"-1\\"/],
      ["a length past 64 bits", `${post}Content-Length: 99999999999999999999\r\n\r\n`, 400, /not a number of bytes/],
      ["a length with a sign", `${post}Content-Length: +5\r\n\r\n`, 400, /not a number of bytes/],
    ];
    for (const [what, bytes, code, message] of cases) {
      const started = Date.now();
      const reply = await raw(port, bytes);
      assert.match(reply, new RegExp(`^HTTP/1\\.1 ${code} `), `${what}: ${reply}`);
      assert.match(reply, message, what);
      assert.ok(Date.now() - started < 3000, `${what}: answered after ${Date.now() - started} ms`);
    }
    const own = await raw(port, `GET http://127.0.0.1:${port}/status HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`);
    assert.match(own, /^HTTP\/1\.1 200 /, own);
    await stillAnswers("the refused requests");
  });

  test("a client that sends slowly or nothing is closed and holds up no one", async () => {
    // What came back before the server closed the connection.
    const untilClosed = (socket) =>
      new Promise((done) => {
        let text = "";
        socket.setEncoding("utf8");
        socket.on("data", (d) => (text += d));
        socket.on("error", () => {});
        socket.on("close", () => done(text));
      });
    const connected = (socket) => new Promise((done, fail) => socket.once("connect", done).once("error", fail));
    const silent = connectSocket(port, "127.0.0.1");
    const slow = connectSocket(port, "127.0.0.1");
    await Promise.all([connected(silent), connected(slow)]);
    // One byte of a whole request a second: it would take more than 40 s to arrive.
    const request = `GET /status HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`;
    let sent = 0;
    const drip = setInterval(() => sent < request.length && slow.write(request[sent++]), 1000);
    let closedYet = false;
    const closed = Promise.all([untilClosed(silent), untilClosed(slow)]).finally(() => {
      closedYet = true;
      clearInterval(drip);
    });
    for (let i = 0; i < 3; i++) assert.equal((await http(port, "GET", "/status")).status, 200);
    assert.equal(closedYet, false, "other clients were answered only once the slow ones were closed");
    const bound = new Promise((done) => setTimeout(() => done(["still open", "still open"]), 60000).unref());
    const [silentReply, slowReply] = await Promise.race([closed, bound]);
    silent.destroy();
    slow.destroy();
    for (const reply of [silentReply, slowReply]) {
      assert.match(reply, /^HTTP\/1\.1 408 /, reply);
      assert.match(reply, /the request did not arrive whole within 10 seconds/, reply);
    }
    assert.ok(sent < request.length, `the slow request was sent whole (${sent} bytes)`);
    await stillAnswers("the slow clients");
  });

  test("kept-alive clients leave no connection behind", async () => {
    // The program's own sockets beyond those it held before: connections to the endpoint.
    const baseline = socketsOf(app.child.pid);
    const open = () => socketsOf(app.child.pid) - baseline;
    // Waits up to `ms` for the program to hold `count` more sockets or fewer (fewer when a
    // connection of the suite's own driver closed meanwhile).
    const downTo = async (count, ms) => {
      const until = Date.now() + ms;
      while (open() > count && Date.now() < until) await sleep(50);
      return open();
    };
    const url = `http://127.0.0.1:${port}`;
    // A WebDriver client on the running session whose connections stay open between requests.
    const agent = new Agent({ keepAlive: true, maxSockets: 8 });
    const client = new WebDriver(new Session(session, {}), new Executor(new HttpClient(url, agent)));
    for (let batch = 0; batch < 125; batch++)
      await Promise.all(Array.from({ length: 8 }, () => client.getTitle()));
    agent.destroy();
    assert.ok(await downTo(0, 10000) <= 0, "a thousand WebDriver requests on kept-alive connections");
    // A thousand clients that each make one kept-alive request and go away.
    for (let i = 0; i < 1000; i++) {
      const single = new Agent({ keepAlive: true });
      const reply = await new Promise((done, fail) =>
        request(`${url}/status`, { agent: single }, (r) => r.resume().on("end", () => done(r.statusCode))).on("error", fail).end());
      assert.equal(reply, 200);
      single.destroy();
    }
    assert.ok(await downTo(0, 10000) <= 0, "a thousand clients of one kept-alive request each");
    // A kept-alive connection left idle is closed by the program after 10 s; one held on is
    // never closed, and the bound lies far from both.
    const idle = new Agent({ keepAlive: true });
    const idleSince = Date.now();
    const closed = new Promise((done, fail) => {
      const req = request(`${url}/status`, { agent: idle }, (r) => r.resume());
      req.on("socket", (socket) => socket.once("close", () => done(Date.now())));
      req.on("error", fail);
      req.end();
    });
    const closedAt = await Promise.race([closed, new Promise((done) => setTimeout(done, 40000, null).unref())]);
    idle.destroy();
    assert.ok(closedAt && closedAt - idleSince < 30000, `the idle connection was held ${closedAt ? closedAt - idleSince : "over 40000"} ms`);
    assert.ok(await downTo(0, 10000) <= 0, "the idle connection");
    await stillAnswers("the kept-alive clients");
  });

  test("connections from another user's processes are refused", { skip: process.getuid() !== 0 && "needs root to act as another user" }, async () => {
    const client = spawn(process.execPath, ["-e", `
      fetch("http://127.0.0.1:${port}/status").then((r) => r.text().then((t) => console.log(r.status, t)),
                                                   (e) => console.log("failed", e.message));`],
      { uid: 65534, gid: 65534, cwd: "/", env: { PATH: process.env.PATH } });
    let output = "";
    client.stdout.on("data", (d) => (output += d));
    client.stderr.on("data", (d) => (output += d));
    await new Promise((done) => client.once("exit", done));
    assert.match(output, /^403 .*only the user running the program may automate it/, output);
    await stillAnswers("another user's request");
  });

  test("messages on the single-instance socket", async () => {
    const path = join(world.env.XDG_RUNTIME_DIR, "com.fenmarsh.ostrel-sic");
    const header = (id, length) => {
      const b = Buffer.alloc(8);
      b.writeUInt32LE(id, 0);
      b.writeUInt32LE(length, 4);
      return b;
    };
    // [what, bytes]: the program closes each connection by itself, at the latest after its 10 s
    // limit on a connection; one never closed ends the wait, far from both.
    const cases = [
      ["a length over the limit", header(1543, 0xffffffff)],
      ["an unknown data id", Buffer.concat([header(7, 3), Buffer.from("abc")])],
      ["bytes that are not UTF-8", Buffer.concat([header(1543, 4), Buffer.from([0xff, 0, 0xc0, 0x80])])],
      ["half a header, then nothing", Buffer.from([1, 2, 3])],
    ];
    for (const [what, bytes] of cases) {
      const socket = connectSocket(path);
      const closed = await new Promise((done, fail) => {
        const started = Date.now();
        socket.on("error", fail);
        socket.on("close", () => done(Date.now() - started));
        socket.on("data", () => {});
        socket.write(bytes);
        setTimeout(() => done(Infinity), 40000).unref();
      });
      socket.destroy();
      assert.ok(closed < 30000, `${what}: held open for ${closed} ms`);
      await stillAnswers(what);
    }
  });

  // Runs `body` in the page with `call` (each call's answer and how long it took in ms).
  const inPage = (body, ...args) =>
    app.driver.executeScript(`
      const call = async (command, args) => {
        const started = performance.now();
        const settled = await window.__OSTREL__.invoke(command, args).then(
          (value) => ({ value }), (e) => ({ error: String(e && e.message !== undefined ? e.message : e) }));
        return { ...settled, ms: performance.now() - started };
      };
      const submenu = async (items) => (await call("plugin:menu|new", { kind: "Submenu", options: { items } })).value[0];
      ${body}`, ...args);

  test("page calls over the size limit are refused from their length", async () => {
    const tooLarge = /^the call is larger than the command bridge's limit of 4 MiB$/;
    // A harmless call of `length` characters of text.
    const text = (length) => `return call("get_app_version", { pad: "x".repeat(${length}) })`;
    const numbers = 2.05e6;  // "0," a byte: the most numbers a call holds
    // [what, script giving a call's answer, expected: a pattern of the rejection or "answered",
    //  its harmless call (by default one just within the limit: a refusal from the length costs
    //  no more than carrying the largest call allowed), the ratio allowed to it]
    const cases = [
      ["from_bytes of 4 MiB", `return call("plugin:image|from_bytes", new Uint8Array(4 << 20))`, tooLarge],
      ["from_bytes of a list of 4 MiB", `return call("plugin:image|from_bytes", { bytes: Array(4 << 20).fill(7) })`, tooLarge],
      ["from_bytes of 1.5 MiB that would cross as 6 MB", `return call("plugin:image|from_bytes", new Uint8Array(1.5 * 1048576).fill(200))`, tooLarge],
      ["from_bytes of 16 MiB", `return call("plugin:image|from_bytes", new Uint8Array(16 << 20))`, tooLarge],
      ["from_bytes of 64 MiB", `return call("plugin:image|from_bytes", new Uint8Array(64 << 20))`, tooLarge],
      ["an emit of 10 MB", `return call("plugin:event|emit", { event: "big", payload: "x".repeat(10e6) })`, tooLarge],
      // Within the limit for the page, which counts characters; over it in bytes.
      ["an emit of 2.1 million characters of two bytes", `return call("plugin:event|emit", { event: "big", payload: "é".repeat(2.1e6) })`, tooLarge],
      // Past the page's half, straight to the program: refused there from its length. The
      // engine's own carrying of the text to the program counts here too.
      ["a posted call of 4.5 MB", `
        const started = performance.now();
        const text = JSON.stringify({ key: "k", command: "get_app_version", args: { a: "x".repeat(4.5e6) } });
        return window.webkit.messageHandlers.ostrel.postMessage(text).then(
          () => ({ value: "answered", ms: performance.now() - started }),
          (e) => ({ error: String(e && e.message !== undefined ? e.message : e), ms: performance.now() - started }));`,
        tooLarge],
      ["an emit just within the limit", `return call("plugin:event|emit", { event: "big", payload: "x".repeat(4 * 1048576 - 200) })`, "answered"],
      // Numbers cost more than text; how much more is the bridge's to keep small.
      ["from_bytes just within the limit", `return call("plugin:image|from_bytes", { bytes: Array(${numbers}).fill(0) })`,
        /^the data is not a whole PNG image$/, text(2 * numbers), BYTE_LIST_RATIO],
    ];
    for (const [what, script, expected, harmless = text(4 * 1048576 - 200), ratio] of cases) {
      const baseline = await inPage(harmless);
      assert.equal(baseline.error, undefined, `${what}, its harmless call: ${baseline.error}`);
      const settled = await inPage(script);
      answersAtOnce(what, settled.ms, baseline.ms, ratio);
      if (expected === "answered") assert.equal(settled.error, undefined, `${what}: ${settled.error}`);
      else assert.match(settled.error ?? "", expected, `${what}: ${JSON.stringify(settled)}`);
      await stillAnswers(what);
    }
  });

  test("a popup closes the one before", async () => {
    // The X windows on the display: every popup menu shown is one.
    const windows = () => execFileSync("xwininfo", ["-root", "-children"], { encoding: "utf8" }).split("\n").filter((l) => /^\s+0x/.test(l)).length;
    const before = windows();
    const popups = await inPage(`
      const items = [];
      for (let i = 0; i < 100; i++)
        items.push([(await call("plugin:menu|new", { kind: "MenuItem", options: { text: "item " + i } })).value[0], "MenuItem"]);
      const menu = await submenu(items);
      const answers = [];
      for (let i = 0; i < 300; i++)
        answers.push(await call("plugin:menu|popup", { rid: menu, kind: "Submenu", at: { Logical: { x: 10 + i, y: 10 } } }));
      return answers;`);
    for (const [i, answer] of popups.entries()) assert.equal(answer.error, undefined, `popup ${i}: ${answer.error}`);
    // Menus left open would make each next popup cost more: the last hundred take about what
    // the first hundred did.
    answersAtOnce("the last 100 popups", totalMs(popups.slice(200)), totalMs(popups.slice(0, 100)));
    await stillAnswers("the popups");
    const after = windows();
    assert.ok(after - before <= 2, `${after - before} more windows after 300 popups`);
  });

  test("a menu popped up again, or while another shows, shows once, at the new place", async () => {
    // The popup menus on screen: small windows of the program that X shows now, on the screen
    // (GTK keeps a window of its own off it).
    const shownPopups = () =>
      execFileSync("xwininfo", ["-root", "-children"], { encoding: "utf8" }).split("\n")
        .map((line) => /^\s+(0x[0-9a-f]+) "ostrel".*\s(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s/.exec(line))
        .filter((m) => m && Number(m[2]) < 600 && Number(m[3]) < 600 && Number(m[4]) >= 0 && Number(m[5]) >= 0)
        .filter((m) => /Map State: IsViewable/.test(execFileSync("xwininfo", ["-id", m[1]], { encoding: "utf8" })))
        .map((m) => [Number(m[4]), Number(m[5])]);
    const menus = await inPage(`
      const one = async (text) => submenu([[(await call("plugin:menu|new", { kind: "MenuItem", options: { text } })).value[0], "MenuItem"]]);
      return [await one("first"), await one("second")];`);
    const bar = (await invoke(app.driver, "plugin:webview|webview_position", {})).value.y;
    // Each popup in turn: the menu and where it goes on the page.
    const steps = [[0, 40, 40], [0, 300, 80], [1, 100, 200], [0, 20, 300], [0, 20, 300]];
    for (const [step, [menu, x, y]] of steps.entries()) {
      const answer = await inPage(`return call("plugin:menu|popup", { rid: arguments[0], kind: "Submenu", at: { Logical: { x: arguments[1], y: arguments[2] } } })`,
        menus[menu], x, y);
      assert.equal(answer.error, undefined, `popup ${step}: ${answer.error}`);
      let shown;
      for (let tries = 0; tries < 100 && JSON.stringify(shown) !== JSON.stringify([[x, y + bar]]); tries++) {
        await sleep(50);
        shown = shownPopups();
      }
      assert.deepEqual(shown, [[x, y + bar]], `popup ${step}`);
    }
    await stillAnswers("the popups");
  });

  test("menus at the item limit build, change and show; a change touches its item alone", async () => {
    const limit = 500;
    const results = await inPage(`
      const [limit] = arguments;
      const made = [];
      for (let i = 0; i < limit - 1; i++)
        made.push(call("plugin:menu|new", { kind: "MenuItem", options: { text: "item " + i } }));
      const items = (await Promise.all(made)).map((m) => [m.value[0], "MenuItem"]);
      const big = await submenu(items);
      const bar = (await call("plugin:menu|new", { kind: "Menu", options: { items: [[big, "Submenu"]] } })).value[0];
      const out = { windowMenu: await call("plugin:menu|set_as_window_menu", { rid: bar, kind: "Menu" }), texts: [] };
      for (let i = 0; i < 20; i++)
        out.texts.push(await call("plugin:menu|set_text", { rid: items[i][0], kind: "MenuItem", text: "changed " + i }));
      out.enabled = await call("plugin:menu|set_enabled", { rid: items[0][0], kind: "MenuItem", enabled: false });
      out.popup = await call("plugin:menu|popup", { rid: big, kind: "Submenu" });
      const flat = (await call("plugin:menu|new", { kind: "Menu", options: { items: items.slice(0, limit - 2) } })).value[0];
      out.flat = await call("plugin:menu|set_as_window_menu", { rid: flat, kind: "Menu" });
      out.flatText = await call("plugin:menu|set_text", { rid: items[5][0], kind: "MenuItem", text: "again" });
      out.over = await call("plugin:menu|append", { rid: big, kind: "Submenu", items: [[items[0][0], "MenuItem"], [items[1][0], "MenuItem"]] });
      return out;`, limit);
    // A change to one item touches that item alone: twenty of them take about one build of
    // the bar (a rebuild each would take twenty).
    const texts = { ms: totalMs(results.texts), error: results.texts.find((a) => a.error)?.error };
    answersAtOnce("twenty changes of a text", texts.ms, results.windowMenu.ms);
    const all = { ...results, texts };
    for (const [what, answer] of Object.entries(all).filter(([what]) => what !== "over")) {
      assert.equal(answer.error, undefined, `${what}: ${answer.error}`);
      // Ends a hang only: a build of the bar takes a tenth of a second, more on a loaded machine.
      assert.ok(answer.ms < 10000, `${what} took ${answer.ms} ms`);
    }
    assert.match(results.over.error ?? "", new RegExp(`the menu would show more than ${limit} items`));
    await stillAnswers("the menus at the limit");
  });

  test("menus that share a submenu level by level and an event with 20,000 listeners", async (t) => {
    const tooMany = /the menu would show more than 500 items/;

    // Bottom-up through `new`: each level lists the one below twice.
    const bottomUp = await inPage(`
      const answers = [];
      let below = await submenu([]);
      for (let level = 2; level <= 35; level++) {
        const made = await call("plugin:menu|new", { kind: "Submenu", options: { items: [[below, "Submenu"], [below, "Submenu"]] } });
        answers.push(made);
        if (made.value) below = made.value[0];
      }
      return answers;`);
    // A shared submenu counted once per path would double the cost with each level.
    answersAtOnce("levels 30 to 35", totalMs(bottomUp.slice(-6)), totalMs(bottomUp.slice(0, 6)));
    for (const [i, answer] of bottomUp.entries()) {
      const level = i + 2;
      if (level < 9) assert.ok(answer.value, `level ${level}: ${JSON.stringify(answer)}`);
      else assert.match(answer.error ?? "", tooMany, `level ${level}`);
    }

    // Top-down through `append`, as each append sees an empty submenu: a Menu that holds 16
    // levels (65,535 items when built) and one given 35 levels.
    const topDown = await inPage(`
      const small = await call("plugin:menu|new", { kind: "MenuItem", options: { text: "small" } });
      const chain = async (levels) => {
        const made = [];
        for (let level = 0; level < levels; level++) made.push(await submenu([]));
        return made;
      };
      const grow = async (made) => {
        for (let level = 0; level + 1 < made.length; level++) {
          const next = [made[level + 1], "Submenu"];
          const grown = await call("plugin:menu|append", { rid: made[level], kind: "Submenu", items: [next, next] });
          if (grown.error) return grown;
        }
        return null;
      };
      const sixteen = await chain(16), deep = await chain(35);
      const menu = (await call("plugin:menu|new", { kind: "Menu", options: { items: [[sixteen[0], "Submenu"]] } })).value[0];
      const failed = (await grow(sixteen)) ?? (await grow(deep));
      return {
        failed,
        small,
        windowMenu: await call("plugin:menu|set_as_window_menu", { rid: menu, kind: "Menu" }),
        appMenu: await call("plugin:menu|set_as_app_menu", { rid: menu, kind: "Menu" }),
        popup: await call("plugin:menu|popup", { rid: sixteen[0], kind: "Submenu" }),
        newMenu: await call("plugin:menu|new", { kind: "Menu", options: { items: [[deep[0], "Submenu"]] } }),
      };`);
    assert.equal(topDown.failed, null);
    for (const what of ["windowMenu", "appMenu", "popup", "newMenu"]) {
      assert.match(topDown[what].error ?? "", tooMany, `${what}: ${JSON.stringify(topDown[what])}`);
      answersAtOnce(what, topDown[what].ms, topDown.small.ms);
    }
    await stillAnswers("the shared submenus");

    // 20,000 listeners, one emit of 100 KB: every listener gets the payload, in about the time
    // an emit of a few bytes to them all takes (written once per listener, it would take the
    // program and the page as many times longer).
    const listens = await inPage(`
      // The payloads the listeners got, each compared once at the end (20,000 comparisons of
      // 100 KB would cost the page more than the delivery it measures).
      window.__fanOut = { reached: 0, payloads: new Map(), text: "" };
      addEventListener("ostrel:event", (e) => {
        if (e.detail.event !== "fan-out") return;
        __fanOut.reached++;
        const { payloads } = __fanOut;
        payloads.set(e.detail.payload, (payloads.get(e.detail.payload) ?? 0) + 1);
      });
      const listens = [];
      for (let handler = 0; handler < 20000; handler++)
        listens.push(call("plugin:event|listen", { event: "fan-out", target: { kind: "Any" }, handler }));
      return (await Promise.all(listens)).filter((l) => Number.isInteger(l.value)).length;`);
    assert.equal(listens, 20000);
    const emit = (length) => inPage(`
      __fanOut = { reached: 0, payloads: new Map(), text: "x".repeat(arguments[0]) };
      const started = performance.now();
      const emit = await call("plugin:event|emit", { event: "fan-out", payload: { text: __fanOut.text } });
      // Ends a hang only: within the script's own time.
      while (__fanOut.reached < 20000 && performance.now() - started < 20000)
        await new Promise((r) => setTimeout(r, 50));
      const deliveredMs = performance.now() - started;
      let whole = 0;
      for (const [payload, count] of __fanOut.payloads) if (payload.text === __fanOut.text) whole += count;
      return { emit, reached: __fanOut.reached, whole, deliveredMs };`, length);
    const few = await emit(8);
    const fanOut = await emit(100 * 1024);
    t.diagnostic(`to 20,000 listeners: an emit of 8 bytes ${Math.round(few.emit.ms)} ms, all delivered in ` +
                 `${Math.round(few.deliveredMs)} ms; of 100 KB ${Math.round(fanOut.emit.ms)} ms, ${Math.round(fanOut.deliveredMs)} ms`);
    for (const { emit, reached, whole } of [few, fanOut]) {
      assert.deepEqual(emit.value, null, JSON.stringify(emit));
      assert.equal(reached, 20000);
      assert.equal(whole, 20000);
    }
    answersAtOnce("the emit of 100 KB", fanOut.emit.ms, few.emit.ms);
    answersAtOnce("the delivery of 100 KB", fanOut.deliveredMs, few.deliveredMs);
    await stillAnswers("the event fan-out");
  });

  test("a second start hands over without a display", async () => {
    const second = launch(world, { DISPLAY: "", WAYLAND_DISPLAY: "" });
    assert.deepEqual(await second.exited, { code: 0, signal: null }, second.output);
    await stillAnswers("the second start");
  });
});

test("a fallback folder open to others stops the start with its reason", async () => {
  const world = makeWorld();
  const tmp = join(world.base, "tmp");
  const folder = join(tmp, `ostrel-${process.geteuid()}`);
  mkdirSync(folder, { recursive: true });
  chmodSync(folder, 0o777);
  const env = { ...world.env, TMPDIR: tmp };
  delete env.XDG_RUNTIME_DIR;
  const child = launch({ env });
  const ended = await Promise.race([child.exited, new Promise((r) => setTimeout(() => r("still running"), 20000).unref())]);
  if (ended === "still running") await stop(child);
  assert.equal(ended.signal, "SIGABRT", child.output);
  assert.match(child.output, new RegExp(`no private folder for the single-instance name: ${folder} is open to other users`));
});
