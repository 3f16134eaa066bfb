// What the commit detail tests do on the page: find the pane's rows, open a commit or the
// uncommitted changes, double-click, fill a field, switch the theme.
import assert from "node:assert/strict";
import { By } from "selenium-webdriver";
import { buttonNamed, click, find, waitFor, waitForText, xpathText } from "./page.mjs";

export const inDialog = (locator) => `//div[@role="dialog"]${locator}`;
export const dialogButton = (name) => By.xpath(inDialog(`//button[normalize-space(.)=${xpathText(name)}]`));
export const fileRow = (path) => By.css(`[data-file-path=${JSON.stringify(path)}]`);
export const rowCheckbox = (path) => By.css(`[aria-label=${JSON.stringify(`Select ${path}`)}]`);
// The checkbox of the row of `path` with `status`, for a path listed twice.
export const rowCheckboxOf = (path, status) =>
  By.xpath(`//*[@data-file-path=${xpathText(path)}][.//*[@data-status=${xpathText(status)}]]//*[@role="checkbox"]`);
export const deleteButtonOf = (branch) =>
  By.xpath(`//div[starts-with(@title, ${xpathText(`${branch} (`)})]//button[@aria-label="Delete Branch"]`);

export async function deleteBranch(driver, branch) {
  await clickShown(driver, deleteButtonOf(branch));
  await waitForText(driver, "Delete Branch");
}

// What the pane lists: each row's path, badge and whether its text is struck through.
export const listedFiles = (driver) =>
  driver.executeScript(`
    return [...document.querySelectorAll("[data-file-path]")].map((row) => ({
      path: row.dataset.filePath,
      badge: row.querySelector("[data-status]").textContent,
      struck: [...row.querySelectorAll(".line-through")].map((e) => e.textContent),
    }));`);

export const waitForPaneTitle = (driver, title) =>
  waitFor(driver, By.xpath(`//h3[normalize-space(.)=${xpathText(title)}]`));

// The pointer's double click, which the automation endpoint has no route for.
export const doubleClick = async (driver, locator) =>
  driver.executeScript(
    `arguments[0].dispatchEvent(new MouseEvent("dblclick", { bubbles: true, cancelable: true, detail: 2, view: window }))`,
    await find(driver, locator),
  );

// Sets a field's text the way typing does, replacing what it held.
export const setField = async (driver, css, text) =>
  driver.executeScript(
    `const [field, text] = arguments;
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, text);
     field.dispatchEvent(new Event("input", { bubbles: true }));`,
    await find(driver, By.css(css)),
    text,
  );

export const dialogGone = (driver) =>
  driver.wait(async () => (await driver.findElements(By.css('[role="dialog"]'))).length === 0, 10000);

// Clicks once the element is there: lists fill in after their replies arrive.
export const clickShown = async (driver, locator) => (await waitFor(driver, locator)).click();

export async function openCommit(driver, message) {
  await clickShown(driver, By.xpath(`//*[@data-index]//span[normalize-space(.)=${xpathText(message)}]`));
  await waitForPaneTitle(driver, message);
}

export async function openWorkingTree(driver) {
  await clickShown(driver, buttonNamed("Uncommitted Changes"));
  await waitForPaneTitle(driver, "Uncommitted Changes");
}

export async function waitForFiles(driver, paths) {
  let last;
  await driver
    .wait(async () => JSON.stringify((last = (await listedFiles(driver)).map((f) => f.path).sort())) ===
      JSON.stringify([...paths].sort()), 10000)
    .catch(() => assert.deepEqual(last, [...paths].sort()));
}

// The toggle flips between light and dark; from "system" its first press stores light.
export async function useTheme(driver, theme) {
  const stored = () => driver.executeScript('return localStorage.getItem("vite-ui-theme")');
  for (let presses = 0; (await stored()) !== theme && presses < 2; presses++)
    await click(driver, buttonNamed("Toggle theme"));
  assert.equal(await driver.executeScript("return document.documentElement.className"), theme);
}
