// The commit detail pane on the real program with a commit that adds 10,000 files and a working
// tree that modifies all of them: the pane shows at once with only the rows near its viewport in
// the document, scrolling to its end shows the last file, and select-all ticks every file.
// Screenshots of both in both themes.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { By } from "selenium-webdriver";
import { makeWorld } from "../support/app.mjs";
import { fileRow, openCommit, openWorkingTree, rowCheckbox, useTheme } from "../support/detail-page.mjs";
import { buttonNamed, click, drivenProgram, find, screenshot, waitFor, waitForText } from "../support/page.mjs";
import { addWideChangeRepo, WIDE_COMMIT } from "../support/wide-change-repo.mjs";

const FILES = 10000;

describe("a commit and a working tree of 10,000 changed files", () => {
  let wide;
  const app = drivenProgram(() => {
    const world = makeWorld();
    wide = addWideChangeRepo(world, { files: FILES });
    return world;
  });
  const drawnRows = () => app.driver.executeScript('return document.querySelectorAll("[data-file-path]").length');
  // The pane keeps its scroll position from one detail to the next, as it keeps its selection.
  const scrollFiles = (where) =>
    app.driver.executeScript(
      `const viewport = document.querySelector("[data-file-path]").closest('[data-slot="scroll-area-viewport"]');
       viewport.scrollTop = arguments[0] === "end" ? viewport.scrollHeight : 0;`,
      where,
    );
  async function expectWindowOfRows() {
    const rows = await drawnRows();
    assert.ok(rows > 0 && rows < 60, `${rows} file rows in the document`);
  }

  test("the commit's pane shows a window of its rows, and scrolling to the end shows the last file", async () => {
    const { driver } = app;
    await waitForText(driver, "Repositories");
    await click(driver, buttonNamed(wide.name));
    await waitFor(driver, By.xpath(`//h1[text()="${wide.name}"]`));
    await openCommit(driver, WIDE_COMMIT);
    await waitForText(driver, `Changed Files: ${FILES}`);
    await waitFor(driver, fileRow(wide.paths[0]));
    await expectWindowOfRows();
    await screenshot(driver, "wide-commit-light.png");

    await scrollFiles("end");
    await waitFor(driver, fileRow(wide.paths.at(-1)));
    await expectWindowOfRows();
  });

  test("select-all ticks all 10,000 uncommitted changes, the last row included", async () => {
    const { driver } = app;
    await openWorkingTree(driver);
    await waitForText(driver, `Changed Files: ${FILES}`);
    await scrollFiles("top");
    await waitFor(driver, fileRow(wide.paths[0]));
    await click(driver, By.id("select-all-files"));
    await waitFor(driver, buttonNamed(`Discard Selected (${FILES})`));
    await scrollFiles("end");
    const last = await find(driver, rowCheckbox(wide.paths.at(-1)));
    assert.equal(await last.getAttribute("data-state"), "checked");
    await expectWindowOfRows();
    await last.click();
    await waitFor(driver, buttonNamed(`Discard Selected (${FILES - 1})`));
    assert.equal(await (await find(driver, By.id("select-all-files"))).getAttribute("data-state"), "indeterminate");
    await screenshot(driver, "wide-working-tree-light.png");
  });

  test("both in the dark theme", async () => {
    const { driver } = app;
    await useTheme(driver, "dark");
    await openCommit(driver, WIDE_COMMIT);
    await scrollFiles("top");
    await waitFor(driver, fileRow(wide.paths[0]));
    await screenshot(driver, "wide-commit-dark.png");
    await openWorkingTree(driver);
    await waitFor(driver, buttonNamed(`Discard Selected (${FILES - 1})`));
    await screenshot(driver, "wide-working-tree-dark.png");
  });
});
