// The worktree manager in the real program against real repositories: the cards, the open
// buttons reaching recording fakes, creation with a post-create hook, the settings in git
// config, forced removal of a dirty worktree after a question that names it and keeps it on a
// reflex Enter (untracked files counting whatever git status is told to hide), a hook that
// leaves a process behind, and screenshots in both themes and in Japanese.
import assert from "node:assert/strict";
import { existsSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";
import { By } from "selenium-webdriver";
import {
  buttonNamed,
  clearField,
  click,
  drivenProgram,
  find,
  reload,
  screenshot,
  waitFor,
  waitForText,
} from "../support/page.mjs";
import {
  backgroundSleep,
  card,
  launchRecords,
  makeWorktreeWorld,
  openWorktreeTab,
} from "../support/worktree-world.mjs";
import { clickScreen, pageOnScreen, pressKey } from "../support/screen.mjs";

const cardTitles = (driver) =>
  driver.executeScript(
    "return Array.from(document.querySelectorAll('[data-slot=card-title]'), (e) => e.textContent)",
  );

const cardButton = async (driver, title, buttonTitle) =>
  (await find(driver, card(title))).findElement(
    By.css(`button[title=${JSON.stringify(buttonTitle)}]`),
  );

const dialog = (driver) => waitFor(driver, By.css('[role="dialog"]'));

async function showWorktrees(driver, title = "Worktree Manager") {
  await openWorktreeTab(driver, title);
  // The workspace-tool buttons follow the cards once the tool check has answered.
  await waitFor(driver, By.css('[data-slot="card"] [class*="lucide-layers"]'));
}

async function waitForCards(driver, expected) {
  await driver
    .wait(
      async () =>
        JSON.stringify((await cardTitles(driver)).sort()) === JSON.stringify([...expected].sort()),
      10000,
    )
    .catch(async () => assert.deepEqual((await cardTitles(driver)).sort(), [...expected].sort()));
}

const fieldValues = (driver, dialogElement) =>
  driver.executeScript(
    "const d = arguments[0]; return [d.querySelector('#template').value, d.querySelector('#hook').value]",
    dialogElement,
  );

// Opens the settings, waits for the stored values to arrive, then types the new ones.
async function fillSettings(driver, stored, { template, hook }) {
  await click(driver, buttonNamed("Settings"));
  const settings = await dialog(driver);
  await driver.wait(
    async () => JSON.stringify(await fieldValues(driver, settings)) === JSON.stringify(stored),
    10000,
    `the stored settings ${JSON.stringify(stored)} in the dialog`,
  );
  const templateField = await settings.findElement(By.id("template"));
  const hookField = await settings.findElement(By.id("hook"));
  await clearField(driver, templateField);
  await clearField(driver, hookField);
  if (template) await templateField.sendKeys(template);
  if (hook) await hookField.sendKeys(hook);
}

async function createWorktree(driver, branch) {
  await click(driver, buttonNamed("Add Worktree"));
  const create = await dialog(driver);
  await (await create.findElement(By.id("branch"))).sendKeys(branch);
  return create;
}

const gitConfig = (world, key) => {
  try {
    return world.git(world.alpha, "config", "--get", key);
  } catch {
    return null; // git exits 1 for a key that is not set
  }
};

const worktreeList = (world) => world.git(world.alpha, "worktree", "list", "--porcelain");

describe("the worktree manager on real repositories", () => {
  const world = makeWorktreeWorld();
  const hookOutput = join(world.base, "hook-out");
  const template = "{ghq_root}/worktrees/{repo}/wt-{branch}";
  const writePathHook = `printf '%s' "$OSTREL_WORKTREE_PATH" > '${hookOutput}'`;
  const failingHook = 'echo "hook broke: no npm here" >&2; exit 3';
  const app = drivenProgram(() => world);

  test("shows a card per linked worktree: dirty, ahead, behind, detached", async () => {
    const { driver } = app;
    await showWorktrees(driver);
    await waitForCards(driver, ["topic", "behind", "ahead", "dirty", "HEAD", world.longBranch]);
    assert.ok(
      await (
        await find(driver, card("ahead"))
      ).findElement(By.css('[title="2 commit(s) to push"]')),
    );
    assert.ok(
      await (
        await find(driver, card("behind"))
      ).findElement(By.css('[title="1 commit(s) to pull"]')),
    );
    assert.match(await (await find(driver, card("dirty"))).getText(), /DIRTY/);
    assert.doesNotMatch(await (await find(driver, card("ahead"))).getText(), /DIRTY/);
    const folder = await (
      await find(driver, card("ahead"))
    ).findElement(By.css(`[title="${world.worktree("ahead")}"]`));
    assert.equal(await folder.getText(), "ahead");
    // The clicked mode tab holds the focus as after a mouse press: no focus ring is drawn.
    assert.deepEqual(
      await driver.executeScript(
        'const a = document.activeElement; return [a.getAttribute("role"), a.matches(":focus-visible")]',
      ),
      ["tab", false],
    );
    await screenshot(driver, "worktrees-light.png");
  });

  test("opens a worktree in the editor, a terminal, the file manager and kelpo", async () => {
    const { driver } = app;
    const path = world.worktree("ahead");
    for (const title of ["Open in VSCode", "Open in Terminal", "Open in Finder", "Open in kelpo"])
      await (await cardButton(driver, "ahead", title)).click();
    const records = await driver.wait(async () => {
      const found = launchRecords(world);
      return found.length === 4 && found;
    }, 10000);
    const byProgram = Object.fromEntries(records.map((record) => [record.program, record]));
    assert.deepEqual(byProgram.code.args, [path]);
    assert.equal(byProgram["x-terminal-emulator"].cwd, path);
    assert.deepEqual(byProgram["file-manager"].args, [path]);
    assert.deepEqual(byProgram.kelpo.args, [
      "workspace",
      "create",
      "--label",
      "alpha-ahead",
      "--cwd",
      path,
      "--focus",
    ]);
  });

  test("the settings dialog writes the template and the hook to git config", async () => {
    const { driver } = app;
    await fillSettings(driver, [world.defaultTemplate, ""], { template, hook: writePathHook });
    await screenshot(driver, "settings-dialog-light.png");
    await click(driver, buttonNamed("Save changes"));
    await waitForText(driver, "Settings saved successfully");
    assert.equal(gitConfig(world, "myclient.worktreeTemplate"), template);
    assert.equal(gitConfig(world, "myclient.postCreateHook"), writePathHook);
  });

  test("creates a worktree from the dialog; the hook gets the new worktree's path", async () => {
    const { driver } = app;
    const created = world.worktree("wt-from-dialog");
    await createWorktree(driver, "from-dialog");
    await screenshot(driver, "create-dialog-light.png");
    await click(driver, buttonNamed("Create Worktree"));
    await waitForText(driver, "Worktree created successfully", 20000);
    await waitFor(driver, card("from-dialog"));
    assert.equal(readFileSync(hookOutput, "utf8"), created);
    assert.match(worktreeList(world), new RegExp(`^worktree ${created}$`, "m"));
  });

  test("a failing hook shows its message, and the new worktree is listed", async () => {
    const { driver } = app;
    await fillSettings(driver, [template, writePathHook], { template, hook: failingHook });
    await click(driver, buttonNamed("Save changes"));
    await waitForText(driver, "Settings saved successfully");
    const create = await createWorktree(driver, "hook-fails");
    await click(driver, buttonNamed("Create Worktree"));
    await waitForText(driver, "Failed to create worktree: \u2068hook broke: no npm here\u2069", 20000);
    await waitFor(driver, card("hook-fails"));
    assert.ok(await create.isDisplayed(), "the dialog stays open");
    await click(driver, buttonNamed("Cancel"));
    assert.match(
      worktreeList(world),
      new RegExp(`^worktree ${world.worktree("wt-hook-fails")}$`, "m"),
    );
  });

  test("clearing both settings removes them from git config", async () => {
    const { driver } = app;
    await fillSettings(driver, [template, failingHook], { template: "", hook: "" });
    await click(driver, buttonNamed("Save changes"));
    await waitForText(driver, "Settings saved successfully");
    assert.equal(gitConfig(world, "myclient.worktreeTemplate"), null);
    assert.equal(gitConfig(world, "myclient.postCreateHook"), null);
  });

  test("removes a dirty worktree only after the user confirms, then by force", async () => {
    const { driver } = app;
    const dirty = world.worktree("dirty");
    await (await cardButton(driver, "dirty", "Remove Worktree")).click();
    const question = await waitFor(driver, By.css('[role="alertdialog"]'));
    await (await question.findElement(buttonNamed("Force Remove"))).click();
    await waitForText(driver, "Worktree removed", 20000);
    await driver.wait(async () => (await driver.findElements(card("dirty"))).length === 0, 10000);
    assert.equal(existsSync(dirty), false);
    assert.doesNotMatch(worktreeList(world), new RegExp(`^worktree ${dirty}$`, "m"));
  });

  test("untracked files hidden from git status still make a worktree dirty", async () => {
    const { driver } = app;
    const path = world.worktree("notes");
    world.git(world.alpha, "worktree", "add", "-q", "-b", "notes", path);
    writeFileSync(join(path, "notes.txt"), "my notes\n");
    world.git(world.alpha, "config", "status.showUntrackedFiles", "no");
    await reload(driver);
    await showWorktrees(driver);
    assert.match(await (await find(driver, card("notes"))).getText(), /DIRTY/);
    await screenshot(driver, "worktrees-hidden-untracked-light.png");
  });

  for (const { keys, theme } of [
    { keys: ["Tab", "Tab", "Return"], theme: "dark" },
    { keys: ["Return"], theme: "light" },
  ]) {
    test(`made dirty after listing: the alert names it, ${keys.join(" ")} on Cancel keeps it (${theme})`, async () => {
      const { driver } = app;
      const name = `late-${theme}`;
      const path = world.worktree(name);
      world.git(world.alpha, "worktree", "add", "-q", "-b", name, path);
      await driver.executeScript(`localStorage.setItem("vite-ui-theme", "${theme}")`);
      await reload(driver);
      await showWorktrees(driver);
      assert.doesNotMatch(await (await find(driver, card(name))).getText(), /DIRTY/);
      writeFileSync(join(path, "draft.txt"), "a draft\n");

      // Pressed with the real pointer, answered with the real keyboard.
      const origin = await pageOnScreen(driver);
      const box = await driver.executeScript(
        "const r = arguments[0].getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 };",
        await cardButton(driver, name, "Remove Worktree"),
      );
      clickScreen(origin.x + box.x, origin.y + box.y);
      const question = await waitFor(driver, By.css('[role="alertdialog"]'), 20000);
      const text = await question.getText();
      for (const expected of [
        "Worktree contains uncommitted changes. Force remove?",
        name,
        path,
        "uncommitted changes and untracked files will be deleted",
      ])
        assert.ok(text.includes(expected), `${JSON.stringify(expected)} in ${JSON.stringify(text)}`);
      const focused = () => driver.executeScript("return document.activeElement.textContent");
      assert.equal(await focused(), "Cancel");
      assert.equal(
        await (await question.findElement(buttonNamed("Force Remove"))).getAttribute("data-variant"),
        "destructive",
      );
      await screenshot(driver, `worktrees-force-question-${theme}.png`);

      for (const key of keys) pressKey(key);
      await driver.wait(
        async () => (await driver.findElements(By.css('[role="alertdialog"]'))).length === 0,
        10000,
      );
      // The refusal lists the worktrees again: the card now says what the question said.
      await driver.wait(
        async () => /DIRTY/.test(await (await find(driver, card(name))).getText()),
        10000,
      );
      assert.equal(readFileSync(join(path, "draft.txt"), "utf8"), "a draft\n");
      assert.match(worktreeList(world), new RegExp(`^worktree ${path}$`, "m"));
    });
  }

  test("a hook that leaves a process in the background: creation answers at once", async (t) => {
    const { driver } = app;
    const pidFile = join(world.base, "background.pid");
    // Far longer than a creation takes even on a loaded machine, so that the bounds below lie
    // far from both: a creation that waited for the hook's background process would take it all.
    const hookSleepS = 60;
    world.git(
      world.alpha,
      "config",
      "myclient.postCreateHook",
      `sleep ${hookSleepS} & echo $! > '${pidFile}'; echo started`,
    );
    try {
      await createWorktree(driver, "background-hook");
      // Every frame the page draws from here on, to find the longest pause between two.
      await driver.executeScript(
        "window.__frames = []; const tick = () => { window.__frames.push(performance.now()); requestAnimationFrame(tick); }; requestAnimationFrame(tick);",
      );
      const pressed = Date.now();
      await click(driver, buttonNamed("Create Worktree"));
      await waitForText(driver, "Worktree created successfully", (hookSleepS * 1000) / 2);
      const answeredMs = Date.now() - pressed;
      await waitFor(driver, card("background-hook"));
      const longestPauseMs = await driver.executeScript(
        "const f = window.__frames; let gap = 0; for (let i = 1; i < f.length; i++) gap = Math.max(gap, f[i] - f[i - 1]); return gap;",
      );
      t.diagnostic(`answered after ${answeredMs} ms, longest pause between frames ${longestPauseMs} ms`);
      // Waiting for the hook's sleep would hold the answer, or the window, the whole minute.
      assert.ok(backgroundSleep(pidFile).running(), "the background sleep goes on by itself");
      assert.ok(answeredMs < (hookSleepS * 1000) / 3, `answered after ${answeredMs} ms`);
      assert.ok(longestPauseMs < (hookSleepS * 1000) / 3, `no frame drawn for ${longestPauseMs} ms`);
      await screenshot(driver, "worktrees-created-with-background-hook-light.png");
    } finally {
      backgroundSleep(pidFile).stop();
      world.git(world.alpha, "config", "--unset", "myclient.postCreateHook");
    }
  });

  const shownHook = 'npm ci\ncp "$OSTREL_ROOT_PATH/.env" .';
  for (const { name, theme, language, title, settings, add, cancel } of [
    {
      name: "dark",
      theme: "dark",
      language: "en",
      title: "Worktree Manager",
      settings: "Settings",
      add: "Add Worktree",
      cancel: "Cancel",
    },
    {
      name: "ja",
      theme: "light",
      language: "ja",
      title: "Worktree 管理",
      settings: "設定",
      add: "Worktree を追加",
      cancel: "キャンセル",
    },
  ]) {
    test(`the worktree mode and its dialogs, ${name}`, async () => {
      const { driver } = app;
      await driver.executeScript(
        `localStorage.setItem("vite-ui-theme", "${theme}"); localStorage.setItem("i18nextLng", "${language}")`,
      );
      await reload(driver);
      await showWorktrees(driver, title);
      await screenshot(driver, `worktrees-${name}.png`);

      await click(driver, buttonNamed(add));
      await (await (await dialog(driver)).findElement(By.id("branch"))).sendKeys("feature/login");
      await screenshot(driver, `create-dialog-${name}.png`);
      await click(driver, buttonNamed(cancel));
      await driver.wait(
        async () => (await driver.findElements(By.css('[role="dialog"]'))).length === 0,
        5000,
      );

      world.git(world.alpha, "config", "myclient.postCreateHook", shownHook);
      await click(driver, buttonNamed(settings));
      const settingsDialog = await dialog(driver);
      await driver.wait(
        async () => (await fieldValues(driver, settingsDialog))[1] === shownHook,
        10000,
      );
      await screenshot(driver, `settings-dialog-${name}.png`);
      await click(driver, buttonNamed(cancel));
    });
  }

  test("a worktree git cannot read says so instead of looking clean, light and dark", async () => {
    const { driver } = app;
    const gone = world.worktree("gone");
    world.git(world.alpha, "worktree", "add", "-q", "-b", "gone", gone);
    rmSync(gone, { recursive: true, force: true });
    try {
      for (const theme of ["light", "dark"]) {
        await driver.executeScript(
          `localStorage.setItem("vite-ui-theme", "${theme}"); localStorage.setItem("i18nextLng", "en")`,
        );
        await reload(driver);
        await showWorktrees(driver);
        const goneCard = await find(driver, card("gone"));
        await driver.wait(async () => /STATUS UNKNOWN/.test(await goneCard.getText()), 10000);
        assert.match(await goneCard.getText(), /The state of this worktree could not be read\./);
        assert.doesNotMatch(await goneCard.getText(), /DIRTY|No commits yet/);
        await screenshot(driver, `worktree-unreadable-${theme}.png`);
      }
    } finally {
      world.git(world.alpha, "worktree", "prune");
    }
  });
});
