// The repository view and its history on the real program, against a repository with merges
// and tags cloned from a bare remote on disk: the graph, paging by scrolling, fetch, pull and
// push changing the header's badges, checking out a remote branch, the stored graph toggle,
// and screenshots in light, dark and Japanese.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { By } from "selenium-webdriver";
import { commitsTitle, openRepository, scrollCommitsToEnd } from "../support/history-page.mjs";
import { makeHistoryWorld } from "../support/history-world.mjs";
import {
  click,
  drivenProgram,
  find,
  glyphsDrawn,
  labelled,
  reload,
  screenshot,
  waitFor,
  waitForText,
  xpathText,
} from "../support/page.mjs";

const GRAPH_KEY = "ostrel_show_commit_graph";

// Selects a commit row and waits for its detail, so that a screenshot shows the pane filled.
async function selectCommit(driver, index) {
  const message = await find(driver, By.css(`[data-index="${index}"] span.truncate`));
  const text = await message.getText();
  await message.click();
  await waitFor(driver, By.xpath(`//h3[text()=${xpathText(text)}]`));
}

const graphColumnShown = (driver) =>
  driver.executeScript(`
    const header = [...document.querySelectorAll("span")].find((s) => s.textContent === "Hash").parentElement;
    return [...header.children].some((c) => c.textContent === "Graph");`);

// Moves the pointer onto an element (as events: the endpoint has no pointer of its own) and waits
// for a tooltip placed right above it (shifted sideways at the window's edge).
const hoverTooltip = (driver, selector) =>
  driver.executeAsyncScript(
    `const [selector, done] = arguments;
     const target = document.querySelector(selector);
     const box = target.getBoundingClientRect();
     const at = { bubbles: true, pointerType: "mouse", clientX: box.x + box.width / 2, clientY: box.y + box.height / 2 };
     target.dispatchEvent(new PointerEvent("pointerover", at));
     target.dispatchEvent(new PointerEvent("pointermove", at));
     const started = performance.now();
     const placed = () => {
       const tip = document.querySelector('[data-slot="tooltip-content"]');
       if (!tip) return null;
       const r = tip.getBoundingClientRect();
       const above = Math.abs(r.bottom - box.top) <= 12 && r.left < box.right && r.right > box.left;
       return above ? { text: tip.textContent, described: target.getAttribute("aria-describedby") === tip.id } : null;
     };
     const poll = () => {
       const found = placed();
       if (found || performance.now() - started > 5000) return done(found ?? { text: null });
       requestAnimationFrame(poll);
     };
     poll();`,
    selector,
  );

// Moves the pointer from an element onto the list's title, with the events a real pointer makes.
const unhover = (driver, selector) =>
  driver.executeAsyncScript(
    `const [selector, done] = arguments;
     const from = document.querySelector(selector);
     const to = document.querySelector("h2");
     const box = to.getBoundingClientRect();
     const at = { pointerType: "mouse", clientX: box.x + box.width / 2, clientY: box.y + box.height / 2 };
     const move = () => to.dispatchEvent(new PointerEvent("pointermove", { ...at, bubbles: true }));
     from.dispatchEvent(new PointerEvent("pointerout", { ...at, bubbles: true, relatedTarget: to }));
     from.dispatchEvent(new PointerEvent("pointerleave", { ...at, relatedTarget: to }));
     to.dispatchEvent(new PointerEvent("pointerover", { ...at, bubbles: true, relatedTarget: from }));
     move();
     // A pointer keeps moving: later moves reach what the first one started listening.
     requestAnimationFrame(() => requestAnimationFrame(() => (move(), done())));`,
    selector,
  );

// What the header chip shows: the branch and its badges by direction.
const chip = (driver) =>
  driver.executeScript(`
    const chip = document.querySelector('[data-testid="branch-chip"]');
    if (!chip) return null;
    const badge = (d) => chip.querySelector('[data-badge="' + d + '"]')?.textContent ?? null;
    return { branch: chip.querySelector("[title]").textContent, ahead: badge("ahead"), behind: badge("behind") };`);

async function waitForChip(driver, expected) {
  let last;
  await driver
    .wait(async () => JSON.stringify((last = await chip(driver))) === JSON.stringify(expected), 15000)
    .catch(() => assert.deepEqual(last, expected));
}

async function remoteAction(driver, name, toast) {
  await waitForIdle(driver);
  await click(driver, labelled(name));
  await waitForText(driver, toast, 30000);
  await waitForIdle(driver);
}

const waitForIdle = (driver) =>
  driver.wait(async () => (await driver.findElements(By.css('[data-testid="busy-overlay"]'))).length === 0, 30000);

