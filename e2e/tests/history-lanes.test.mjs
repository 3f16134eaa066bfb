// A history as wide as a large project's: an octopus merge of 150 branches puts 150 lanes in the
// graph. On the real program at its default 1,280 px, in light and dark: the graph column is cut,
// every drawn row keeps a readable message and its date inside the list, every row in view has its
// commit's node inside the graph column (the lanes beyond it folded at its edge), and focusing a
// hash button (as Tab or a click would) scrolls nothing sideways.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { makeWorld } from "../support/app.mjs";
import { useTheme } from "../support/detail-page.mjs";
import { commitsTitle, openRepository } from "../support/history-page.mjs";
import { importRepository } from "../support/history-world.mjs";
import { drivenProgram, screenshot } from "../support/page.mjs";

const LANES = 150;
const MIN_MESSAGE_PX = 150;

// A root, one commit on each of 150 branches, two more on each, and their octopus merge on main.
function lanesStream() {
  const lines = [];
  let time = 1_700_000_000;
  let mark = 0;
  const commit = (ref, message, from, merges = []) => {
    time += 60;
    lines.push(`commit ${ref}`, `mark :${++mark}`, `author Lane Walker <lanes@example.com> ${time} +0000`,
      `committer Lane Walker <lanes@example.com> ${time} +0000`, `data ${Buffer.byteLength(message)}`, message);
    if (from) lines.push(`from :${from}`);
    for (const merge of merges) lines.push(`merge :${merge}`);
    lines.push("");
    return mark;
  };
  const root = commit("refs/heads/main", "root of every lane");
  const tips = [];
  for (let i = 1; i <= LANES; i++) {
    let tip = commit(`refs/heads/lane-${i}`, `lane ${i} begins`, root);
    tip = commit(`refs/heads/lane-${i}`, `lane ${i} goes on`, tip);
    tips.push(commit(`refs/heads/lane-${i}`, `lane ${i} ends`, tip));
  }
  const merge = commit("refs/heads/main", `merge all ${LANES} lanes`, tips[0], tips.slice(1));
  commit("refs/heads/main", "after the merge", merge);
  return lines.join("\n") + "\n";
}

// Per drawn row: the widths of its message cell, whether its cells end inside the list.
const rowGeometry = (driver) =>
  driver.executeScript(`
    const viewport = document.querySelector('[role="list"]').closest('[data-slot="scroll-area-viewport"]');
    const right = viewport.getBoundingClientRect().right;
    return [...document.querySelectorAll('[role="list"] > [data-index]')].map((row) => {
      const cells = [...row.children];
      return {
        index: Number(row.dataset.index),
        message: cells[2].getBoundingClientRect().width,
        graph: cells[0].getBoundingClientRect().width,
        overflow: Math.max(...cells.map((c) => c.getBoundingClientRect().right)) - right,
      };
    });`);

// Per row in view: how far its node lies outside the graph column's box (0 when inside), its lane
// count folded at the column's edge.
const nodePlacement = (driver) =>
  driver.executeScript(`
    const viewport = document.querySelector('[role="list"]').closest('[data-slot="scroll-area-viewport"]').getBoundingClientRect();
    return [...document.querySelectorAll('[role="list"] > [data-index]')].flatMap((row) => {
      const box = row.getBoundingClientRect();
      if (box.bottom <= viewport.top || box.top >= viewport.bottom) return [];
      const column = row.children[0].getBoundingClientRect();
      const node = row.querySelector("circle.stroke-background");
      const dot = node ? node.getBoundingClientRect() : null;
      return [{
        index: Number(row.dataset.index),
        outside: dot ? Math.max(0, column.left - dot.left, dot.right - column.right) : Infinity,
        folded: Number(row.querySelector('[data-slot="commit-graph-row"]')?.dataset.foldedLanes ?? 0),
      }];
    });`);

// Every element that has scrolled sideways, the document included.
const sidewaysScrolled = (driver) =>
  driver.executeScript(`
    return [document.scrollingElement, ...document.querySelectorAll("*")]
      .filter((e) => e && e.scrollLeft !== 0)
      .map((e) => e.tagName + "." + e.className + " " + e.scrollLeft);`);

