// Desktop services that misbehave never end the program or hold its window: a tray menu the
// bus could not carry is refused where the page gives it (the panel reads the menu kept
// before), and a file manager that never answers, or a stopped bus, does not hold a reveal.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { after, before, describe, test } from "node:test";
import { invoke, makeWorld, repoRoot, startDriven, stop } from "../support/app.mjs";
import { busCall, startTrayHost, stopProcess, waitFor } from "../support/desktop.mjs";

const hungFileManager = resolve(repoRoot, process.env.BUILD_DIR ?? "build", "tests/hung-file-manager");

// Made in the page: a menu whose first item is `depth` submenus deep over a leaf, or whose
// `count` items each carry a label of `labelBytes`. Resolves to the menu's [rid, "Menu"].
function makeMenu(driver, shape) {
  return driver.executeAsyncScript(
    `const [shape, done] = arguments;
     const call = (key, args) => window.__OSTREL__.invoke(key, args);
     const made = (kind, options) => call("plugin:menu|new", { kind, options }).then(([rid]) => [rid, kind]);
     (async () => {
       let items;
       if (shape.depth !== undefined) {
         items = [await made("MenuItem", { id: "leaf", text: "Leaf" })];
         for (let level = shape.depth; level > 0; --level)
           items = [await made("Submenu", { text: "Level " + level, items })];
       } else {
         items = [];
         for (let i = 0; i < shape.count; ++i)
           items.push(await made("MenuItem", { text: String(i).padEnd(shape.labelBytes, "x") }));
       }
       return made("Menu", { items });
     })().then(done, (e) => done({ error: String(e) }));`,
    shape,
  );
}

// The call's round trip from the page and the frames the page drew meanwhile.
const timed = (driver, key, args) =>
  driver.executeAsyncScript(
    `const [key, args, done] = arguments;
     let frames = 0, drawing = true;
     const count = () => { if (drawing) { frames++; requestAnimationFrame(count); } };
     requestAnimationFrame(count);
     const start = performance.now();
     window.__OSTREL__.invoke(key, args).then(
       (value) => ({ settled: "resolved", value }), (error) => ({ settled: "rejected", error }))
       .then((reply) => {
         const ms = performance.now() - start;
         // Then until the page has drawn a few frames more, to see that it goes on drawing; a
         // busy machine can hold the frames back, so the wait ends at 10 s, not at a set time.
         const seen = frames, until = performance.now() + 10000;
         const wait = () => {
           if (frames - seen >= 5 || performance.now() > until) {
             drawing = false;
             done({ reply, ms, frames });
           } else setTimeout(wait, 50);
         };
         wait();
       });`,
    key,
    args,
  );

describe("a tray menu the bus cannot carry, with a panel reading the layout", () => {
  let host, app, tray;
  before(async () => {
    host = await startTrayHost();
    app = await startDriven(makeWorld());
    // Building menus of many MiB in the page takes seconds on a loaded machine; the bound only
    // ends a hang.
    await app.driver.manage().setTimeouts({ script: 300_000 });
  });
  after(async () => {
    await app?.driver.quit().catch(() => {});
    if (app) await stop(app.child);
    await stopProcess(host);
  });

  // The layout a panel reads when the menu opens: GetLayout 0 -1 [].
  const layout = () =>
    busCall(`org.kde.StatusNotifierItem-${app.child.pid}-2`, "/StatusNotifierItem/2/menu",
      "com.canonical.dbusmenu.GetLayout", "0", "int32 -1", "@as []");

  test("19 nested submenus are shown, 20 and 24 labels of 4 MiB are refused, the program answers", async () => {
    const deep19 = await makeMenu(app.driver, { depth: 19 });
    const made = await invoke(app.driver, "plugin:tray|new", { options: { id: "deep", menu: deep19 } });
    assert.equal(made.settled, "resolved", JSON.stringify(made));
    tray = made.value[0];
    await waitFor("the 19 levels in the layout", () => {
      try {
        return layout().includes("'Level 19'") && layout().includes("'Leaf'");
      } catch {
        return false;
      }
    });

    const deep20 = await makeMenu(app.driver, { depth: 20 });
    // Just under the page-call cap of 4 MiB each, 36 MiB in all.
    const heavy = await makeMenu(app.driver, { count: 9, labelBytes: (4 << 20) - 4096 });
    for (const [menu, refusal] of [[deep20, /at most 19 deep/], [heavy, /at most 32 MiB/]]) {
      const set = await invoke(app.driver, "plugin:tray|set_menu", { rid: tray, menu });
      assert.equal(set.settled, "rejected", JSON.stringify(set).slice(0, 300));
      assert.match(set.error, refusal);
      const again = await invoke(app.driver, "plugin:tray|new", { options: { menu } });
      assert.equal(again.settled, "rejected");
      assert.match(again.error, refusal);
      // The panel reads the menu kept, and the program lives on.
      assert.match(layout(), /'Level 19'/);
      assert.deepEqual(await invoke(app.driver, "plugin:app|version", {}), { settled: "resolved", value: "0.7.1" });
    }
    assert.equal(app.child.exitCode, null);
    assert.equal(app.child.signalCode, null);
  });
});

