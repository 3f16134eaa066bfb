// Small coloured and muted texts on the real program read at 4.5:1 or better, in light and dark:
// every file status badge, the ahead and behind counts (branch chip, Pull and Push, the branch
// tree, the worktree card), the end of a fully loaded history, and the hash, author and date
// cells of a selected and an unselected commit row, the branch search's empty result; then every
// other text shown on the same screens and in the discard confirmation. The light theme's short
// hashes and branch counts, small and thin, are also measured from the screen's pixels.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { describe, test } from "node:test";
import { By } from "selenium-webdriver";
import { makeDetailWorld } from "../support/detail-world.mjs";
import { drawnContrasts } from "../support/drawn-contrast.mjs";
import {
  dialogButton,
  dialogGone,
  openCommit,
  openWorkingTree,
  setField,
  useTheme,
  waitForFiles,
} from "../support/detail-page.mjs";
import { openRepository } from "../support/history-page.mjs";
import {
  buttonNamed,
  click,
  drivenProgram,
  screenshot,
  textContrast,
  waitFor,
  waitForText,
} from "../support/page.mjs";

const READABLE = 4.5;

// The detail world's main, one commit ahead of its upstream and one behind it (the upstream took
// the first commit and then a commit of its own), and a linked worktree alike with a change.
function makeTrackingWorld() {
  const world = makeDetailWorld();
  const { git } = world;
  const remote = `${world.base}/delta-remote.git`;
  git("init", "-q", "--bare", remote);
  git("remote", "add", "origin", remote);
  git("push", "-q", "origin", "HEAD~1:refs/heads/main");
  const theirs = git("commit-tree", "HEAD~1^{tree}", "-p", "HEAD~1", "-m", "Their change");
  git("push", "-q", "origin", `${theirs}:refs/heads/main`);
  git("fetch", "-q", "origin");
  git("branch", "-q", "--set-upstream-to=origin/main", "main");
  const linked = `${world.ghqRoot}/worktrees/delta/feature`;
  git("worktree", "add", "-q", "-b", "feature", linked, "HEAD");
  git("branch", "-q", "--set-upstream-to=origin/main", "feature");
  writeFileSync(`${linked}/README.md`, "# delta, changed in the worktree\n");
  return world;
}

// Each element's name and contrast; `found` gives [name, element] pairs.
async function contrasts(driver, found) {
  const readings = [];
  for (const [name, element] of found) readings.push({ name, ratio: await textContrast(driver, element) });
  return readings;
}

function assertReadable(readings, expectedNames) {
  assert.deepEqual(readings.map((r) => r.name).sort(), [...expectedNames].sort());
  const faint = readings.filter((r) => !(r.ratio >= READABLE)).map((r) => `${r.name} ${r.ratio.toFixed(2)}:1`);
  assert.deepEqual(faint, [], `texts under ${READABLE}:1`);
}

// Every element that shows text of its own, except in disabled controls (which need not be read).
const SHOWN_TEXTS = `
  const found = {};
  for (const e of document.querySelectorAll("body *")) {
    const ownText = [...e.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim() !== "");
    if (ownText && e.getClientRects().length > 0 && !e.closest(":disabled, [aria-disabled=true], [data-disabled]"))
      found[Object.keys(found).length + " " + e.textContent.trim().slice(0, 40)] = e;
  }
  return found;`;

async function assertShownTextsReadable(driver) {
  const readings = await contrasts(driver, await named(driver, SHOWN_TEXTS));
  assert.ok(readings.length > 10, `${readings.length} texts shown`);
  assertReadable(readings, readings.map((r) => r.name));
}

// [name, element] for the elements the script returns as { name: element }.
const named = async (driver, script) => Object.entries(await driver.executeScript(script));

const HISTORY_TEXTS = `
  const rows = [...document.querySelectorAll("[data-index]")];
  const selected = rows.find((r) => r.getAttribute("aria-selected") === "true");
  const other = rows.find((r) => r !== selected);
  const cells = (row, kind) => {
    const [author, date] = [...row.children].slice(-2);
    return { [kind + " hash"]: row.querySelector("button"), [kind + " author"]: author, [kind + " date"]: date };
  };
  const found = { ...cells(selected, "selected"), ...cells(other, "unselected") };
  const end = [...document.querySelectorAll("span")].find((s) => s.textContent.startsWith("All commits loaded"));
  found["All commits loaded"] = end;
  document.querySelectorAll("[data-badge]").forEach((b, i) => (found[b.dataset.badge + " badge " + i] = b));
  document.querySelectorAll('[aria-current] span[title$=" ahead"], [aria-current] span[title$=" behind"]')
    .forEach((s) => (found["branch tree " + s.title] = s));
  return found;`;

const BADGE_TEXTS = `
  const found = {};
  document.querySelectorAll("[data-status]").forEach((b) => (found[b.dataset.status] = b.lastElementChild));
  // A row's hint, shown while the row holds the focus or the pointer.
  const row = document.querySelector("[data-file-path]");
  found["double-click hint"] = [...row.querySelectorAll("span")].find((s) => s.textContent.startsWith("Double-click"));
  return found;`;

