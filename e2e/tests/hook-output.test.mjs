// A post-create hook that fails with megabytes on its standard error: the page shows the end
// of it, says that the rest was cut, and keeps drawing while the failure toast comes, judged
// against the same creation with a hook that fails with one line.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { describe, test } from "node:test";
import { By } from "selenium-webdriver";
import {
  buttonNamed,
  clearField,
  click,
  drivenProgram,
  screenshot,
  waitFor,
  waitForText,
} from "../support/page.mjs";
import { makeWorld } from "../support/app.mjs";

const tenMegabytes = 10 * 1024 * 1024;

// Starts recording every frame the page draws; the longest pause between two is read later.
const recordFrames = (driver) =>
  driver.executeScript(
    "window.__frames = []; const tick = () => { window.__frames.push(performance.now()); requestAnimationFrame(tick); }; requestAnimationFrame(tick);",
  );
const longestPause = (driver) =>
  driver.executeScript(
    "const f = window.__frames; let gap = 0; for (let i = 1; i < f.length; i++) gap = Math.max(gap, f[i] - f[i - 1]); return gap;",
  );

describe("a failing hook's output in the page", () => {
  const world = makeWorld();
  const [alpha] = world.repos;
  const git = (...args) => execFileSync("git", args, { cwd: alpha, env: world.env, encoding: "utf8" });
  const app = drivenProgram(() => world);

  // Creates `branch` through the dialog with `hook` set; gives how long until the failure
  // toast showed and the longest pause between frames meanwhile.
  async function createFailing(branch, hook, toastEnd) {
    const { driver } = app;
    git("config", "myclient.postCreateHook", hook);
    await click(driver, buttonNamed("Add Worktree"));
    const dialog = await waitFor(driver, By.css('[role="dialog"]'));
    // A failed creation keeps the dialog's texts.
    const field = await dialog.findElement(By.id("branch"));
    await clearField(driver, field);
    await field.sendKeys(branch);
    await recordFrames(driver);
    const pressed = Date.now();
    await click(driver, buttonNamed("Create Worktree"));
    const toast = await waitFor(
      driver,
      By.xpath(`//li[@data-sonner-toast][contains(., ${JSON.stringify(toastEnd)})]`),
      120000,
    );
    const shownMs = Date.now() - pressed;
    const pauseMs = await longestPause(driver);
    const text = await driver.executeScript("return arguments[0].textContent", toast);
    await click(driver, buttonNamed("Cancel"));
    return { shownMs, pauseMs, text };
  }

  test("10 MB on standard error: the end is shown, the cut said, the page keeps drawing", async (t) => {
    const { driver } = app;
    await (await waitFor(driver, buttonNamed("alpha"))).click();
    const modeTabs = By.css('[role="tablist"][aria-label="Repository View Mode"] [role="tab"]');
    await waitFor(driver, modeTabs);
    await (await driver.findElements(modeTabs))[1].click();
    await waitForText(driver, "Worktree Manager");

    const baseline = await createFailing(
      "small-output",
      "echo 'npm: not found' >&2; exit 1",
      "npm: not found",
    );
    const large = await createFailing(
      "large-output",
      `head -c ${tenMegabytes} /dev/zero | tr '\\0' x >&2; echo '<the reason>' >&2; exit 1`,
      "<the reason>",
    );
    t.diagnostic(
      `toast after ${baseline.shownMs} ms / ${large.shownMs} ms, longest pause between frames ` +
        `${baseline.pauseMs} ms / ${large.pauseMs} ms (one line / 10 MB)`,
    );
    await screenshot(driver, "hook-output-cut-light.png");

    // Only the ends of the text go into a failure's message: the whole may be megabytes.
    const ends = `${large.text.slice(0, 80)} … ${large.text.slice(-40)}`;
    assert.ok(
      /^Failed to create worktree: \u2068\[\d+ characters before this were cut\]\nx/.test(large.text),
      ends,
    );
    assert.ok(large.text.length < 2 * 1024, `the toast holds ${large.text.length} characters`);
    assert.ok(/xxx<the reason>\u2069$/.test(large.text), ends);
    // Unbounded, the page drew nothing for tens of seconds; the bounds leave room for a busy
    // machine, and for moving 10 MB across the bridge.
    const allowed = Math.max(5000, 10 * baseline.pauseMs);
    assert.ok(large.pauseMs < allowed, `no frame for ${large.pauseMs} ms (allowed ${allowed})`);
    assert.ok(large.shownMs < Math.max(20000, 10 * baseline.shownMs), `toast after ${large.shownMs} ms`);
  });
});