describe("the history of a repository with merges and tags", () => {
  let world;
  const app = drivenProgram(() => (world = makeHistoryWorld()));

  test("draws the graph with merge nodes and tag badges, and pages by scrolling to the end", async () => {
    const { driver } = app;
    await waitForText(driver, "Repositories");
    await openRepository(driver, "gamma");
    await commitsTitle(driver, 100);
    assert.equal(await graphColumnShown(driver), true);

    const top = await find(driver, By.css('[data-index="0"]'));
    assert.match(await top.getText(), /HEAD -> main/);
    assert.match(await top.getText(), /merge side 230/);
    // Labels beyond their share of the cell give way to the subject; the cell's title names the
    // subject and every ref.
    const title = await (await top.findElement(By.xpath('.//div[@title]'))).getAttribute("title");
    assert.match(title, /^merge side 230\n.*tag: latest/);
    // A merge is drawn as the larger node, and its second parent's line leaves for lane 1.
    assert.ok(await top.findElement(By.css('circle[r="5"]')));
    assert.ok((await driver.findElements(By.css('[data-slot="commit-graph-row"] path'))).length > 0);

    await click(driver, By.css('[data-index="0"] span.truncate'));
    await waitForText(driver, "No changed files");
    await screenshot(driver, "history-light.png");

    const total = world.commitCount();
    await scrollCommitsToEnd(driver);
    await commitsTitle(driver, 200);
    await scrollCommitsToEnd(driver);
    await commitsTitle(driver, total);
    await waitFor(driver, By.xpath(`//*[normalize-space(.)="All commits loaded (${total})"]`));
    // Rows are drawn only near the viewport; at the end of the list the last one is the root.
    await scrollCommitsToEnd(driver);
    await waitFor(driver, By.xpath(`//*[@data-index="${total - 1}"]//*[text()="change 1"]`));
    const rows = await driver.findElements(By.css("[data-index]"));
    assert.ok(rows.length < 80, `${rows.length} rows in the document`);
  });

  test("Fetch, Pull and Push against the bare remote change the badges and report in toasts", async () => {
    const { driver } = app;
    await waitForChip(driver, { branch: "main", ahead: null, behind: null });

    world.pushFromElsewhere("pushed from elsewhere");
    await remoteAction(driver, "Fetch", "Fetch completed for \u2068gamma\u2069");
    await waitForChip(driver, { branch: "main", ahead: null, behind: "1" });

    await remoteAction(driver, "Pull", "Pull completed for \u2068gamma\u2069");
    await waitForChip(driver, { branch: "main", ahead: null, behind: null });
    assert.equal(world.git("log", "-1", "--format=%s"), "pushed from elsewhere");

    world.commitLocally("local work");
    await remoteAction(driver, "Fetch", "Fetch completed for \u2068gamma\u2069");
    await waitForChip(driver, { branch: "main", ahead: "1", behind: null });
    await remoteAction(driver, "Push", "Push completed for \u2068gamma\u2069");
    await waitForChip(driver, { branch: "main", ahead: null, behind: null });
    assert.equal(world.git("rev-parse", "origin/main"), world.git("rev-parse", "main"));
  });

  test("a double click on a remote branch checks it out as a tracking branch", async () => {
    const { driver } = app;
    const search = await driver.findElements(By.css('input[placeholder="Search"]'));
    if (search.length > 0) await search[0].sendKeys("topic");
    const remoteTopic = await waitFor(driver, By.xpath('//*[starts-with(@title, "origin/topic")]'));
    await driver.executeScript(
      'arguments[0].dispatchEvent(new MouseEvent("dblclick", { bubbles: true, detail: 2 }))',
      remoteTopic,
    );
    await waitForText(driver, 'Checked out remote branch "\u2068origin/topic\u2069"');
    assert.equal(world.git("rev-parse", "--abbrev-ref", "HEAD"), "topic");
    assert.equal(world.git("rev-parse", "--abbrev-ref", "topic@{upstream}"), "origin/topic");
    await waitForChip(driver, { branch: "topic", ahead: null, behind: null });
  });

  test("the graph toggle is stored and holds after a reload", async () => {
    const { driver } = app;
    await click(driver, By.css('[title="Toggle Graph"]'));
    assert.equal(await driver.executeScript(`return localStorage.getItem("${GRAPH_KEY}")`), "false");
    assert.equal(await graphColumnShown(driver), false);

    await reload(driver);
    await openRepository(driver, "gamma");
    await commitsTitle(driver, 100);
    assert.equal(await graphColumnShown(driver), false);
    assert.equal((await driver.findElements(By.css('[data-slot="commit-graph-row"]'))).length, 0);

    await click(driver, By.css('[title="Toggle Graph"]'));
    assert.equal(await driver.executeScript(`return localStorage.getItem("${GRAPH_KEY}")`), "true");
    assert.equal(await graphColumnShown(driver), true);
  });

  test("a row's hash and date show their tooltips above them under the pointer", async () => {
    const { driver } = app;
    await waitFor(driver, By.css('[data-index="2"]'));
    const hash = '[data-index="2"] button[aria-label="Copy commit hash"]';
    assert.deepEqual(await hoverTooltip(driver, hash), { text: "Copy commit hash", described: true });
    await screenshot(driver, "history-tooltip.png");
    await unhover(driver, hash);
    const tooltips = () => driver.findElements(By.css('[data-slot="tooltip-content"]'));
    await driver.wait(async () => (await tooltips()).length === 0, 5000);

    const date = '[data-index="2"] > span:last-child';
    const day = await (await find(driver, By.css(date))).getText();
    const shown = await hoverTooltip(driver, date);
    assert.match(shown.text, /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
    assert.ok(shown.text.startsWith(`${day} `), `${shown.text} begins with the day ${day}`);
    await unhover(driver, date);
  });

  test("screenshots of the history in dark and in Japanese, with the Japanese glyphs drawn", async () => {
    const { driver } = app;
    await driver.executeScript('localStorage.setItem("vite-ui-theme", "dark")');
    await reload(driver);
    await openRepository(driver, "gamma");
    await commitsTitle(driver, 100);
    await selectCommit(driver, 1);
    await screenshot(driver, "history-dark.png");

    await driver.executeScript(
      'localStorage.setItem("vite-ui-theme", "light"); localStorage.setItem("i18nextLng", "ja")',
    );
    await reload(driver);
    await openRepository(driver, "gamma");
    await commitsTitle(driver, 100, "コミット");
    assert.ok(await glyphsDrawn(driver, "コミット"), "Japanese glyphs are drawn");
    await selectCommit(driver, 0);
    await screenshot(driver, "history-ja.png");
  });
});