describe("a file manager that never answers ShowItems", () => {
  let fileManager, world, app, file;
  before(async () => {
    fileManager = await new Promise((done, fail) => {
      const child = spawn(hungFileManager, [], { stdio: ["ignore", "pipe", "pipe"] });
      child.output = "";
      child.stdout.on("data", (d) => {
        child.output += d;
        if (child.output.includes("ready\n")) done(child);
      });
      child.stderr.on("data", (d) => (child.output += d));
      child.once("exit", () => fail(new Error(`hung-file-manager ended: ${child.output}`)));
    });
    world = makeWorld();
    mkdirSync(join(world.base, "shown"));
    file = join(world.base, "shown", "item.txt");
    writeFileSync(file, "x\n");
    app = await startDriven(world);
  });
  after(async () => {
    await app?.driver.quit().catch(() => {});
    if (app) await stop(app.child);
    fileManager?.removeAllListeners("exit");
    await stopProcess(fileManager);
  });


  test("the reveal answers at once, the page keeps drawing, the log says what happened", async () => {
    const baseline = await timed(app.driver, "plugin:app|version", {});
    const shownBefore = () => fileManager.output.split("ShowItems ").length - 1;
    for (const [key, args] of [["open_in_file_manager", { path: file }], ["plugin:opener|reveal_item_in_dir", { path: file }]]) {
      const asked = shownBefore();
      const { reply, ms, frames } = await timed(app.driver, key, args);
      assert.deepEqual(reply, { settled: "resolved", value: null }, key);
      // The hang it replaces lasted 25 s; a reply takes a small part of a second.
      assert.ok(ms < 10000, `${key} answered after ${ms} ms (baseline ${baseline.ms} ms)`);
      assert.ok(frames >= 5, `${key}: only ${frames} frames drawn`);
      await waitFor("the file manager to be asked", () => shownBefore() > asked);
      console.log(`${key}: ${ms.toFixed(1)} ms, baseline ${baseline.ms.toFixed(1)} ms`);
    }
    assert.match(fileManager.output, new RegExp(`ShowItems file://${file}`));
    // Once the file manager's time is up, the log says so and what was done instead.
    await waitFor("the log", () => /the file manager did not show file:\/\/.*item\.txt/.test(app.child.output), 30000);
    assert.deepEqual(await invoke(app.driver, "plugin:app|version", {}), { settled: "resolved", value: "0.7.1" });
  });
});

describe("a session bus that has stopped answering", () => {
  let world, app, file, busDaemon;
  before(async () => {
    world = makeWorld();
    file = join(world.base, "item.txt");
    writeFileSync(file, "x\n");
    app = await startDriven(world);
    // This run's own bus daemon (dbus-run-session started it for this test file alone).
    const [, pid] = busCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
      "org.freedesktop.DBus.GetConnectionUnixProcessID", "org.freedesktop.DBus").match(/uint32 (\d+)/);
    busDaemon = Number(pid);
    assert.equal(readFileSync(`/proc/${busDaemon}/comm`, "utf8").trim(), "dbus-daemon");
  });
  after(async () => {
    if (busDaemon) process.kill(busDaemon, "SIGCONT");
    await app?.driver.quit().catch(() => {});
    if (app) await stop(app.child);
  });

  test("a reveal answers at once and the page keeps drawing", async () => {
    const baseline = await timed(app.driver, "plugin:app|version", {});
    process.kill(busDaemon, "SIGSTOP");
    let result;
    try {
      result = await timed(app.driver, "plugin:opener|reveal_item_in_dir", { path: file });
    } finally {
      process.kill(busDaemon, "SIGCONT");
    }
    const { reply, ms, frames } = result;
    assert.deepEqual(reply, { settled: "resolved", value: null });
    // Two bus queries of 2 s each held it 4 s; a reply takes a small part of a second.
    assert.ok(ms <= 3 * baseline.ms + 1500, `the reveal answered after ${ms} ms (baseline ${baseline.ms} ms)`);
    assert.ok(frames >= 5, `only ${frames} frames drawn`);
    console.log(`reveal with the bus stopped: ${ms.toFixed(1)} ms, baseline ${baseline.ms.toFixed(1)} ms`);
    assert.deepEqual(await invoke(app.driver, "plugin:app|version", {}), { settled: "resolved", value: "0.7.1" });
  });
});
