// The application shell end to end: window, embedded page, command bridge, capability check,
// content security policy and the automation endpoint's own rules.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { Builder, By, WebElement } from "selenium-webdriver";
import {
  artifacts, connect, freePort, invoke, launch, program, listeningSockets, makeWorld, programsOf, sleep, startDriven, stop, waitForEndpoint,
} from "../support/app.mjs";

describe("the running program, driven through its automation endpoint", () => {
  let world, app;
  before(async () => {
    world = makeWorld();
    app = await startDriven(world);
  });
  after(async () => {
    await app?.driver.quit().catch(() => {});
    if (app) await stop(app.child);
  });

  test("opens its main window at 1280x720 on the embedded page", async () => {
    const rect = await app.driver.manage().window().getRect();
    assert.equal(rect.width, 1280);
    assert.equal(rect.height, 720);
    const viewport = await app.driver.executeScript("return [innerWidth, innerHeight, location.href]");
    assert.deepEqual(viewport, [1280, 720, "ostrel://localhost/index.html"]);
    // A standard client decodes the reference into an element it can act on.
    const root = await app.driver.findElement(By.css("#root"));
    assert.ok(root instanceof WebElement);
    assert.equal(typeof (await root.getText()), "string");
    const shot = await app.driver.takeScreenshot();
    mkdirSync(artifacts, { recursive: true });
    writeFileSync(join(artifacts, "main-window.png"), shot, "base64");
    assert.equal(Buffer.from(shot, "base64").subarray(1, 4).toString(), "PNG");
  });

  test("the page's call API is one frozen global", async () => {
    const shape = await app.driver.executeScript(
      `const o = window.__OSTREL__;
       return [Object.isFrozen(o), typeof o.invoke, Object.getOwnPropertyDescriptor(window, "__OSTREL__").writable]`);
    assert.deepEqual(shape, [true, "function", false]);
  });

  test("commands resolve with their result", async () => {
    assert.deepEqual(await invoke(app.driver, "get_app_version"), { settled: "resolved", value: "0.7.1" });
    const expected = world.repos.map((path) => ({ name: path.split("/").pop(), path }));
    const listed = await invoke(app.driver, "list_repositories");
    assert.deepEqual(listed, { settled: "resolved", value: expected });
    const keyOrder = await app.driver.executeScript(
      "return window.__OSTREL__.invoke('list_repositories').then((list) => Object.keys(list[0]))");
    assert.deepEqual(keyOrder, ["name", "path"]);
  });

  test("rejections carry the plain text or the raw error object", async () => {
    assert.deepEqual(await invoke(app.driver, "list_worktrees", {}), {
      settled: "rejected",
      error: "invalid args `repoPath` for command `list_worktrees`: command list_worktrees missing required key repoPath",
    });
    const gitError = await invoke(app.driver, "list_worktrees", { repoPath: join(world.base, "missing") });
    assert.equal(gitError.settled, "rejected");
    assert.equal(typeof gitError.error, "object");
    assert.equal(typeof gitError.error.code, "string");
    assert.deepEqual(await invoke(app.driver, "no_such_command"), {
      settled: "rejected",
      error: "Command no_such_command not found",
    });
    assert.deepEqual(await invoke(app.driver, "List_repositories"), {
      settled: "rejected",
      error: "Command List_repositories not found",
    });
  });

  test("a byte body reaches the dispatcher as bytes", async () => {
    const reply = await app.driver.executeScript(
      `return window.__OSTREL__.invoke("list_worktrees", new Uint8Array([1, 2])).catch((e) => e)`);
    assert.equal(reply,
      "invalid args `repoPath` for command `list_worktrees`: command list_worktrees expected a value for key repoPath but the IPC call used a bytes payload");
  });

  test("messages without the bridge's key are refused", async () => {
    const reply = await app.driver.executeScript(`
      return window.webkit.messageHandlers.ostrel
        .postMessage({ key: "guessed", command: "get_app_version", args: {} })
        .then((value) => ({ value }), (error) => ({ error: String(error) }));`);
    assert.match(reply.error, /does not come from the command bridge/);
  });

  test("the window stays on the program's own pages", async () => {
    const where = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      location.href = "about:blank";
      setTimeout(() => done(location.href), 500);`);
    assert.equal(where, "ostrel://localhost/index.html");
  });

  test("a refresh answers once the new page has loaded", async () => {
    const before = await app.driver.executeScript("window.__marked = true; return performance.timeOrigin");
    await app.driver.navigate().refresh();
    // Read straight after the answer: no waiting, so the old page would still show here.
    const page = await app.driver.executeScript(
      "return { marked: !!window.__marked, origin: performance.timeOrigin, ready: document.readyState }");
    assert.equal(page.marked, false);
    assert.ok(page.origin > before, "a new page");
    assert.equal(page.ready, "complete");
  });

  test("plugin commands pass only through the window's capability", async () => {
    // Granted, so it reaches the update client, which finds no update server from here.
    const check = await invoke(app.driver, "plugin:updater|check");
    assert.ok(check.settled === "resolved" || /update server/.test(check.error), JSON.stringify(check));
    for (const refused of ["plugin:window|close", "plugin:window|set_title", "plugin:opener|open_path"]) {
      const reply = await invoke(app.driver, refused);
      assert.equal(reply.settled, "rejected", refused);
      assert.match(reply.error, /not allowed/, refused);
    }
    const fileUrl = await invoke(app.driver, "plugin:opener|open_url", { url: "file:///etc/passwd" });
    assert.equal(fileUrl.settled, "rejected");
    assert.match(fileUrl.error, /Not allowed to open url/);
    assert.deepEqual(await invoke(app.driver, "plugin:automation|list_windows"), { settled: "resolved", value: ["main"] });
  });

  test("an inline script is blocked by the page's security policy", async () => {
    const outcome = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      let violated = "";
      document.addEventListener("securitypolicyviolation", (e) => (violated = e.violatedDirective));
      const script = document.createElement("script");
      script.textContent = "window.__inlineRan = true;";
      document.head.appendChild(script);
      setTimeout(() => done({ ran: window.__inlineRan === true, violated }), 200);`);
    assert.equal(outcome.ran, false);
    assert.match(outcome.violated, /^script-src/);
  });

  test("serves every path of its origin from the embedded set", async () => {
    const served = await app.driver.executeScript(`
      const read = async (path) => {
        const r = await fetch(path);
        return { type: r.headers.get("content-type"), csp: r.headers.get("content-security-policy"), body: await r.text() };
      };
      return Promise.all([read("/index.html"), read("/no/such/icon.png"), read("/icon.svg")]);`);
    const [index, missing, icon] = served;
    assert.equal(missing.body, index.body);
    assert.match(index.type, /^text\/html/);
    assert.match(index.csp, /^default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; script-src 'self'( 'sha256-[A-Za-z0-9+/]{43}=')+$/);
    assert.match(icon.type, /^image\/svg\+xml/);
    assert.equal(icon.csp, null);
  });

  test("the endpoint refuses browsers and names other than loopback", async () => {
    const url = `http://127.0.0.1:${app.port}/status`;
    assert.equal((await fetch(url)).status, 200);
    assert.equal((await fetch(url, { headers: { Origin: "http://example.com" } })).status, 403);
    // fetch may not set Host; a plain request can.
    const { request } = await import("node:http");
    const foreignHost = await new Promise((done, fail) =>
      request(url, { headers: { Host: "example.com" } }, (reply) => done(reply.statusCode)).on("error", fail).end());
    assert.equal(foreignHost, 403);
  });
});

