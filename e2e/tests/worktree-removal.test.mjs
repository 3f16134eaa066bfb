// Removing a worktree through the worktree manager never deletes another repository inside
// it: neither another repository's worktree that the default template nested in it, nor a
// clone with local commits in an ignored folder. The refusal names the folder and asks
// nothing; screenshots in both themes.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";
import { By } from "selenium-webdriver";
import {
  buttonNamed,
  drivenProgram,
  find,
  reload,
  screenshot,
  waitFor,
  waitForText,
} from "../support/page.mjs";
import { makeWorld } from "../support/app.mjs";
import { card, openWorktreeTab } from "../support/worktree-world.mjs";

function makeNestingWorld() {
  const world = makeWorld();
  const [alpha] = world.repos;
  const git = (cwd, ...args) =>
    execFileSync("git", args, { cwd, env: world.env, encoding: "utf8" }).trim();
  const worktree = (name) => join(world.ghqRoot, "worktrees/alpha", name);

  // Another repository of the same folder name, elsewhere: the default template puts its
  // branch topic/sub inside alpha's worktree topic. It holds work not yet committed.
  const other = join(world.base, "elsewhere/alpha");
  mkdirSync(other, { recursive: true });
  git(other, "init", "-q", "-b", "main");
  git(other, "commit", "-q", "--allow-empty", "-m", "first");
  git(other, "worktree", "add", "-q", "-b", "topic/sub", worktree("topic/sub"));
  writeFileSync(join(worktree("topic/sub"), "wip.txt"), "work in progress\n");

  // A clone with a local commit in alpha's worktree `vendored`, in a folder git ignores.
  writeFileSync(join(alpha, ".gitignore"), "vendor/\n");
  git(alpha, "add", ".gitignore");
  git(alpha, "commit", "-qm", "ignore vendor");
  git(alpha, "worktree", "add", "-q", "-b", "vendored", worktree("vendored"));
  const clone = join(worktree("vendored"), "vendor/lib");
  git(world.base, "clone", "-q", other, clone);
  writeFileSync(join(clone, "patch.txt"), "local fix\n");
  git(clone, "add", "patch.txt");
  git(clone, "commit", "-qm", "local fix");
  return { ...world, alpha, other, git, worktree, clone };
}

async function showWorktrees(driver) {
  await openWorktreeTab(driver);
  await waitFor(driver, card("vendored"));
}

describe("worktree removal keeps other repositories", () => {
  const world = makeNestingWorld();
  const app = drivenProgram(() => world);

  for (const { name, theme, title, nested, kept, check } of [
    {
      name: "another repository's worktree nested by the template",
      theme: "light",
      title: "topic",
      nested: world.worktree("topic/sub"),
      kept: join(world.worktree("topic/sub"), "wip.txt"),
      check: () =>
        assert.equal(world.git(world.worktree("topic/sub"), "status", "--porcelain"), "?? wip.txt"),
    },
    {
      name: "a clone with local commits in an ignored folder",
      theme: "dark",
      title: "vendored",
      nested: world.clone,
      kept: join(world.clone, "patch.txt"),
      check: () => assert.equal(world.git(world.clone, "log", "-1", "--format=%s"), "local fix"),
    },
  ]) {
    test(`${name}: refused with its name, nothing asked, nothing deleted (${theme})`, async () => {
      const { driver } = app;
      await driver.executeScript(`localStorage.setItem("vite-ui-theme", "${theme}")`);
      await reload(driver);
      await showWorktrees(driver);
      const before = readFileSync(kept, "utf8");
      const remove = await (await find(driver, card(title))).findElement(
        By.css('button[title="Remove Worktree"]'),
      );
      await remove.click();
      await waitForText(
        driver,
        `Failed to remove worktree: \u2068Worktree holds another repository at ${nested}; move it out of the worktree first\u2069`,
        20000,
      );
      // The toast slides in by a transition, which the screenshot does not wait for by itself.
      await driver.wait(
        () =>
          driver.executeScript(
            "const t = document.querySelector('[data-sonner-toast]'); return !!t && getComputedStyle(t).opacity === '1'",
          ),
        10000,
      );
      await screenshot(driver, `worktree-removal-refused-${theme}.png`);
      assert.deepEqual(await driver.findElements(By.css('[role="alertdialog"]')), []);
      assert.equal(readFileSync(kept, "utf8"), before);
      check();
      assert.ok(existsSync(join(world.worktree(title), ".git")));
      assert.ok(await find(driver, card(title)));
    });
  }
});
