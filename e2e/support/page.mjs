// What a test does on the page: find, wait, click, type, reload, and keep screenshots.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { artifacts } from "./app.mjs";

export async function waitForAll(driver, locator, timeoutMs = 10000) {
  let found = [];
  await driver.wait(async () => (found = await driver.findElements(locator)).length > 0, timeoutMs);
  return found;
}

export const find = (driver, locator) => driver.findElement(locator);
export const click = async (driver, locator) => (await find(driver, locator)).click();
export const waitFor = async (driver, locator, timeoutMs) =>
  (await waitForAll(driver, locator, timeoutMs))[0];

export const buttonNamed = (name) =>
  By.xpath(`//button[normalize-space(.)=${JSON.stringify(name)}]`);

export const waitForText = (driver, text, timeoutMs) =>
  waitFor(driver, By.xpath(`//*[normalize-space(text())=${JSON.stringify(text)}]`), timeoutMs);

export async function screenshot(driver, name) {
  mkdirSync(artifacts, { recursive: true });
  writeFileSync(join(artifacts, name), await driver.takeScreenshot(), "base64");
}

// Waits for the new page, not the old one that is still there right after asking for a reload.
export async function reload(driver) {
  await driver.executeScript("window.__oldPage = true; location.reload()");
  await driver.wait(
    () =>
      driver
        .executeScript(
          'return !window.__oldPage && document.readyState === "complete" && !!document.querySelector("#root > *")',
        )
        .catch(() => false),
    15000,
  );
}

// Empties a text field the way typing would, so that the page's own state follows.
export function clearField(driver, element) {
  return driver.executeScript(
    `const field = arguments[0];
     const proto = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
     Object.getOwnPropertyDescriptor(proto, "value").set.call(field, "");
     field.dispatchEvent(new Event("input", { bubbles: true }));`,
    element,
  );
}
