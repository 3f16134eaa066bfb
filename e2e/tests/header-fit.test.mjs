// On the real program at its default 1280x720 window: when the repository header runs short of
// room, the repository path gives way before the current branch's name, and nothing in the header
// overlaps or runs past it.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, realpathSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";
import { By } from "selenium-webdriver";
import { makeWorld } from "../support/app.mjs";
import { buttonNamed, drivenProgram, reload, screenshot, waitFor } from "../support/page.mjs";

const MODERATE = "feature/search";
const EXTREME = "release/2026-q4/migrate-customer-records-to-the-new-audit-trail-storage-and-back";
// The name's widest box in the chip, in CSS pixels.
const NAME_CAP = 130;

// A repository "delta" deep under the ghq root, on the branch of moderate length.
function makeDeepWorld() {
  const world = makeWorld();
  const deep = ["a-rather-long-organisation-name", "platform-engineering-group", "shared-services", "internal-tools"];
  const repo = join(world.ghqRoot, "example.com", ...deep, "delta");
  mkdirSync(repo, { recursive: true });
  const git = (...args) => execFileSync("git", args, { cwd: repo, env: world.env });
  git("init", "-q", "-b", MODERATE);
  writeFileSync(join(repo, "README.md"), "# delta\n");
  git("add", ".");
  git("commit", "-qm", "first");
  return { ...world, delta: realpathSync(repo), git };
}

// Where the header's parts lie, and which of the path and the branch name are cut.
const headerLayout = (driver, path) =>
  driver.executeScript(
    `const [path] = arguments;
     const header = document.querySelector("header");
     const chip = header.querySelector('[data-testid="branch-chip"]');
     const name = chip.querySelector("[title]");
     const pathText = [...header.querySelectorAll("span")].find((s) => s.textContent === path);
     const box = (e) => { const r = e.getBoundingClientRect(); return { left: r.left, right: r.right, width: r.width }; };
     const cut = (e) => e.scrollWidth > e.clientWidth;
     return {
       window: [innerWidth, innerHeight],
       name: { text: name.textContent, cut: cut(name), ...box(name) },
       path: { cut: cut(pathText), ...box(pathText) },
       // In order from the left: the repository's name, its path, the chip, the buttons.
       parts: [header.querySelector("h1"), pathText, chip, header.children[1]].map(box),
       header: { ...box(header), overflows: header.scrollWidth > header.clientWidth },
       pageOverflows: document.documentElement.scrollWidth > innerWidth,
     };`,
    path,
  );

function assertNothingOverlaps(layout) {
  assert.deepEqual(layout.window, [1280, 720]);
  assert.equal(layout.header.overflows, false, "the header's content runs past it");
  assert.equal(layout.pageOverflows, false, "the page scrolls sideways");
  const { parts, header } = layout;
  assert.ok(parts[0].left >= header.left && parts.at(-1).right <= header.right, JSON.stringify(layout));
  for (let i = 1; i < parts.length; i++)
    assert.ok(parts[i - 1].right <= parts[i].left, `part ${i - 1} overlaps part ${i}: ${JSON.stringify(parts)}`);
}

describe("the repository header at the default window size", () => {
  let world;
  const app = drivenProgram(() => (world = makeDeepWorld()));

  async function openDelta(theme) {
    const { driver } = app;
    await driver.executeScript(`localStorage.setItem("vite-ui-theme", "${theme}")`);
    await reload(driver);
    await (await waitFor(driver, buttonNamed("delta"))).click();
    await waitFor(driver, By.xpath(`//h1[text()="delta"]`));
    await waitFor(driver, By.css('[data-testid="branch-chip"]'));
    return headerLayout(driver, world.delta);
  }

  for (const theme of ["light", "dark"]) {
    test(`a long path is cut and a moderate branch name shown whole (${theme})`, async () => {
      world.git("switch", "-q", MODERATE);
      const layout = await openDelta(theme);
      assertNothingOverlaps(layout);
      assert.equal(layout.name.text, MODERATE);
      assert.equal(layout.name.cut, false, `the branch name is cut: ${JSON.stringify(layout.name)}`);
      assert.ok(layout.path.cut && layout.path.width > 0, `the path: ${JSON.stringify(layout.path)}`);
      await screenshot(app.driver, `header-moderate-branch-${theme}.png`);
    });

    test(`an extremely long branch name is cut at its widest, beside the cut path (${theme})`, async () => {
      world.git("switch", "-q", "-C", EXTREME);
      const layout = await openDelta(theme);
      assertNothingOverlaps(layout);
      assert.equal(layout.name.text, EXTREME);
      assert.ok(layout.name.cut, `the branch name: ${JSON.stringify(layout.name)}`);
      // The path has given way as far as it had to; the name keeps all the room it may take.
      assert.ok(Math.abs(layout.name.width - NAME_CAP) < 0.5, `the branch name's width: ${layout.name.width}`);
      assert.ok(layout.path.cut, `the path: ${JSON.stringify(layout.path)}`);
      await screenshot(app.driver, `header-extreme-branch-${theme}.png`);
    });
  }
});
