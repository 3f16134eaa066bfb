// A fetch from a remote that answers after 3 s, pressed with the real pointer, in light and dark:
// 1 s after the press the screen shows the busy overlay over the repository view and the disabled,
// spinning Fetch, Pull and Push buttons, though the call holds the program's main thread. Likewise
// a history page held back 3 s: the list scrolled to its end shows "Loading more commits..." on
// screen. The pictures are taken from the X display (the automation endpoint answers nothing
// meanwhile), and the page records its own state at that moment.
import assert from "node:assert/strict";
import { chmodSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";
import { sleep } from "../support/app.mjs";
import { useTheme } from "../support/detail-page.mjs";
import { commitsTitle, openRepository } from "../support/history-page.mjs";
import { makeHistoryWorld } from "../support/history-world.mjs";
import { makePagingWorld } from "../support/paging-world.mjs";
import { drivenProgram, find, labelled, reload, waitForText } from "../support/page.mjs";
import { changedShare, clickScreen, grabScreen, pageOnScreen, savePicture } from "../support/screen.mjs";

const REMOTE_DELAY_S = 3;
const COMMIT_VIEWPORT = `document.querySelector('[role="list"]').closest('[data-slot="scroll-area-viewport"]')`;
const LOOK_AFTER_MS = 1000;
// The last look, before the 3 s remote answers and the view changes for other reasons.
const LAST_LOOK_MS = 2500;

// The remote is reached over "ssh" through a stand-in that waits, then serves the bare
// repository on disk.
function makeSlowRemoteWorld() {
  const world = makeHistoryWorld({ commits: 30 });
  const ssh = join(world.base, "slow-ssh");
  writeFileSync(ssh, `#!/bin/sh\nsleep ${REMOTE_DELAY_S}\nfor command; do :; done\nexec sh -c "$command"\n`);
  chmodSync(ssh, 0o755);
  world.git("config", "core.sshCommand", ssh);
  world.git("config", "ssh.variant", "simple");
  world.git("remote", "set-url", "origin", `localhost:${world.remote}`);
  return world;
}

// The page's own record, LOOK_AFTER_MS after the press, of what the busy state shows.
const recordBusyState = (driver) =>
  driver.executeScript(`
    window.__busyRecord = null;
    const pressed = () => setTimeout(() => {
      const overlay = document.querySelector('[data-testid="busy-overlay"]');
      const buttons = ["Fetch", "Pull", "Push"].map((name) => document.querySelector('[aria-label="' + name + '"]'));
      window.__busyRecord = {
        overlay: overlay?.textContent ?? null,
        disabled: buttons.map((b) => b.disabled),
        spinning: buttons.map((b) => b.querySelector("svg").classList.contains("animate-spin")),
      };
    }, ${LOOK_AFTER_MS});
    document.addEventListener("pointerdown", pressed, { once: true, capture: true });`);

describe(`a fetch from a remote that answers after ${REMOTE_DELAY_S} s`, () => {
  let world;
  const app = drivenProgram(() => (world = makeSlowRemoteWorld()));

  for (const theme of ["light", "dark"]) {
    test(`${theme}: the overlay and the disabled, spinning buttons are on screen while it runs`, async () => {
      const { driver } = app;
      await useTheme(driver, theme);
      await openRepository(driver, "gamma");
      await commitsTitle(driver, world.commitCount());
      const origin = await pageOnScreen(driver);
      const view = await driver.executeScript(`
        const r = document.querySelector("h1").closest(".relative").getBoundingClientRect();
        return { x: Math.round(r.x), y: Math.round(r.y), width: Math.round(r.width), height: Math.round(r.height) };`);
      const onScreen = { ...view, x: view.x + origin.x, y: view.y + origin.y };
      const fetchBox = await driver.executeScript(
        `const r = document.querySelector('[aria-label="Fetch"]').getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 };`);

      await recordBusyState(driver);
      const before = grabScreen(onScreen);
      clickScreen(origin.x + fetchBox.x, origin.y + fetchBox.y);
      const pressedAt = Date.now();
      await sleep(LOOK_AFTER_MS - (Date.now() - pressedAt));
      // A busy machine can hold the first frame back: look again until the call is near its
      // end. Before the busy state was painted first, nothing changed during the whole call.
      let during = grabScreen(onScreen);
      while (changedShare(before, during) <= 0.02 && Date.now() - pressedAt < LAST_LOOK_MS) {
        await sleep(100);
        during = grabScreen(onScreen);
      }
      savePicture(`busy-fetch-${theme}.png`, during);

      await waitForText(driver, "Fetch completed for \u2068gamma\u2069", 60000);
      const record = await driver.executeScript("return window.__busyRecord");
      assert.deepEqual(record, { overlay: "Loading...", disabled: [true, true, true], spinning: [true, true, true] });
      // The overlay dims and blurs every text and line of the view and puts its panel on top;
      // the frame from before the press changes nothing.
      const share = changedShare(before, during);
      assert.ok(share > 0.02, `${(share * 100).toFixed(2)} % of the view changed while the call ran`);
      await find(driver, labelled("Fetch"));
    });
  }
});

// The bottom strip of the commit list once it is scrolled to its end: the footer's row.
const FOOTER_HEIGHT = 48;

// Whether the left third of a picture's strip is one colour: a commit row draws its graph and
// text there, the footer only its centred "Loading more commits...".
function leftThirdBlank({ width, height, rgb }, levels = 24) {
  for (let row = 0; row < height; row++) {
    for (let x = 0; x < Math.floor(width / 3); x++) {
      const i = (row * width + x) * 3;
      for (let c = 0; c < 3; c++) if (Math.abs(rgb[i + c] - rgb[c]) > levels) return false;
    }
  }
  return true;
}

describe(`a page of history that answers after ${REMOTE_DELAY_S} s`, () => {
  let world;
  const app = drivenProgram(() => (world = makePagingWorld()));

  for (const theme of ["light", "dark"]) {
    test(`${theme}: scrolled to the end, "Loading more commits..." is on screen while it loads`, async () => {
      const { driver } = app;
      await reload(driver);
      await useTheme(driver, theme);
      await openRepository(driver, "gamma");
      await commitsTitle(driver, 100);
      const origin = await pageOnScreen(driver);
      const list = await driver.executeScript(`
        const r = ${COMMIT_VIEWPORT}.getBoundingClientRect();
        return { x: Math.round(r.x), y: Math.round(r.y), width: Math.round(r.width), height: Math.round(r.height) };`);
      const onScreen = { ...list, x: list.x + origin.x, y: list.y + origin.y };
      const footer = { ...onScreen, y: onScreen.y + onScreen.height - FOOTER_HEIGHT, height: FOOTER_HEIGHT };

      world.holdPage(world.repo, REMOTE_DELAY_S, 100);
      const before = grabScreen(onScreen);
      // The page records what it shows a moment after the scroll, while the page is on its way.
      await driver.executeScript(`
        window.__pagingRecord = null;
        ${COMMIT_VIEWPORT}.scrollTop = ${COMMIT_VIEWPORT}.scrollHeight;
        setTimeout(() => (window.__pagingRecord = document.body.textContent.includes("Loading more commits...")), ${LOOK_AFTER_MS});`);
      const scrolledAt = Date.now();
      await sleep(LOOK_AFTER_MS);
      let during = grabScreen(onScreen);
      while (changedShare(before, during) <= 0.02 && Date.now() - scrolledAt < LAST_LOOK_MS) {
        await sleep(100);
        during = grabScreen(onScreen);
      }
      const footerDuring = grabScreen(footer);
      savePicture(`busy-paging-${theme}.png`, during);

      await commitsTitle(driver, 200);
      assert.ok(world.held(), "the page was held back");
      assert.equal(await driver.executeScript("return window.__pagingRecord"), true);
      const share = changedShare(before, during);
      assert.ok(share > 0.02, `${(share * 100).toFixed(2)} % of the list changed while the page loaded`);
      assert.ok(leftThirdBlank(footerDuring), "the list's last strip shows the footer, not a row");
    });
  }
});
