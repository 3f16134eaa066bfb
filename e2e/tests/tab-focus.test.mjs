// The Branches/Tags tabs of the history, pressed with the real pointer and then moved through with
// the real keyboard, in light and dark: a pointer press chooses the tab and focuses it without a
// focus ring over its underline; the arrow key that moves to the other tab draws the ring.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { By } from "selenium-webdriver";
import { makeWorld } from "../support/app.mjs";
import { useTheme } from "../support/detail-page.mjs";
import { openRepository } from "../support/history-page.mjs";
import { drivenProgram, screenshot, settleTransitions } from "../support/page.mjs";
import { clickScreen, pageOnScreen, pressKey } from "../support/screen.mjs";

const tab = (name) => By.xpath(`//button[@role="tab"][normalize-space(.)="${name}"]`);

// The focused element's tab name, whether it matches :focus-visible, and its ring and outline.
const focusState = (driver) =>
  driver.executeScript(`
    const focused = document.activeElement;
    const style = getComputedStyle(focused);
    return {
      tab: focused.getAttribute("role") === "tab" ? focused.textContent : null,
      selected: focused.getAttribute("aria-selected"),
      visible: focused.matches(":focus-visible"),
      // The kit's ring is a spread shadow (growing to 3 px); the engine's own is an outline.
      ringDrawn: /0px 0px 0px (?!0px)[\d.]+px/.test(style.boxShadow) || (style.outlineStyle !== "none" && style.outlineWidth !== "0px"),
      boxShadow: style.boxShadow,
      outline: style.outlineStyle + " " + style.outlineWidth,
    };`);

// Read once the ring's transition has ended, so that a ring still growing counts.
async function expectFocus(driver, expected) {
  await settleTransitions(driver);
  const { boxShadow, outline, ...state } = await focusState(driver);
  assert.deepEqual(state, expected, `box-shadow ${boxShadow}, outline ${outline}`);
}

describe("the history's Branches and Tags tabs", () => {
  const app = drivenProgram(makeWorld);

  for (const theme of ["light", "dark"]) {
    test(`${theme}: a pointer press draws no focus ring, the keyboard does`, async () => {
      const { driver } = app;
      await useTheme(driver, theme);
      await openRepository(driver, "alpha");
      const origin = await pageOnScreen(driver);
      const box = await driver.executeScript(
        "const r = arguments[0].getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 };",
        await driver.findElement(tab("Tags")),
      );
      clickScreen(origin.x + box.x, origin.y + box.y);
      await driver.wait(async () => (await focusState(driver)).selected === "true", 10000);
      await expectFocus(driver, { tab: "Tags", selected: "true", visible: false, ringDrawn: false });
      await screenshot(driver, `tabs-pointer-${theme}.png`);

      pressKey("Left");
      await driver.wait(async () => (await focusState(driver)).tab === "Branches", 10000);
      await expectFocus(driver, { tab: "Branches", selected: "true", visible: true, ringDrawn: true });
      await screenshot(driver, `tabs-keyboard-${theme}.png`);
    });
  }
});
