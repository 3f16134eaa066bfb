// On the real program: a commit that 5,000 branches point at keeps its labels inside their share
// of the message column, the others counted in a "+N" label, and its subject readable; colours that screens set over the kit's hold in the dark theme as in the light one; a
// branch named with a right-to-left override is shown with a visible mark, in the tree and in the
// delete confirmation; branches whose emoji or script need joiners are shown as written, and a
// joiner between Latin letters keeps its mark.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { describe, test } from "node:test";
import { By } from "selenium-webdriver";
import { makeWorld } from "../support/app.mjs";
import {
  buttonNamed,
  drivenProgram,
  find,
  glyphsDrawn,
  reload,
  screenshot,
  waitFor,
  waitForText,
  xpathText,
} from "../support/page.mjs";

const MANY = 5000;
const RLO_BRANCH = "\u202Eniam-x";
const FAMILY = "\u{1F468}\u200D\u{1F469}\u200D\u{1F467}";
// Each branch, as the tree and the delete confirmation show it.
const JOINER_BRANCHES = [
  [`fam-${FAMILY}`, `fam-${FAMILY}`],
  ["\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645", "\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"],
  ["ma\u200Din", "ma<U+200D>in"],
];

// alpha's only commit carries 5,000 branches (in one folder, so the tree stays small), the
// branch with the override and the branches with joiners.
function makeManyRefsWorld() {
  const world = makeWorld();
  const [alpha] = world.repos;
  const head = execFileSync("git", ["rev-parse", "HEAD"], { cwd: alpha, env: world.env, encoding: "utf8" }).trim();
  const updates = Array.from({ length: MANY }, (_, i) => `create refs/heads/release/r-${String(i).padStart(4, "0")} ${head}`);
  for (const name of [RLO_BRANCH, ...JOINER_BRANCHES.map(([name]) => name)]) {
    execFileSync("git", ["check-ref-format", "--branch", name], { env: world.env });
    updates.push(`create refs/heads/${name} ${head}`);
  }
  execFileSync("git", ["update-ref", "--stdin"], { cwd: alpha, env: world.env, input: updates.join("\n") + "\n" });
  return world;
}

async function setTheme(driver, theme) {
  await driver.executeScript(`localStorage.setItem("vite-ui-theme", "${theme}")`);
  await reload(driver);
  await (await waitFor(driver, buttonNamed("alpha"))).click();
  await waitFor(driver, By.xpath(`//h1[text()="alpha"]`));
}

// The colour a class of the page's own style sheet gives, drawn on a probe element.
const colourOf = (driver, className, property) =>
  driver.executeScript(
    `const [className, property] = arguments;
     const probe = document.createElement("div");
     probe.className = className;
     document.body.append(probe);
     const colour = getComputedStyle(probe)[property];
     probe.remove();
     return colour;`,
    className,
    property,
  );

// The element's computed style as under the pointer. Every :hover rule of the page is copied, in
// its order, to the end of the style sheet as a rule for the class e2e-hover, inside its layer and
// @supports but not its (hover: hover) media query; the element then carries that class. (The
// endpoint has no pointer, synthetic events do not set :hover, and the virtual display may report
// no hover-capable pointer.)
const styleUnderPointer = (driver, element, properties) =>
  driver.executeScript(
    `const [element, properties] = arguments;
     if (!window.__e2eHoverRules) {
       const copies = [];
       const walk = (rules, wrap) => {
         for (const rule of rules) {
           if (rule instanceof CSSStyleRule && rule.selectorText.includes(":hover"))
             copies.push(wrap(rule.cssText.replaceAll(":hover", ".e2e-hover")));
           else if (rule instanceof CSSLayerBlockRule) walk(rule.cssRules, (t) => wrap("@layer " + rule.name + "{" + t + "}"));
           else if (rule instanceof CSSSupportsRule) walk(rule.cssRules, (t) => wrap("@supports " + rule.conditionText + "{" + t + "}"));
           else if (rule instanceof CSSMediaRule)
             walk(rule.cssRules, rule.conditionText.includes("hover") ? wrap : (t) => wrap("@media " + rule.conditionText + "{" + t + "}"));
         }
       };
       for (const sheet of document.styleSheets) {
         copies.length = 0;
         walk(sheet.cssRules, (t) => t);
         for (const text of copies) sheet.insertRule(text, sheet.cssRules.length);
       }
       window.__e2eHoverRules = true;
     }
     // The end colour of the hover, not the first frame of its transition.
     element.style.transition = "none";
     element.classList.add("e2e-hover");
     const style = getComputedStyle(element);
     const values = Object.fromEntries(properties.map((p) => [p, style[p]]));
     element.classList.remove("e2e-hover");
     element.style.transition = "";
     return values;`,
    element,
    properties,
  );

