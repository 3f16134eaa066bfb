// The update dialog on the real program: a test build whose update check goes to a local
// HTTPS server, the dialog with both versions and the notes, Later and a reload, a tampered
// package (error panel, Retry, installed file untouched), then a good one: the program comes
// back as the new version. Also: no dialog over the setup screen, and a missing server
// costs one console line and nothing else, and a description nested far too deep is refused
// without ending the program, a package sent at a byte a second ends in the error and Retry
// once the slow-download window is over, long notes are cut to 1,000 lines, and a flood of
// combining marks or a 900,000-digit version is shown bounded and drawn at speed. The last
// install goes through a server that uses gzip. Screenshots of the dialog idle, downloading
// and in error, light and dark.
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By } from "selenium-webdriver";
import {
  connect, freePort, invoke, makeWorld, programsOf, sleep, startDriven, stop, waitForEndpoint,
} from "../support/app.mjs";
import { buttonNamed, click, reload, screenshot, textContrast, waitFor, waitForText } from "../support/page.mjs";
import {
  installTestBuild, makePackages, nextBuild, nextVersion, releaseNotes, startUpdateServer,
} from "../support/update-server.mjs";

const dialog = By.css('[role="dialog"]');
const hash = (file) => createHash("sha256").update(readFileSync(file)).digest("hex");

async function noDialogFor(driver, ms) {
  await sleep(ms);
  assert.deepEqual(await driver.findElements(dialog), []);
}

async function useTheme(driver, theme) {
  await driver.executeScript(`localStorage.setItem("vite-ui-theme", "${theme}")`);
  await reload(driver);
}

// Update Now with the package held back halfway: the dialog shows the download.
async function startHeldDownload(driver, server) {
  server.holdBack();
  await click(driver, buttonNamed("Update Now"));
  await driver.wait(async () => {
    const text = await (await driver.findElement(dialog)).getText();
    return /Downloading\.\.\. \((?:[1-9]\d?)%\)/.test(text);
  }, 15000);
}