test("a session's first script, right after start, waits for the page", async () => {
  const world = makeWorld();
  const port = await freePort();
  const child = launch(world, { OSTREL_AUTOMATION_PORT: String(port) });
  try {
    await waitForEndpoint(port, child);
    const driver = await new Builder()
      .usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities({ browserName: "ostrel" })
      .build();
    assert.equal(await driver.executeScript("return document.title"), "ostrel");
    assert.equal(await driver.getTitle(), "ostrel");
    await driver.quit();
  } finally {
    await stop(child);
  }
});

test("without the automation variable nothing listens", async () => {
  const world = makeWorld();
  const child = launch(world);
  try {
    // Started once its web process runs; then give the loop a moment more.
    for (let i = 0; i < 100 && listeningSockets(child.pid).pids.length < 2; i++) await sleep(100);
    await sleep(1000);
    const { pids, listening } = listeningSockets(child.pid);
    assert.ok(pids.length >= 2, `the program did not start its web process:\n${child.output}`);
    assert.deepEqual(listening, []);
  } finally {
    await stop(child);
  }
});

test("relaunch_app starts the program again with the same arguments, keeping the page's storage", async () => {
  const world = makeWorld();
  const app = await startDriven(world, ["--an-argument", "two words"]);
  let restarted = [];
  try {
    await app.driver.executeScript('localStorage.setItem("kept", "across restarts")');
    // Called after this request has been answered: the call itself never settles.
    await app.driver.executeScript('setTimeout(() => window.__OSTREL__.invoke("relaunch_app"), 100); return true');
    assert.deepEqual(await app.child.exited, { code: 0, signal: null });
    for (let i = 0; i < 100 && restarted.length === 0; i++) {
      await sleep(100);
      restarted = programsOf(world);
    }
    assert.equal(restarted.length, 1, "one new instance runs");
    assert.deepEqual(restarted[0].args, ["--an-argument", "two words"]);
    await waitForEndpoint(app.port, { exitCode: null, signalCode: null, output: "" });
    const driver = await connect(app.port);
    assert.equal(await driver.executeScript('return localStorage.getItem("kept")'), "across restarts");
    await driver.quit();
  } finally {
    for (const { pid } of programsOf(world)) process.kill(pid, "SIGTERM");
    await stop(app.child);
  }
});

describe("fatal start-up errors abort with their texts", () => {
  test("a setup hook that fails, after the main window exists", () => {
    const probe = program.replace(/src\/ostrel$/, "tests/setup_failure_probe");
    // The bound only ends a hang: a window's start beside a busy process per core took over 20 s.
    const run = spawnSync(probe, [], { env: makeWorld().env, encoding: "utf8", timeout: 120000 });
    assert.equal(run.signal, "SIGABRT");
    assert.match(run.stdout, /main window before the hook: yes/);
    assert.match(run.stderr, /^Failed to setup app: error encountered during setup hook: the probe's hook failed$/m);
  });

  test("an automation port that is taken", async () => {
    const { createServer } = await import("node:net");
    const port = await freePort();
    const blocker = createServer().listen(port, "127.0.0.1");
    await new Promise((done) => blocker.once("listening", done));
    try {
      const child = launch(makeWorld(), { OSTREL_AUTOMATION_PORT: `+${port}` });
      const ended = await child.exited;
      assert.equal(ended.signal, "SIGABRT");
      assert.match(child.output, new RegExp(`error while running the application: .*127\\.0\\.0\\.1:${port}`));
    } finally {
      blocker.close();
    }
  });
});
