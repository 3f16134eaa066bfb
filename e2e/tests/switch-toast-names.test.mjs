// On the real program: the toast of a switch to a branch named with a right-to-left override
// shows the override as a mark, inside an isolate, and draws its sentence in reading order (a
// spoofed toast would draw `rlo/"exe.png`). In the light and the dark theme.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { describe, test } from "node:test";
import { By } from "selenium-webdriver";
import { makeWorld } from "../support/app.mjs";
import { doubleClick, useTheme } from "../support/detail-page.mjs";
import { openRepository } from "../support/history-page.mjs";
import { drivenProgram, screenshot, waitFor, waitForText, xpathText } from "../support/page.mjs";

const SPOOF = "rlo/\u202Egnp.exe";
const SHOWN = "rlo/<U+202E>gnp.exe";
const SENTENCE = `Switched to branch "\u2068${SHOWN}\u2069"`;

function makeSpoofWorld() {
  const world = makeWorld();
  execFileSync("git", ["branch", SPOOF], { cwd: world.repos[0], env: world.env });
  return world;
}

const leafRow = (name) => By.xpath(`//div[starts-with(@title, ${xpathText(`${name} (`)})]`);

// Opens the branch's folder when it is closed, then switches to it with a double click.
async function switchTo(driver, shown) {
  await waitFor(driver, By.xpath('//div[starts-with(@title, "main")]'));
  const folder = shown.split("/").slice(0, -1)[0];
  if (folder) {
    const [closed] = await driver.findElements(
      By.xpath(`//button[@aria-expanded="false"][.//span[text()=${xpathText(folder)}]]`),
    );
    if (closed) await closed.click();
  }
  await doubleClick(driver, leafRow(shown));
}

// The toast holding `text`: its text, any override left in it, and whether its characters are
// drawn from left to right in the order they are written (the sentence has no right-to-left
// letters, so an override that reaches the page reverses part of it).
const toastReading = (driver, text) =>
  driver.executeScript(
    `const toast = [...document.querySelectorAll("[data-sonner-toast]")].find((t) => t.textContent.includes(arguments[0]));
     if (!toast) return null;
     const title = toast.querySelector("[data-title]") ?? toast;
     const node = document.createTreeWalker(title, NodeFilter.SHOW_TEXT).nextNode();
     const range = document.createRange();
     const lefts = [];
     for (let i = 0; i < node.length; i++) {
       range.setStart(node, i);
       range.setEnd(node, i + 1);
       const box = range.getBoundingClientRect();
       if (box.width > 0) lefts.push(box.left);
     }
     return {
       text: title.textContent,
       override: /[\\u202A-\\u202E\\u2066\\u2067]/.test(toast.textContent),
       inOrder: lefts.every((left, i) => i === 0 || left > lefts[i - 1]),
       drawn: lefts.length,
     };`,
    text,
  );

describe("the switch toast of a branch named with a direction override", () => {
  const app = drivenProgram(makeSpoofWorld);

  for (const theme of ["light", "dark"]) {
    test(`shows the override as a mark, isolated, in reading order (${theme})`, async () => {
      const { driver } = app;
      await waitForText(driver, "Repositories");
      await openRepository(driver, "alpha");
      await useTheme(driver, theme);
      await switchTo(driver, SHOWN);
      await waitForText(driver, SENTENCE);
      const reading = await toastReading(driver, SHOWN);
      assert.ok(reading, "the toast is shown");
      assert.equal(reading.text, SENTENCE);
      assert.equal(reading.override, false, "no direction control reaches the toast");
      assert.ok(reading.drawn >= SENTENCE.length - 2, `${reading.drawn} characters drawn`);
      assert.ok(reading.inOrder, "the sentence is drawn in the order it is written");
      await screenshot(driver, `switch-toast-override-${theme}.png`);
      // Back on main for the next theme's switch.
      await switchTo(driver, "main");
      await waitFor(driver, By.xpath(`//div[@aria-current="true"][starts-with(@title, "main")]`));
    });
  }
});
