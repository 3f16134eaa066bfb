// The program in the notification area: its tray item on the session bus, the window's
// close, tray and menu handling, a second start, the leftover diff folder, relaunch.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { Builder } from "selenium-webdriver";
import {
  invoke,
  launch,
  makeWorld,
  programsOf,
  sanitizedBuild,
  sleep,
  startDriven,
  stop,
} from "../support/app.mjs";
import {
  activateTrayIcon,
  chooseTrayMenuItem,
  hasBusOwner,
  requestClose,
  startTrayHost,
  startWindowManager,
  stopProcess,
  trayItemName,
  trayMenu,
  trayProperty,
  waitFor,
  windowState,
} from "../support/desktop.mjs";

const title = "Ostrel v0.7.1";
// Windows are found by their title on this run's own display, so no instance of an earlier
// test here may be left. Only this file's own worlds are looked at: other runs on the
// machine have displays and instances of their own.
const worlds = [];
const newWorld = () => {
  const world = makeWorld();
  worlds.push(world);
  return world;
};
const noOtherInstance = () =>
  waitFor("no other instance", () => worlds.every((w) => programsOf(w).length === 0));
const stateIs = (wanted) => () => windowState(title) === wanted;

function plantDiffFolder(world) {
  const diff = join(world.env.XDG_RUNTIME_DIR, "ostrel_diff");
  mkdirSync(join(diff, "sub", "deeper"), { recursive: true, mode: 0o700 });
  writeFileSync(join(diff, "HEAD_README.md"), "old side\n");
  writeFileSync(join(diff, "sub", "deeper", "abc1234_parent_x.txt"), "old side\n");
  return diff;
}

