// What the tests do on the page the way a person would: find, wait, click, reload, look.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before } from "node:test";
import { By } from "selenium-webdriver";
import { artifacts, startDriven, stop } from "./app.mjs";

export async function waitForAll(driver, locator, timeoutMs = 10000) {
  let found = [];
  await driver.wait(
    async () => (found = await driver.findElements(locator)).length > 0,
    timeoutMs,
    `no element matches ${locator}`,
  );
  return found;
}

export const waitFor = async (driver, locator, timeoutMs) => (await waitForAll(driver, locator, timeoutMs))[0];
// Both wait: what a step looks for may come with the reply to the step before, which on a loaded
// machine lands after the next step has started.
export const find = waitFor;
export const click = async (driver, locator) => (await waitFor(driver, locator)).click();

// A text as an XPath string literal (XPath has no escapes: quotes are joined with concat()).
export function xpathText(text) {
  if (!text.includes('"')) return `"${text}"`;
  if (!text.includes("'")) return `'${text}'`;
  return `concat(${text.split('"').map((part) => `"${part}"`).join(`, '"', `)})`;
}

export const buttonNamed = (name) => By.xpath(`//button[normalize-space(.)=${xpathText(name)}]`);
export const labelled = (name) => By.css(`[aria-label=${JSON.stringify(name)}]`);

export const waitForText = (driver, text, timeoutMs) =>
  waitFor(driver, By.xpath(`//*[normalize-space(text())=${xpathText(text)}]`), timeoutMs);

// Transitions (a focus ring moving to the next field, a progress bar) end, so that what is read
// next is the state the page settles in; endless ones (spinners) are not waited for.
export const settleTransitions = (driver) =>
  driver.executeScript(
    `return Promise.all(document.getAnimations()
       .filter((a) => a.playState === "running" && a.effect?.getComputedTiming().iterations !== Infinity)
       .map((a) => a.finished.catch(() => null))).then(() => null)`,
  );

export async function screenshot(driver, name) {
  await settleTransitions(driver);
  mkdirSync(artifacts, { recursive: true });
  writeFileSync(join(artifacts, name), await driver.takeScreenshot(), "base64");
}

// The engine reloads (a script's location.reload() is only scheduled, and the engine may drop
// it); the answer comes once the new page has loaded. The mark tells the new page from the old.
export async function reload(driver) {
  await driver.executeScript("window.__oldPage = true");
  await driver.navigate().refresh();
  let seen = "nothing yet";
  await driver.wait(
    async () => {
      seen = await driver
        .executeScript('return window.__oldPage ? "the old page" : document.readyState !== "complete" ? "a page loading" : !document.querySelector("#root > *") ? "an empty root" : "ok"')
        .catch((error) => `an error: ${error.message}`);
      return seen === "ok";
    },
    30000,
  ).catch((error) => {
    throw new Error(`after the reload, ${seen}: ${error.message}`);
  });
}

// The program started for one suite and ended after it; `driver` is set once it runs.
export function drivenProgram(world) {
  const app = {};
  before(async () => Object.assign(app, await startDriven(world())));
  after(async () => {
    await app.driver?.quit().catch(() => {});
    if (app.child) await stop(app.child);
  });
  return app;
}

// In the page: whether its font draws `t`: the ink differs from that of as many characters that
// no font has (drawn as nothing, or as the same empty boxes), and is not blank.
const DRAWS = `(t) => {
  const ink = (s) => {
    const canvas = document.createElement("canvas");
    canvas.width = 480;
    canvas.height = 64;
    const g = canvas.getContext("2d");
    g.font = "24px " + getComputedStyle(document.body).fontFamily;
    g.fillText(s, 4, 44);
    return g.getImageData(0, 0, canvas.width, canvas.height).data;
  };
  const drawn = ink(t);
  const missing = ink("\\u{10FFFD}".repeat([...t].length));
  let inked = 0;
  let differs = false;
  for (let i = 3; i < drawn.length; i += 4) {
    if (drawn[i] !== 0) inked++;
    if (drawn[i] !== missing[i]) differs = true;
  }
  return inked > 0 && differs;
}`;

export const glyphsDrawn = (driver, text) => driver.executeScript(`return (${DRAWS})(arguments[0])`, text);

// The characters as a reader sees them (grapheme clusters) of `text`, other than ASCII, that the
// page's font leaves blank or draws as empty boxes. Checked one by one, since the drawn
// punctuation of a name would hide its blank letters.
export const undrawnCharacters = (driver, text) =>
  driver.executeScript(
    `const draws = ${DRAWS};
     const clusters = [...new Intl.Segmenter(undefined, { granularity: "grapheme" }).segment(arguments[0])];
     return clusters.map((c) => c.segment).filter((c) => /[^\\x00-\\x7f]/.test(c) && !draws(c));`,
    text,
  );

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

// The contrast ratio of an element's text against what lies under it: its own and its
// ancestors' backgrounds laid over each other, each element's opacity fading all it holds into
// what lies under it. Colours are read back through a canvas, so any form the engine computes
// (rgb, color-mix, oklab) counts.
export function textContrast(driver, element) {
  return driver.executeScript(
    `const [element] = arguments;
     const g = document.createElement("canvas").getContext("2d", { willReadFrequently: true });
     // Premultiplied: [r*a, g*a, b*a, a].
     const rgba = (css) => {
       g.clearRect(0, 0, 1, 1);
       g.fillStyle = css;
       g.fillRect(0, 0, 1, 1);
       const [r, gr, b, a] = g.getImageData(0, 0, 1, 1).data;
       return [r, gr, b].map((c) => (c * a) / 255).concat(a / 255);
     };
     const over = (top, under) => top.map((c, i) => c + under[i] * (1 - top[3]));
     const faded = (colour, opacity) => colour.map((c) => c * opacity);
     // From the element out: its text over its own background, then each ancestor's background
     // under both, each group faded by its opacity, and white under all.
     let text = rgba(getComputedStyle(element).color);
     let under = [0, 0, 0, 0];
     for (let e = element; e; e = e.parentElement) {
       const style = getComputedStyle(e);
       const background = rgba(style.backgroundColor);
       under = over(under, background);
       text = over(text, background);
       const opacity = Number(style.opacity);
       under = faded(under, opacity);
       text = faded(text, opacity);
     }
     const white = [255, 255, 255, 1];
     [text, under] = [over(text, white), over(under, white)];
     const luminance = (rgb) => rgb.slice(0, 3).map((c) => {
       const s = c / 255;
       return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
     }).reduce((sum, c, i) => sum + c * [0.2126, 0.7152, 0.0722][i], 0);
     const [light, dark] = [luminance(text), luminance(under)].sort((a, b) => b - a);
     return (light + 0.05) / (dark + 0.05);`,
    element,
  );
}