describe("names and colours on the real program", () => {
  let world;
  const app = drivenProgram(() => (world = makeManyRefsWorld()));

  test("a commit of 5,000 branches keeps its labels inside the message column and its subject in view", async () => {
    const { driver } = app;
    await setTheme(driver, "light");
    const row = await find(driver, By.css('[data-index="0"]'), 30000);
    const cells = await driver.executeScript(
      `const row = arguments[0];
       const [, , message, author, date] = [...row.children].length === 5 ? row.children : [null, ...row.children];
       const box = (e) => e.getBoundingClientRect();
       const labels = [...message.querySelectorAll('[data-slot="badge"]')];
       return {
         labels: labels.length,
         title: message.title.split(", ").length,
         overflow: getComputedStyle(message).overflowX,
         messageRight: box(message).right,
         authorLeft: box(author).left,
         author: author.textContent,
         date: date.textContent,
         // Labels drawn past the message cell's edge, counting its clipping.
         overAuthor: labels.filter((l) => box(l).right > box(author).left).length,
         more: labels.at(-1).textContent,
         subject: message.lastElementChild.textContent,
         subjectWhole: message.lastElementChild.clientWidth > 0 &&
           message.lastElementChild.scrollWidth <= message.lastElementChild.clientWidth &&
           box(message.lastElementChild).right <= box(message).right,
       };`,
      row,
    );
    assert.ok(cells.labels > 0 && cells.labels < 400, `${cells.labels} labels in the document`);
    const refs = execFileSync("git", ["for-each-ref", "--points-at", "HEAD", "refs/"], { cwd: world.repos[0], env: world.env, encoding: "utf8" });
    assert.equal(cells.title, refs.trim().split("\n").length, "the row's title lists every ref");
    assert.equal(cells.overflow, "hidden");
    assert.ok(cells.messageRight <= cells.authorLeft, `message ends at ${cells.messageRight}, author starts at ${cells.authorLeft}`);
    assert.equal(cells.overAuthor, 0, "labels drawn past the cell");
    assert.equal(cells.more, `+${cells.title - (cells.labels - 1)}`, "the label counting the refs not shown");
    assert.equal(cells.subject, "first");
    assert.ok(cells.subjectWhole, "the subject is shown whole, inside the cell");
    assert.equal(cells.author, "E2E");
    assert.match(cells.date, /^\d{4}-\d\d-\d\d$/);
    await screenshot(driver, "many-refs-light.png");
  });

  for (const theme of ["light", "dark"]) {
    test(`the active history tab and the worktree remove button keep their colours (${theme})`, async () => {
      const { driver } = app;
      await setTheme(driver, theme);
      const tab = await find(driver, By.css('[role="tab"][data-state="active"][data-slot="tabs-trigger"]'));
      const underline = await driver.executeScript(
        `const s = getComputedStyle(arguments[0]);
         return { width: s.borderBottomWidth, colour: s.borderBottomColor };`,
        tab,
      );
      assert.deepEqual(underline, { width: "2px", colour: await colourOf(driver, "bg-primary", "backgroundColor") });
      await screenshot(driver, `history-tabs-${theme}.png`);

      const modeTabs = await driver.findElements(By.css('[aria-label="Repository View Mode"] [role="tab"]'));
      await modeTabs[1].click();
      const remove = await find(driver, By.css('button[title="Remove Worktree"]'));
      const hovered = await styleUnderPointer(driver, remove, ["backgroundColor", "color"]);
      assert.deepEqual(hovered, {
        backgroundColor: await colourOf(driver, "bg-destructive/10", "backgroundColor"),
        color: await colourOf(driver, "text-destructive", "color"),
      });
      await screenshot(driver, `worktrees-${theme}.png`);
      await (await driver.findElements(By.css('[aria-label="Repository View Mode"] [role="tab"]')))[0].click();
    });
  }

  test("a branch named with a right-to-left override shows a mark in the tree and in its delete confirmation", async () => {
    const { driver } = app;
    await setTheme(driver, "dark");
    const shown = "<U+202E>niam-x";
    const row = await find(driver, By.xpath(`//*[@title][.//span[text()=${xpathText(shown)}]]`));
    const isolation = await driver.executeScript(
      `return getComputedStyle(arguments[0].querySelector("span[style]")).unicodeBidi`,
      row,
    );
    assert.equal(isolation, "isolate");
    await driver.executeScript(
      `const row = arguments[0];
       row.querySelector('button[aria-label="Delete Branch"]').click();`,
      row,
    );
    await waitForText(driver, `Are you sure you want to delete branch "\u2068${shown}\u2069"?`);
    await screenshot(driver, "delete-override-branch-dark.png");
  });

  for (const theme of ["light", "dark"]) {
    test(`branches with joiners show them as written, in the tree and in the delete confirmation (${theme})`, async () => {
      const { driver } = app;
      await setTheme(driver, theme);
      for (const [name, shown] of JOINER_BRANCHES) {
        const row = await find(driver, By.xpath(`//*[@title][.//span[text()=${xpathText(shown)}]]`));
        const { text, title } = await driver.executeScript(
          `return { text: arguments[0].textContent, title: arguments[0].title }`,
          row,
        );
        assert.equal(text, shown, `the tree's row of ${JSON.stringify(name)}`);
        assert.ok(title.startsWith(`${shown} (`), `its hover title ${JSON.stringify(title)}`);
        assert.equal(shown.includes("<U+"), shown !== name);
      }
      // One family: drawn as wide as one face, where three faces or empty boxes take three times that.
      const widths = await driver.executeScript(
        `const span = [...document.querySelectorAll("span[style]")].find((s) => s.textContent.startsWith("fam-"));
         const g = document.createElement("canvas").getContext("2d");
         g.font = getComputedStyle(span).font;
         return { family: g.measureText(arguments[0]).width, face: g.measureText("\u{1F468}").width };`,
        FAMILY,
      );
      assert.ok(widths.family < 1.5 * widths.face, `family ${widths.family}px wide, one face ${widths.face}px`);
      assert.ok(await glyphsDrawn(driver, FAMILY), "the emoji font draws the family");
      await screenshot(driver, `joiner-branches-${theme}.png`);

      for (const [name, shown] of JOINER_BRANCHES) {
        const row = await find(driver, By.xpath(`//*[@title][.//span[text()=${xpathText(shown)}]]`));
        await driver.executeScript(`arguments[0].querySelector('button[aria-label="Delete Branch"]').click()`, row);
        const sentence = await waitForText(driver, `Are you sure you want to delete branch "\u2068${shown}\u2069"?`);
        if (name.startsWith("fam-")) await screenshot(driver, `delete-family-branch-${theme}.png`);
        assert.equal((await sentence.getText()).includes("<U+"), shown !== name);
        await (await find(driver, buttonNamed("Cancel"))).click();
        await driver.wait(async () => (await driver.findElements(By.css('[role="dialog"]'))).length === 0, 10000);
      }
    });
  }
});