describe("in the notification area, with a panel and a window manager", () => {
  let wm, host, world, app, item, diff;
  before(async () => {
    await noOtherInstance();
    wm = await startWindowManager();
    host = await startTrayHost();
    world = newWorld();
    diff = plantDiffFolder(world);
    app = await startDriven(world);
    item = trayItemName(app.child.pid);
    await waitFor("the tray item's registration", () => host.output.includes(`registered ${item} `));
    // The menu is exported on its own time after the item is registered.
    await waitFor("the tray menu", () => {
      try {
        return trayMenu(item).length === 2;
      } catch {
        return false;
      }
    });
    await waitFor("the window", stateIs("shown"));
  });
  after(async () => {
    await app?.driver.quit().catch(() => {});
    if (app) await stop(app.child);
    await stopProcess(host);
    await stopProcess(wm);
  });

  test("start-up removed the leftover diff folder and registered the tray item", () => {
    assert.equal(existsSync(diff), false);
    assert.match(trayProperty(item, "ToolTip"), /'Ostrel'/);
    assert.match(trayProperty(item, "IconPixmap"), /\(44, 44, /);
    assert.deepEqual(trayMenu(item).map((e) => e.label), ["Open Ostrel", "Quit Ostrel"]);
  });

  test("activating the tray item hides the window and activating it again shows it", async () => {
    activateTrayIcon(item);
    await waitFor("the window to hide", stateIs("hidden"));
    activateTrayIcon(item);
    await waitFor("the window to come back", stateIs("shown"));
  });

  test("a close request hides the window and the program keeps running", async () => {
    requestClose(title);
    await waitFor("the window to hide", stateIs("hidden"));
    assert.equal(app.child.exitCode, null);
    assert.deepEqual(await invoke(app.driver, "get_app_version"), { settled: "resolved", value: "0.7.1" });
    chooseTrayMenuItem(item, "Open Ostrel");
    await waitFor("the window to come back", stateIs("shown"));
  });

  test("a second start hands over, ends with 0 and brings the window back", async () => {
    requestClose(title);
    await waitFor("the window to hide", stateIs("hidden"));
    const second = launch(world);
    const ended = await Promise.race([second.exited, new Promise((r) => setTimeout(() => r("still running"), 10000))]);
    assert.deepEqual(ended, { code: 0, signal: null }, second.output);
    assert.equal(hasBusOwner(trayItemName(second.pid)), false);
    await waitFor("the window to come back", stateIs("shown"));
    assert.equal(app.child.exitCode, null);
  });

  test("the tray menu's quit ends the program with 0 and takes the tray item away", async () => {
    chooseTrayMenuItem(item, "Quit Ostrel");
    assert.deepEqual(await app.child.exited, { code: 0, signal: null });
    assert.equal(hasBusOwner(item), false);
    app = null;
  });
});

describe("a panel that announces its host without end", () => {
  const announcements = 100_000;
  let host, app;
  before(async () => {
    await noOtherInstance();
    host = await startTrayHost(["--announce", String(announcements)]);
    app = await startDriven(newWorld());
    const item = trayItemName(app.child.pid);
    await waitFor("the tray item's registration", () => host.output.includes(`registered ${item} `));
  });
  after(async () => {
    await app?.driver.quit().catch(() => {});
    if (app) await stop(app.child);
    await stopProcess(host);
  });

  const residentMiB = () => Number(readFileSync(`/proc/${app.child.pid}/status`, "utf8").match(/VmRSS:\s+(\d+)/)[1]) / 1024;
  // How often the program has asked the panel whether a host is there.
  const queries = async () => {
    const seen = host.output.length;
    host.kill("SIGUSR2");
    const line = await waitFor("the panel's count", () => host.output.slice(seen).match(/queries (\d+)\n/));
    return Number(line[1]);
  };
  // 20 page calls one after the other, in ms.
  const pageCalls = async () => {
    const start = performance.now();
    for (let i = 0; i < 20; i++)
      assert.deepEqual(await invoke(app.driver, "get_app_version"), { settled: "resolved", value: "0.7.1" });
    return performance.now() - start;
  };

  test("page calls stay answered, the panel is asked a few times, memory comes back", async () => {
    await pageCalls(); // warm
    const baseline = await pageCalls();
    const memoryBefore = residentMiB();
    const asked = await queries();
    host.kill("SIGUSR1");
    await waitFor("the announcements", () => host.output.includes(`announced ${announcements}`), 60000);
    const during = await pageCalls();
    // The announcements are all handled once the count stands still.
    let count = await queries(), previous;
    do {
      previous = count;
      await sleep(500);
      count = await queries();
    } while (count !== previous);
    const afterwards = await pageCalls();
    const memoryAfter = residentMiB();
    console.log(`20 page calls: ${baseline.toFixed(0)} ms before, ${during.toFixed(0)} ms during, ` +
      `${afterwards.toFixed(0)} ms after ${announcements} announcements; ${count - asked} questions; ` +
      `${memoryBefore.toFixed(1)} -> ${memoryAfter.toFixed(1)} MiB`);
    // One question in flight at a time: a handful for all the announcements, not one each.
    assert.ok(count - asked >= 1 && count - asked <= 100, `${count - asked} questions`);
    assert.ok(during <= 10 * baseline + 2000, `during the flood ${during} ms, baseline ${baseline} ms`);
    assert.ok(afterwards <= 3 * baseline + 1000, `after the flood ${afterwards} ms, baseline ${baseline} ms`);
    // A sanitizer build holds freed memory in quarantine, so its size says nothing of ours.
    if (!sanitizedBuild)
      assert.ok(memoryAfter - memoryBefore < 20, `memory ${memoryBefore} -> ${memoryAfter} MiB`);
  });
});

describe("relaunch", () => {
  let host, world, app;
  before(async () => {
    await noOtherInstance();
    host = await startTrayHost();
    world = newWorld();
  });
  after(async () => {
    if (app) await stop(app.child);
    // The relaunched instance is not our child: ended by its pid, found by this test's own
    // world, and waited for, so that no window of it is left for the next tests.
    for (const { pid } of programsOf(world)) process.kill(pid, "SIGKILL");
    await waitFor("no instance left", () => programsOf(world).length === 0);
    await stopProcess(host);
  });

  test("relaunch_app leaves exactly one running instance, which answers and takes second starts", async () => {
    app = await startDriven(world);
    // The program ends while the script runs, so the script gets no answer.
    await app.driver.executeScript("window.__OSTREL__.invoke('relaunch_app')").catch(() => {});
    assert.deepEqual(await app.child.exited, { code: 0, signal: null });
    await app.driver.quit().catch(() => {});
    const port = app.port;
    app = null;

    const relaunched = await waitFor("the relaunched instance", () => {
      const pids = programsOf(world).map((p) => p.pid);
      return pids.length === 1 && pids[0];
    });
    await waitFor("the relaunched endpoint", () =>
      fetch(`http://127.0.0.1:${port}/status`).then((r) => r.ok, () => false),
    );
    const driver = await new Builder()
      .usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities({ browserName: "ostrel" })
      .build();
    await waitFor("the page", () => driver.executeScript("return !!window.__OSTREL__").catch(() => false));
    assert.deepEqual(await invoke(driver, "get_app_version"), { settled: "resolved", value: "0.7.1" });
    await driver.quit().catch(() => {});

    const second = launch(world);
    assert.deepEqual(await second.exited, { code: 0, signal: null }, second.output);
    assert.deepEqual(programsOf(world).map((p) => p.pid), [relaunched]);

    chooseTrayMenuItem(trayItemName(relaunched), "Quit Ostrel");
    await waitFor("the relaunched instance to end", () => programsOf(world).length === 0);
  });
});

describe("without a tray host on the session bus", () => {
  let wm, world, app;
  before(async () => {
    await noOtherInstance();
    wm = await startWindowManager();
    world = newWorld();
    app = launch(world);
    await waitFor("the window", stateIs("shown"));
  });
  after(async () => {
    if (app) await stop(app);
    await stopProcess(wm);
  });

  test("a close request minimizes the window, so that it can still be found", async () => {
    requestClose(title);
    await waitFor("the window to minimize", stateIs("minimized"));
    assert.equal(app.exitCode, null);
    // A second start still brings it back.
    const second = launch(world);
    assert.deepEqual(await second.exited, { code: 0, signal: null }, second.output);
    await waitFor("the window to come back", stateIs("shown"));
  });
});
