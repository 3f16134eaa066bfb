// The commit detail pane and the branch dialogs on the real program, against a repository whose
// newest commit adds, modifies, deletes and renames files: the changed files with their badges,
// discarding uncommitted changes on disk, the diff handed to the (recording) editor, creating and
// deleting branches through git, and screenshots of the pane and the dialogs in both themes.
import assert from "node:assert/strict";
import { readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";
import { By } from "selenium-webdriver";
import { sleep } from "../support/app.mjs";
import { makeDetailWorld } from "../support/detail-world.mjs";
import {
  deleteBranch,
  dialogButton,
  dialogGone,
  doubleClick,
  fileRow,
  listedFiles,
  openCommit,
  openWorkingTree,
  rowCheckbox,
  rowCheckboxOf,
  setField,
  useTheme,
  waitForFiles,
} from "../support/detail-page.mjs";
import {
  buttonNamed,
  click,
  drivenProgram,
  find,
  labelled,
  screenshot,
  waitFor,
  waitForText,
  xpathText,
} from "../support/page.mjs";

const INVALID_NAME_TOAST = "無効なブランチ名です。空白や記号（~^:?*[\\]）、ハイフン始まりは使用できません。";

describe("the commit detail pane and the branch dialogs", () => {
  let world;
  const app = drivenProgram(() => (world = makeDetailWorld()));

  test("a commit's changed files show their badges and the rename's old path", async () => {
    const { driver } = app;
    await waitForText(driver, "Repositories");
    await click(driver, buttonNamed("delta"));
    await waitFor(driver, By.xpath('//h1[text()="delta"]'));
    await openCommit(driver, "Rework the parser");

    const files = await listedFiles(driver);
    const byPath = Object.fromEntries(files.map((f) => [f.path, f]));
    assert.deepEqual(Object.keys(byPath).sort(), ["docs/new.md", "old/gone.txt", "src/main.c", "src/parse.c"]);
    assert.deepEqual(byPath["docs/new.md"], { path: "docs/new.md", badge: "Added", struck: [] });
    assert.deepEqual(byPath["src/main.c"], { path: "src/main.c", badge: "Modified", struck: [] });
    assert.deepEqual(byPath["old/gone.txt"], { path: "old/gone.txt", badge: "Deleted", struck: ["old/gone.txt"] });
    assert.deepEqual(byPath["src/parse.c"], { path: "src/parse.c", badge: "Renamed", struck: ["src/parser.c"] });
    assert.match(await (await find(driver, fileRow("src/parse.c"))).getText(), /src\/parser\.c\s*src\/parse\.c/);
    assert.ok(await waitForText(driver, "Changed Files: 4"));
    assert.equal(await (await find(driver, labelled("Copy commit hash"))).getText(), world.git("rev-parse", "--short=7", "HEAD"));
    await screenshot(driver, "detail-commit-light.png");
  });

  test("a repository without remotes shows nothing under the remote branches' search box", async () => {
    const { driver } = app;
    const search = await find(driver, By.css('input[placeholder="Search"]'));
    // The section's header (its title and count 0) and the box, and no other text.
    const texts = await driver.executeScript(
      `const section = arguments[0].closest("section");
       return [section.firstElementChild.textContent, section.lastElementChild.textContent];`,
      search,
    );
    assert.deepEqual(texts, ["Remote0", ""]);
  });

  test("copying the commit hash says so", async () => {
    const { driver } = app;
    const header = By.xpath(`//div[contains(@class, "border-b")]//button[@aria-label="Copy commit hash"]`);
    await click(driver, header);
    await waitForText(driver, "Commit hash copied to clipboard");
  });

  test("discarding a modified and an untracked file restores the first and deletes the second", async () => {
    const { driver } = app;
    await openWorkingTree(driver);
    await waitForFiles(driver, ["README.md", "draft.md", "scratch.txt"]);
    const badges = Object.fromEntries((await listedFiles(driver)).map((f) => [f.path, f.badge]));
    assert.deepEqual(badges, { "README.md": "Modified", "draft.md": "Untracked", "scratch.txt": "Untracked" });

    await click(driver, rowCheckbox("README.md"));
    await click(driver, rowCheckbox("scratch.txt"));
    await waitFor(driver, buttonNamed("Discard Selected (2)"));
    assert.equal(await (await find(driver, By.id("select-all-files"))).getAttribute("data-state"), "indeterminate");
    await screenshot(driver, "detail-working-tree-light.png");

    await click(driver, buttonNamed("Discard Selected (2)"));
    await waitForText(driver, "Confirm Discard Changes");
    await waitForText(driver, "Target: 1 tracked, 1 untracked");
    const listed = await driver.executeScript(
      'return [...document.querySelectorAll("[role=dialog] li")].map((li) => li.textContent)');
    assert.deepEqual(listed, ["README.md", "scratch.txt"]);
    await screenshot(driver, "discard-dialog-light.png");

    await click(driver, dialogButton("Discard"));
    await waitForText(driver, "Changes discarded successfully");
    await dialogGone(driver);
    await waitForFiles(driver, ["draft.md"]);
    assert.equal(world.read("README.md"), "# delta\n");
    assert.equal(world.exists("scratch.txt"), false);
    assert.equal(world.git("status", "--porcelain"), "?? draft.md");
  });

  test("a quick discard that is cancelled changes nothing on disk", async () => {
    const { driver } = app;
    await click(driver, By.css('[data-file-path="draft.md"] [aria-label="Discard this change"]'));
    await waitForText(driver, "Target: 0 tracked, 1 untracked");
    await click(driver, dialogButton("Cancel"));
    await dialogGone(driver);
    await sleep(500);
    assert.equal(world.read("draft.md"), "untracked draft\n");
    assert.equal(world.git("status", "--porcelain"), "?? draft.md");
  });

  test("a double click on a file starts the editor with its two sides; one on its controls does not", async () => {
    const { driver } = app;
    await doubleClick(driver, rowCheckbox("draft.md"));
    await doubleClick(driver, By.css('[data-file-path="draft.md"] [aria-label="Copy file path"]'));
    await openCommit(driver, "Rework the parser");
    await doubleClick(driver, By.xpath('//*[@data-file-path="src/parse.c"]//span[text()="src/parse.c"]'));
    await driver.wait(async () => world.editorStarts().length > 0, 10000);
    await sleep(1000);
    const starts = world.editorStarts();
    assert.equal(starts.length, 1, JSON.stringify(starts));
    const [{ program, args }] = starts;
    assert.equal(program, "code");
    assert.equal(args[0], "--diff");
    assert.equal(readFileSync(args[1], "utf8"), world.git("show", "HEAD~1:src/parser.c") + "\n");
    assert.equal(readFileSync(args[2], "utf8"), world.git("show", "HEAD:src/parse.c") + "\n");
  });

  test("branches are refused, created and checked out, and deleted with the force offer", async () => {
    const { driver } = app;
    await click(driver, buttonNamed("Create"));
    await waitForText(driver, "Create New Branch");
    await setField(driver, "#branch-name", "bad name");
    await click(driver, dialogButton("Create"));
    await waitForText(driver, INVALID_NAME_TOAST);
    assert.equal(world.git("branch", "--list", "bad*"), "");

    await setField(driver, "#branch-name", "  feature/awesome ");
    await screenshot(driver, "create-branch-light.png");
    await click(driver, dialogButton("Create"));
    await waitForText(driver, "Branch created successfully");
    await dialogGone(driver);
    assert.equal(world.git("symbolic-ref", "--short", "HEAD"), "feature/awesome");

    await deleteBranch(driver, "merged-topic");
    // The name sits in a direction isolate (U+2068 ... U+2069) within the sentence.
    await waitForText(driver, 'Are you sure you want to delete branch "\u2068merged-topic\u2069"?');
    await screenshot(driver, "delete-branch-light.png");
    await click(driver, dialogButton("Delete"));
    await waitForText(driver, "Branch deleted successfully");
    await dialogGone(driver);
    assert.equal(world.git("branch", "--list", "merged-topic"), "");

    await deleteBranch(driver, "unmerged-topic");
    await click(driver, dialogButton("Delete"));
    const warning = "This branch contains commits that have not been merged. Deleting it may result in lost work.";
    await driver.wait(async () => (await driver.findElements(By.xpath(`//*[normalize-space(text())=${xpathText(warning)}]`))).length === 2, 10000);
    assert.equal(await (await find(driver, By.id("force-delete"))).getAttribute("data-state"), "checked");
    assert.notEqual(world.git("branch", "--list", "unmerged-topic"), "");
    await screenshot(driver, "delete-branch-unmerged-light.png");
    await click(driver, dialogButton("Delete"));
    await waitForText(driver, "Branch deleted successfully");
    await dialogGone(driver);
    assert.equal(world.git("branch", "--list", "*topic"), "");
  });

  test("a label dims while the field it names is disabled", async () => {
    const { driver } = app;
    await click(driver, buttonNamed("Create"));
    await waitForText(driver, "Create New Branch");
    const opacity = () =>
      driver.executeScript('return getComputedStyle(document.querySelector("label[for=start-point]")).opacity');
    assert.equal(await opacity(), "1");
    await driver.executeScript('document.getElementById("start-point").disabled = true');
    assert.equal(await opacity(), "0.5");
    await driver.executeScript('document.getElementById("start-point").disabled = false');
    await click(driver, dialogButton("Cancel"));
    await dialogGone(driver);
  });

  test("the pane and the dialogs in the dark theme", async () => {
    const { driver } = app;
    await useTheme(driver, "dark");
    await openCommit(driver, "Rework the parser");
    await screenshot(driver, "detail-commit-dark.png");

    world.write("README.md", "# delta, edited again\n");
    world.write("notes/todo.txt", "untracked\n");
    await openWorkingTree(driver);
    await waitForFiles(driver, ["README.md", "draft.md", "notes/todo.txt"]);
    await click(driver, rowCheckbox("README.md"));
    await click(driver, rowCheckbox("notes/todo.txt"));
    await waitFor(driver, buttonNamed("Discard Selected (2)"));
    await screenshot(driver, "detail-working-tree-dark.png");
    await click(driver, buttonNamed("Discard Selected (2)"));
    await waitForText(driver, "Target: 1 tracked, 1 untracked");
    await screenshot(driver, "discard-dialog-dark.png");
    await click(driver, dialogButton("Cancel"));
    await dialogGone(driver);

    await click(driver, buttonNamed("Create"));
    await setField(driver, "#branch-name", "feature/dark");
    await screenshot(driver, "create-branch-dark.png");
    await click(driver, dialogButton("Cancel"));
    await dialogGone(driver);

    await deleteBranch(driver, "main");
    await screenshot(driver, "delete-branch-dark.png");
    await click(driver, dialogButton("Cancel"));
    await dialogGone(driver);
    assert.notEqual(world.git("branch", "--list", "main"), "");
  });

  test("discarding a staged deletion leaves the untracked file of the same path as it is", async () => {
    const { driver } = app;
    await useTheme(driver, "light");
    world.write("same.txt", "committed\n");
    world.git("add", "same.txt");
    world.git("commit", "-qm", "Add same.txt");
    world.git("rm", "-q", "--cached", "same.txt");
    world.write("same.txt", "mine, not committed\n");
    await openCommit(driver, "Rework the parser");
    await openWorkingTree(driver);
    await waitForFiles(driver, ["README.md", "draft.md", "notes/todo.txt", "same.txt", "same.txt"]);

    // The rows ticked in the dark theme stay ticked until unticked.
    await click(driver, rowCheckbox("README.md"));
    await click(driver, rowCheckbox("notes/todo.txt"));
    await waitFor(driver, buttonNamed("Discard Selected"));
    await click(driver, rowCheckboxOf("same.txt", "deleted"));
    await waitFor(driver, buttonNamed("Discard Selected (1)"));
    const state = async (status) => (await find(driver, rowCheckboxOf("same.txt", status))).getAttribute("data-state");
    assert.equal(await state("deleted"), "checked");
    assert.equal(await state("untracked"), "unchecked");

    await click(driver, buttonNamed("Discard Selected (1)"));
    await waitForText(driver, "Target: 1 tracked, 0 untracked");
    const listed = await driver.executeScript(
      'return [...document.querySelectorAll("[role=dialog] li")].map((li) => li.textContent)');
    assert.deepEqual(listed, ["same.txt"]);
    await screenshot(driver, "discard-one-of-two-rows-dialog-light.png");
    await click(driver, dialogButton("Discard"));
    await waitForText(
      driver,
      'Failed to discard some files: \u2068ExecError { message: "Not restored: an untracked file is in the way: same.txt", stderr: "" }\u2069',
    );
    await dialogGone(driver);
    await screenshot(driver, "discard-untracked-in-the-way-light.png");
    assert.equal(world.read("same.txt"), "mine, not committed\n");
    assert.match(world.git("status", "--porcelain"), /^D {2}same\.txt$/m);
    assert.match(world.git("status", "--porcelain"), /^\?\? same\.txt$/m);
  });
  test("discarding a folder's deleted file where the user's file now stands fails and keeps that file", async () => {
    const { driver } = app;
    world.write("plans/outline.md", "committed outline\n");
    world.git("add", "plans/outline.md");
    world.git("commit", "-qm", "Add the outline", "--", "plans/outline.md"); // same.txt stays staged
    rmSync(join(world.repo, "plans"), { recursive: true });
    world.write("plans", "my notes, never committed\n");
    await openCommit(driver, "Rework the parser");
    await openWorkingTree(driver);
    await waitForFiles(driver, ["README.md", "draft.md", "notes/todo.txt", "plans", "plans/outline.md", "same.txt", "same.txt"]);

    await click(driver, rowCheckboxOf("same.txt", "deleted")); // still ticked after its failure
    await click(driver, rowCheckboxOf("plans/outline.md", "deleted"));
    await waitFor(driver, buttonNamed("Discard Selected (1)"));
    assert.equal(await (await find(driver, rowCheckboxOf("plans", "untracked"))).getAttribute("data-state"), "unchecked");
    const failure =
      'Failed to discard some files: \u2068ExecError { message: "Not restored: an untracked file is in the way: plans", stderr: "" }\u2069';
    for (const theme of ["light", "dark"]) {
      await useTheme(driver, theme);
      await click(driver, buttonNamed("Discard Selected (1)"));
      await waitForText(driver, "Target: 1 tracked, 0 untracked");
      await click(driver, dialogButton("Discard"));
      await waitForText(driver, failure);
      await dialogGone(driver);
      await screenshot(driver, `discard-folder-replaced-by-a-file-${theme}.png`);
      assert.equal(world.read("plans"), "my notes, never committed\n");
      assert.match(world.git("status", "--porcelain"), /^ D plans\/outline\.md$/m);
      assert.match(world.git("status", "--porcelain"), /^\?\? plans$/m);
    }
  });
  test("a file whose required filter cannot run fails unchanged while the other ticked file is restored", async () => {
    const { driver } = app;
    await useTheme(driver, "light");
    world.write("a.bin", "committed a\n");
    world.write("b.txt", "committed b\n");
    world.git("add", "a.bin", "b.txt");
    world.git("commit", "-qm", "Add a.bin and b.txt", "--", "a.bin", "b.txt");
    // A repository whose files go through a filter program this machine does not have.
    world.git("config", "filter.lfs.process", "git-lfs filter-process");
    world.git("config", "filter.lfs.required", "true");
    world.write(".git/info/attributes", "*.bin filter=lfs\n");
    world.write("a.bin", "my edit of a\n");
    world.write("b.txt", "my edit of b\n");
    await openCommit(driver, "Rework the parser");
    await openWorkingTree(driver);
    await waitFor(driver, fileRow("a.bin"));

    await click(driver, rowCheckboxOf("plans/outline.md", "deleted")); // still ticked after its failure
    await click(driver, rowCheckbox("a.bin"));
    await click(driver, rowCheckbox("b.txt"));
    await waitFor(driver, buttonNamed("Discard Selected (2)"));
    await click(driver, buttonNamed("Discard Selected (2)"));
    await waitForText(driver, "Target: 2 tracked, 0 untracked");
    await click(driver, dialogButton("Discard"));
    await waitForText(driver, "Failed to discard some files: \u2068a.bin\u2069");
    await dialogGone(driver);
    await screenshot(driver, "discard-filter-cannot-run-light.png");
    assert.equal(world.read("a.bin"), "my edit of a\n");
    assert.equal(world.read("b.txt"), "committed b\n");
    assert.match(world.git("status", "--porcelain"), /^ M a\.bin$/m);
    assert.doesNotMatch(world.git("status", "--porcelain"), /b\.txt/);
    assert.equal(await (await find(driver, rowCheckbox("a.bin"))).getAttribute("data-state"), "checked");
  });
});
