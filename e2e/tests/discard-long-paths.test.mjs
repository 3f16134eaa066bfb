// On the real program at 1,280x720: six uncommitted files whose long paths share a long prefix
// and a staged rename between two long paths. The discard confirmation cuts each path with an
// ellipsis, yet each line names its whole path on hover and to a screen reader; the changed-file
// list cuts the rename's old path first and keeps the new file name in view. Light and dark.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { describe, test } from "node:test";
import { By } from "selenium-webdriver";
import { makeWorld } from "../support/app.mjs";
import { dialogButton, dialogGone, fileRow, openWorkingTree, useTheme } from "../support/detail-page.mjs";
import { commitsTitle, openRepository } from "../support/history-page.mjs";
import { buttonNamed, click, drivenProgram, screenshot, waitFor, waitForText } from "../support/page.mjs";

const FOLDER = "src/module-01/very/deep/folder/structure";
const PATHS = [1, 2, 3, 4, 5, 6].map((n) => `${FOLDER}/file-with-a-fairly-long-name-that-goes-on-and-on-${n}.ts`);
const OLD_PATH = `${FOLDER}/helpers/the-helper-module-under-its-first-long-name.ts`;
const NEW_PATH = `${FOLDER}/renamed-helpers/a-second-folder-level/helper-renamed.ts`;

function makeLongPathWorld() {
  const world = makeWorld();
  const repo = world.repos[0];
  const git = (...args) => execFileSync("git", args, { cwd: repo, env: world.env });
  const write = (path, text) => {
    mkdirSync(dirname(join(repo, path)), { recursive: true });
    writeFileSync(join(repo, path), text);
  };
  for (const path of PATHS) write(path, "export {}\n");
  write(OLD_PATH, Array.from({ length: 20 }, (_, i) => `export const rule${i} = ${i}\n`).join(""));
  git("add", ".");
  git("commit", "-qm", "Long paths");
  for (const path of PATHS) write(path, "export const changed = true\n");
  mkdirSync(dirname(join(repo, NEW_PATH)), { recursive: true });
  git("mv", OLD_PATH, NEW_PATH);
  return world;
}

// Each line of the confirmation: whether its text is cut, its hover title, its accessible name
// (its label), and the title of what lies under the pointer at the line's middle.
const confirmationLines = (driver) =>
  driver.executeScript(`
    return [...document.querySelectorAll('[role="dialog"] li')].map((line) => {
      const cut = [...line.querySelectorAll("span")].some((s) => s.scrollWidth > s.clientWidth);
      const box = line.getBoundingClientRect();
      const under = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
      return { cut, title: line.title, name: line.getAttribute("aria-label"), hovered: under?.closest("[title]")?.title };
    });`);

// The rename row's old and new path: whether each is cut, and where the new path's last
// character and first character are drawn against its box.
const renameRow = (driver, path) =>
  driver.executeScript(
    `const row = document.querySelector('[data-file-path="' + arguments[0] + '"]');
     const [oldPath] = row.getElementsByClassName("line-through");
     const newPath = row.querySelector('[dir="rtl"]');
     const text = newPath.firstChild.firstChild;
     const range = document.createRange();
     const charBox = (i) => (range.setStart(text, i), range.setEnd(text, i + 1), range.getBoundingClientRect());
     const box = newPath.getBoundingClientRect();
     const last = charBox(text.length - 1);
     const first = charBox(0);
     return {
       oldCut: oldPath.scrollWidth > oldPath.clientWidth,
       newCut: newPath.scrollWidth > newPath.clientWidth,
       text: text.data,
       lastInside: last.left >= box.left && last.right <= box.right + 0.5,
       firstHidden: first.right <= box.left,
     };`,
    path,
  );

describe("long paths in the discard confirmation and a long rename", () => {
  const app = drivenProgram(makeLongPathWorld);

  for (const theme of ["light", "dark"]) {
    test(`every cut path is named whole, and the rename keeps its new file name (${theme})`, async () => {
      const { driver } = app;
      await waitForText(driver, "Repositories");
      await openRepository(driver, "alpha");
      assert.deepEqual(await driver.executeScript("return [innerWidth, innerHeight]"), [1280, 720]);
      await useTheme(driver, theme);
      await commitsTitle(driver, 2);
      await openWorkingTree(driver);
      // The rename is the last row: brought into view for the picture.
      const row = await waitFor(driver, fileRow(NEW_PATH));
      await driver.executeScript('arguments[0].scrollIntoView({ block: "nearest" })', row);

      const rename = await renameRow(driver, NEW_PATH);
      assert.equal(rename.text, NEW_PATH);
      assert.ok(rename.oldCut && rename.newCut, `both paths are cut: ${JSON.stringify(rename)}`);
      assert.ok(rename.lastInside, "the new file name's end is in view");
      assert.ok(rename.firstHidden, "the new path is cut at its start");
      await screenshot(driver, `rename-row-${theme}.png`);

      await click(driver, By.id("select-all-files"));
      await click(driver, buttonNamed("Discard Selected (7)"));
      await waitForText(driver, "Target: 7 tracked, 0 untracked");
      const lines = await confirmationLines(driver);
      const isolated = (path) => `\u2068${path}\u2069`;
      const full = [...PATHS.map((path) => [path]), [`${isolated(OLD_PATH)} → ${isolated(NEW_PATH)}`]];
      assert.equal(lines.length, 7);
      for (const line of lines) {
        assert.ok(line.cut, `${line.title} is cut`);
        assert.equal(line.name, line.title);
        assert.equal(line.hovered, line.title);
      }
      assert.deepEqual(lines.map((line) => [line.title]).sort(), full.sort());
      await screenshot(driver, `discard-long-paths-${theme}.png`);
      await click(driver, dialogButton("Cancel"));
      await dialogGone(driver);
      await click(driver, By.id("select-all-files"));
    });
  }
});