describe(`a history of ${LANES} lanes`, () => {
  const app = drivenProgram(() => {
    const world = makeWorld();
    importRepository(world, "lanes", lanesStream());
    return world;
  });

  for (const theme of ["light", "dark"]) {
    test(`${theme}: the graph is cut at its column; messages, hashes and dates stay readable`, async () => {
      const { driver } = app;
      await useTheme(driver, theme);
      await openRepository(driver, "lanes");
      await commitsTitle(driver, 100);
      assert.equal(await driver.executeScript("return window.innerWidth"), 1280);

      const rows = await rowGeometry(driver);
      assert.ok(rows.length >= 8, `${rows.length} rows drawn`);
      const listWidth = await driver.executeScript(
        `return document.querySelector('[role="list"]').getBoundingClientRect().width`);
      for (const row of rows) {
        assert.ok(row.message >= MIN_MESSAGE_PX, `row ${row.index}: message cell ${row.message} px`);
        assert.ok(row.graph <= listWidth / 4 + 1, `row ${row.index}: graph cell ${row.graph} px of ${listWidth}`);
        assert.ok(row.overflow <= 0.5, `row ${row.index}: a cell ends ${row.overflow} px past the list`);
      }
      await screenshot(driver, `history-lanes-${theme}.png`);
    });

    test(`${theme}: every row in view has its node inside the graph column`, async () => {
      const { driver } = app;
      await openRepository(driver, "lanes");
      await commitsTitle(driver, 100);
      // The first rows, then rows further down: lanes 117 to 149 and lanes in the middle.
      for (const [top, picture] of [[0, `history-lanes-nodes-top-${theme}.png`], [1600, `history-lanes-nodes-${theme}.png`]]) {
        await driver.executeScript(
          `document.querySelector('[role="list"]').closest('[data-slot="scroll-area-viewport"]').scrollTop = arguments[0]`,
          top);
        // The rows are drawn anew after a scroll or a repository's reload: wait for them and their nodes.
        let rows = [];
        await driver.wait(async () => {
          rows = await nodePlacement(driver);
          return rows.length >= 8 && rows.every((row) => row.outside !== Infinity);
        }, 10000).catch(() => {});
        assert.ok(rows.length >= 8, `${rows.length} rows in view`);
        const outside = rows.filter((row) => row.outside > 0.5).map((row) => `row ${row.index}: ${row.outside} px out`);
        assert.deepEqual(outside, [], "nodes outside the graph column");
        const folding = rows.filter((row) => row.folded > 0);
        assert.ok(folding.length >= rows.length / 2,
          `rows with lanes folded at the edge: ${folding.map((row) => `${row.index} (${row.folded})`).join(", ")}`);
        await screenshot(driver, picture);
      }
      // Back to the top, once its rows are drawn again, for the tests that follow.
      await driver.executeScript(
        `document.querySelector('[role="list"]').closest('[data-slot="scroll-area-viewport"]').scrollTop = 0`);
      await driver.wait(async () => {
        const rows = await nodePlacement(driver);
        return rows.length >= 8 && rows[0].index === 0 && rows.every((row) => row.outside !== Infinity);
      }, 10000);
    });

    test(`${theme}: focusing a hash button scrolls nothing sideways`, async () => {
      const { driver } = app;
      const hashButton = (which) =>
        driver.executeScript(
          `const all = document.querySelectorAll('[role="list"] [aria-label="Copy commit hash"]');
           return arguments[0] === "first" ? all[0] : all[all.length - 1];`,
          which,
        );
      // The first row's, then the last drawn one's, which focusing scrolls into view.
      for (const which of ["first", "last"]) {
        const hash = await hashButton(which);
        await driver.executeScript("arguments[0].focus()", hash);
        assert.equal(await driver.executeScript("return document.activeElement === arguments[0]", hash), true);
        assert.deepEqual(await sidewaysScrolled(driver), []);
      }
      // A click, as a person would; the list may draw the row anew between finding and clicking.
      await driver.wait(async () => {
        try {
          await (await hashButton("first")).click();
          return true;
        } catch (error) {
          if (error.name === "StaleElementReferenceError") return false;
          throw error;
        }
      }, 30000);
      assert.deepEqual(await sidewaysScrolled(driver), []);
    });
  }
});