const WORKTREE_TEXTS = `
  const found = {};
  document.querySelectorAll("[data-badge]").forEach((b) => (found[b.dataset.badge] = b));
  document.querySelectorAll('[data-slot="badge"]').forEach((b) => (found[b.textContent] = b));
  return found;`;

// The short hashes of the first rows and the counts of the two branch sections.
const DRAWN_TEXTS = `
  const found = {};
  [...document.querySelectorAll('[role="list"] [aria-label="Copy commit hash"]')].slice(0, 3)
    .forEach((b, i) => (found["hash " + i] = b));
  document.querySelectorAll("section > div:first-child > span:last-child")
    .forEach((s) => (found[s.parentElement.querySelector(".uppercase").textContent + " count"] = s));
  return found;`;

const HISTORY_NAMES = [
  ...["selected", "unselected"].flatMap((kind) => ["hash", "author", "date"].map((cell) => `${kind} ${cell}`)),
  "All commits loaded",
  // The branch chip's pair, then Pull's and Push's.
  "ahead badge 0",
  "behind badge 1",
  "behind badge 2",
  "ahead badge 3",
  "branch tree 1 ahead",
  "branch tree 1 behind",
];

describe("small texts read at 4.5:1 or better", () => {
  const app = drivenProgram(makeTrackingWorld);

  for (const theme of ["light", "dark"]) {
    test(`badges, counts, the history's end and its cells (${theme})`, async () => {
      const { driver } = app;
      await openRepository(driver, "delta");
      await useTheme(driver, theme);
      await waitFor(driver, By.xpath('//span[starts-with(normalize-space(.), "All commits loaded (")]'), 20000);
      await waitFor(driver, By.css('[aria-current] span[title$=" behind"]'));
      // A search that matches no branch says so under the field.
      await setField(driver, 'input[placeholder="Search"]', "no-such-branch");
      const noMatch = await waitForText(driver, "No matching branches found");
      assertReadable(await contrasts(driver, [["no match", noMatch]]), ["no match"]);
      await setField(driver, 'input[placeholder="Search"]', "");
      await openCommit(driver, "Rework the parser");
      await waitForFiles(driver, ["docs/new.md", "old/gone.txt", "src/main.c", "src/parse.c"]);
      assertReadable(await contrasts(driver, await named(driver, HISTORY_TEXTS)), HISTORY_NAMES);
      assertReadable(await contrasts(driver, await named(driver, BADGE_TEXTS)), [
        "added",
        "deleted",
        "modified",
        "renamed",
        "double-click hint",
      ]);
      await assertShownTextsReadable(driver);
      await screenshot(driver, `contrast-commit-${theme}.png`);

      await openWorkingTree(driver);
      await waitForFiles(driver, ["README.md", "draft.md", "scratch.txt"]);
      assertReadable(await contrasts(driver, await named(driver, BADGE_TEXTS)), [
        "modified",
        "untracked",
        "double-click hint",
      ]);
      await assertShownTextsReadable(driver);
      await screenshot(driver, `contrast-working-tree-${theme}.png`);

      await click(driver, By.id("select-all-files"));
      await click(driver, buttonNamed("Discard Selected (3)"));
      await waitForText(driver, "Confirm Discard Changes");
      await assertShownTextsReadable(driver);
      await screenshot(driver, `contrast-discard-${theme}.png`);
      await click(driver, dialogButton("Cancel"));
      await dialogGone(driver);
      await click(driver, By.id("select-all-files"));

      const modeTabs = await driver.findElements(By.css('[aria-label="Repository View Mode"] [role="tab"]'));
      await modeTabs[1].click();
      await waitFor(driver, By.css('[data-slot="badge"]'));
      assertReadable(await contrasts(driver, await named(driver, WORKTREE_TEXTS)), ["ahead", "behind", "DIRTY"]);
      await assertShownTextsReadable(driver);
      await screenshot(driver, `contrast-worktrees-${theme}.png`);
      await (await driver.findElements(By.css('[aria-label="Repository View Mode"] [role="tab"]')))[0].click();
    });
  }

  test("light: short hashes and branch counts read at 4.5:1 as the screen shows them", async () => {
    const { driver } = app;
    await openRepository(driver, "delta");
    await useTheme(driver, "light");
    await waitFor(driver, By.xpath('//span[starts-with(normalize-space(.), "All commits loaded (")]'), 20000);
    const found = await named(driver, DRAWN_TEXTS);
    const ratios = await drawnContrasts(driver, found.map(([, element]) => element));
    const readings = found.map(([name], i) => ({ name, ratio: ratios[i] }));
    console.log(readings.map((r) => `${r.name} ${r.ratio.toFixed(2)}:1`).join(", "));
    assertReadable(readings, ["hash 0", "hash 1", "hash 2", "Local count", "Remote count"]);
    await screenshot(driver, "contrast-drawn-light.png");
  });
});