describe("updates from a local HTTPS server", () => {
  const world = makeWorld();
  const installed = installTestBuild(join(world.base, "install"));
  const packages = makePackages(join(world.base, "packages"));
  let server;
  let app = {};
  const launchInstalled = (world_, env = {}) =>
    startDriven(world_, [], {
      executable: installed,
      env: { OSTREL_UPDATE_TEST_PORT: String(server.port), OSTREL_PAGE_CONSOLE: "1", ...env },
    });

  before(async () => {
    server = await startUpdateServer(packages);
  });
  after(async () => {
    await app.driver?.quit().catch(() => {});
    if (app.child) await stop(app.child);
    for (const { pid } of programsOf(world, installed)) process.kill(pid, "SIGTERM");
    await server?.close();
  });

  test("no dialog over the setup screen, though the check found an offer", async () => {
    const setupWorld = makeWorld();
    setupWorld.env.PATH = setupWorld.env.PATH.split(":")
      .filter((dir) => !dir.endsWith("tests/fixtures/bin")).join(":");
    const setup = await launchInstalled(setupWorld);
    try {
      await waitForText(setup.driver, "Setup Required");
      await setup.driver.wait(() => server.state.requests.includes("/ostrel/latest.json"), 10000);
      await noDialogFor(setup.driver, 1500);
    } finally {
      await setup.driver.quit().catch(() => {});
      await stop(setup.child);
    }
  });

  test("with no server: no dialog and one console line", async () => {
    const quietWorld = makeWorld();
    const quiet = await launchInstalled(quietWorld, { OSTREL_UPDATE_TEST_PORT: String(await freePort()) });
    try {
      await waitForText(quiet.driver, "Please select a repository");
      await quiet.driver.wait(() => /Update check skipped:/.test(quiet.child.output), 15000);
      await noDialogFor(quiet.driver, 1000);
      const lines = quiet.child.output.split("\n").filter((line) => line.includes("Update check skipped:"));
      assert.equal(lines.length, 1, quiet.child.output);
    } finally {
      await quiet.driver.quit().catch(() => {});
      await stop(quiet.child);
    }
  });

  test("a description nested 60,000 deep is refused: no dialog, and the program runs on", async () => {
    const deepWorld = makeWorld();
    server.state.deep = true;
    const deep = await launchInstalled(deepWorld);
    try {
      await waitForText(deep.driver, "Please select a repository");
      await deep.driver.wait(() => /Update check skipped:/.test(deep.child.output), 15000);
      assert.match(deep.child.output,
        /Update check skipped:.*invalid release description: .*nests deeper than 128 levels/);
      await noDialogFor(deep.driver, 1000);
      assert.deepEqual(await invoke(deep.driver, "get_app_version"), { settled: "resolved", value: "0.7.1" });
      assert.deepEqual([deep.child.exitCode, deep.child.signalCode], [null, null]);
    } finally {
      server.state.deep = false;
      await deep.driver.quit().catch(() => {});
      await stop(deep.child);
    }
  });

  test("a package that trickles ends with the error and Retry after the slow-download window", async () => {
    const window = 3000; // the shipped program's is 30 s; the rate, 1 KiB/s, is the same
    const slowWorld = makeWorld();
    server.state.trickle = true;
    const slow = await launchInstalled(slowWorld, { OSTREL_UPDATE_TEST_SLOW_WINDOW_MS: String(window) });
    try {
      for (const theme of ["light", "dark"]) {
        if (theme === "dark") await useTheme(slow.driver, "dark");
        await waitForText(slow.driver, `A new version ${nextVersion} is available.`, 15000);
        const started = Date.now();
        await click(slow.driver, buttonNamed("Update Now"));
        const panel = await waitFor(slow.driver, By.css('[role="alert"]'), window + 10000);
        const took = Date.now() - started;
        assert.ok(took >= window, `failed after ${took} ms, before the window`);
        assert.match((await panel.getText()).trim(),
          /^Update failed: the download is too slow: \d+ bytes in the last 3 s, under 1 KiB\/s; try again later$/);
        assert.ok(await slow.driver.findElement(buttonNamed("Retry")));
        assert.ok(await slow.driver.findElement(buttonNamed("Close")));
        await sleep(300); // the dialog's own transitions
        await screenshot(slow.driver, `update-too-slow-${theme}.png`);
      }
      assert.deepEqual([slow.child.exitCode, slow.child.signalCode], [null, null]);
    } finally {
      server.state.trickle = false;
      await slow.driver.quit().catch(() => {});
      await stop(slow.child);
    }
  });

  test("notes of 150,000 lines show their first 1,000 and the page keeps drawing", async (t) => {
    const notesWorld = makeWorld();
    server.state.notes = "line\n".repeat(150000); // 0.9 MB as JSON, under the 1 MiB cap
    const notes = await launchInstalled(notesWorld);
    try {
      await waitForText(notes.driver, `A new version ${nextVersion} is available.`, 15000);
      // 40 frames while the notes box scrolls from top to bottom: the worst gap between two,
      // against the same box holding 100 lines, scrolled alike in the same run (a loaded machine
      // slows both; all 13,000 lines of the first 64 KiB held the page up to a second a step).
      const frames = (lines) => notes.driver.executeAsyncScript(`
        const [lines, done] = arguments;
        const box = document.querySelector('[role="dialog"] .font-mono');
        const shown = box.textContent;
        if (lines) box.textContent = "line\\n".repeat(lines);
        box.scrollTop = 0;
        const times = [];
        const frame = (t) => {
          times.push(t);
          box.scrollTop += box.scrollHeight / 30;
          if (times.length < 40) requestAnimationFrame(frame);
          else done({ shown,
            worstGap: Math.max(...times.slice(1).map((t, i) => t - times[i])), gaps: times.slice(1).map((t, i) => Math.round(t - times[i])) });
        };
        requestAnimationFrame(frame);`, lines);
      await frames(0);  // the dialog settles
      const { shown, worstGap, gaps } = await frames(0);
      assert.equal(shown, `${"line\n".repeat(1000)}…`);
      await screenshot(notes.driver, "update-long-notes-light.png");
      const short = await frames(100);
      t.diagnostic(`worst gap between frames while the notes scroll: ${Math.round(worstGap)} ms (${gaps}); ` +
                   `with 100 lines ${Math.round(short.worstGap)} ms (${short.gaps})`);
      assert.ok(worstGap <= 3 * short.worstGap + 250, `a frame took ${worstGap} ms, ${short.worstGap} ms with 100 lines`);
    } finally {
      server.state.notes = releaseNotes;
      await notes.driver.quit().catch(() => {});
      await stop(notes.child);
    }
  });

  // What the dialog shows (and whether it fits its width), then the time of 10 frames that lay
  // it out again (its width changes on each), with that text and then with the usual offer's
  // text in its place, on the same page.
  const relayoutTimes = (driver) => driver.executeAsyncScript(`
    const [normal, done] = arguments;
    const dialog = document.querySelector('[role="dialog"]');
    const description = dialog.querySelector('[data-slot="dialog-description"]');
    const box = dialog.querySelector(".font-mono");
    const shown = { description: description.textContent, notes: box.textContent,
                    fits: dialog.scrollWidth <= dialog.clientWidth };
    const relayout = (then) => {
      const times = [];
      const frame = (t) => {
        times.push(t);
        dialog.style.width = times.length % 2 ? "27rem" : "28rem";
        if (times.length <= 10) requestAnimationFrame(frame);
        else then(times[10] - times[0]);
      };
      requestAnimationFrame(frame);
    };
    relayout(() => relayout((hostile) => {
      description.textContent = normal.description;
      box.textContent = normal.notes;
      relayout((usual) => done({ shown, hostile, usual }));
    }));`, { description: `A new version ${nextVersion} is available.`, notes: releaseNotes });

  test("an offer of 300,000 combining marks or a 900,000-digit version shows a few marks and the version cut", async (t) => {
    const floodWorld = makeWorld();
    const flood = await launchInstalled(floodWorld);
    const huge = `1${"0".repeat(899999)}.0.0`;
    const offers = [
      { name: "marks", version: nextVersion, notes: `a${"\u0301".repeat(300000)}`,
        description: `A new version ${nextVersion} is available.`, shown: `a${"\u0301".repeat(4)}` },
      { name: "version", version: huge, notes: releaseNotes,
        description: `A new version ${huge.slice(0, 64)}… is available.`, shown: releaseNotes },
    ];
    try {
      await flood.driver.manage().setTimeouts({ script: 300000 });
      await waitForText(flood.driver, `A new version ${nextVersion} is available.`, 15000);
      for (const offer of offers) {
        Object.assign(server.state, { version: offer.version, notes: offer.notes });
        for (const theme of ["light", "dark"]) {
          await useTheme(flood.driver, theme);
          await waitForText(flood.driver, "Update Available", 60000);
          await screenshot(flood.driver, `update-${offer.name}-flood-${theme}.png`);
        }
        const { shown, hostile, usual } = await relayoutTimes(flood.driver);
        t.diagnostic(`${offer.name}: 10 frames laid out again in ${Math.round(hostile)} ms, ` +
                     `${Math.round(usual)} ms with the usual offer's text`);
        assert.deepEqual(shown, { description: offer.description, notes: offer.shown, fits: true });
        assert.ok(hostile <= 3 * usual + 500, `${hostile} ms against ${usual} ms`);
      }
    } finally {
      Object.assign(server.state, { version: nextVersion, notes: releaseNotes });
      await flood.driver.quit().catch(() => {});
      await stop(flood.child);
    }
  });

  test("shows the offered and the current version and the notes", async () => {
    app = await launchInstalled(world);
    const { driver } = app;
    await waitForText(driver, `A new version ${nextVersion} is available.`, 15000);
    const text = await (await driver.findElement(dialog)).getText();
    assert.match(text, /Update Available/);
    assert.match(text, /Current: 0\.7\.1/);
    const notes = await driver.executeScript(
      `return Array.from(document.querySelectorAll('[role="dialog"] .font-mono'), (e) => e.textContent)`,
    );
    assert.deepEqual(notes, [releaseNotes]);
    await screenshot(driver, "update-idle-light.png");
  });

  test("Later closes the dialog; it comes back after a reload", async () => {
    const { driver } = app;
    await click(driver, buttonNamed("Later"));
    await driver.wait(async () => (await driver.findElements(dialog)).length === 0, 5000);
    await reload(driver);
    await waitForText(driver, `A new version ${nextVersion} is available.`, 15000);
  });

  test("a tampered package shows the verification error with Retry; the program is unchanged", async () => {
    const { driver } = app;
    const before_ = hash(installed);
    server.state.tampered = true;
    for (const theme of ["light", "dark"]) {
      if (theme === "dark") {
        await useTheme(driver, "dark");
        await waitForText(driver, `A new version ${nextVersion} is available.`, 15000);
        await screenshot(driver, "update-idle-dark.png");
      }
      await startHeldDownload(driver, server);
      await sleep(400); // the bar's 300 ms transition
      await screenshot(driver, `update-downloading-${theme}.png`);
      server.release();
      const panel = await waitFor(driver, By.css('[role="alert"]'), 15000);
      assert.match((await panel.getText()).trim(),
        /^Update failed: signature verification failed: the package does not match its signature$/);
      assert.ok(await driver.findElement(buttonNamed("Retry")));
      assert.ok(await driver.findElement(buttonNamed("Close")));
      // The dark theme's error text is small: readable takes 4.5:1.
      if (theme === "dark") {
        const contrast = await textContrast(driver, panel);
        assert.ok(contrast >= 4.5, `the error reads at ${contrast.toFixed(2)}:1`);
      }
      await screenshot(driver, `update-error-${theme}.png`);
      assert.equal(hash(installed), before_);
      if (theme === "light") await click(driver, buttonNamed("Close"));
    }
  });

  // From here on the server gzip-encodes the description for a client that accepts it and
  // labels the package gzip-coded; the client asks for the bytes as they are.
  test("through a server that uses gzip the check still offers the update", async () => {
    const { driver } = app;
    server.state.gzip = true;
    const asked = server.state.acceptEncodings.length;
    await reload(driver);
    await waitForText(driver, `A new version ${nextVersion} is available.`, 15000);
    assert.deepEqual(server.state.acceptEncodings.slice(asked), ["identity"]);
    // Leaves the dialog with Retry for the next step: a tampered package fails as before.
    await click(driver, buttonNamed("Update Now"));
    const panel = await waitFor(driver, By.css('[role="alert"]'), 15000);
    assert.match(await panel.getText(), /the package does not match its signature/);
  });

  test("Retry with a good package installs it and the program comes back as the new version", async () => {
    const { driver, port } = app;
    server.state.tampered = false;
    await click(driver, buttonNamed("Retry"));
    const ended = await app.child.exited;
    assert.deepEqual(ended, { code: 0, signal: null });
    assert.equal(hash(installed), hash(nextBuild));
    assert.deepEqual(server.state.acceptEncodings.slice(-1), ["identity"]);
    await driver.quit().catch(() => {});
    app = {};
    // The new process is started through a double fork: it runs the new program only once
    // its endpoint answers.
    await waitForEndpoint(port, { exitCode: null, signalCode: null, output: "" });
    const [restarted] = programsOf(world, installed);
    assert.ok(restarted, "the program started again");
    const again = await connect(port);
    app = { driver: again };
    assert.deepEqual(await invoke(again, "get_app_version"), { settled: "resolved", value: nextVersion });
    await noDialogFor(again, 1000);
  });
});
