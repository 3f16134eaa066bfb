// The main road of the UI in the real program: the repository list, the setup screen, the
// language switch across a reload (the page's language following it) and the dark theme, with
// screenshots of both screens.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { By } from "selenium-webdriver";
import { makeWorld } from "../support/app.mjs";
import {
  buttonNamed,
  click,
  drivenProgram,
  find,
  glyphsDrawn,
  reload,
  screenshot,
  waitFor,
  waitForAll,
  waitForText,
} from "../support/page.mjs";

// The names listed in the sidebar (the column under the "Repositories" title).
const sidebarEntries = (driver) =>
  driver.executeScript(`
    const title = [...document.querySelectorAll("h2")].find((h) => h.textContent === "Repositories");
    const column = title?.closest(".w-64");
    return column ? Array.from(column.querySelectorAll("button .truncate"), (e) => e.textContent) : [];`);

const pageLanguage = (driver) => driver.executeScript("return document.documentElement.lang");

const themeState = (driver) =>
  driver.executeScript(
    `return { html: document.documentElement.className,
              stored: localStorage.getItem("vite-ui-theme"),
              body: getComputedStyle(document.body).backgroundColor }`,
  );

// The drawn width of the first icon in each named button, to 0.1 px.
const iconSizes = (driver, names) =>
  driver.executeScript(
    `return arguments[0].map((name) => {
       const button = [...document.querySelectorAll("button")].find(
         (b) => b.textContent.trim() === name || b.getAttribute("aria-label") === name);
       return Math.round(button.querySelector("svg").getBoundingClientRect().width * 10) / 10;
     });`,
    names,
  );

async function useDarkTheme(driver) {
  await driver.executeScript('localStorage.setItem("vite-ui-theme", "dark")');
  await reload(driver);
}

describe("the main frame with ghq and a few repositories", () => {
  const app = drivenProgram(makeWorld);

  test("lists the repositories in the sidebar and selects one", async () => {
    const { driver } = app;
    await waitForText(driver, "Repositories");
    await driver.wait(async () => (await sidebarEntries(driver)).length === 2, 10000);
    assert.deepEqual(await sidebarEntries(driver), ["alpha", "beta"]);
    assert.ok(await find(driver, By.xpath("//*[text()='Please select a repository']")));
    await screenshot(driver, "main-light.png");
    // The header icons keep their own size inside the kit's buttons: 1.2rem, where the kit gives 1rem.
    assert.deepEqual(await iconSizes(driver, ["Toggle language", "Toggle theme", "Refresh"]), [19.2, 19.2, 16]);

    await click(driver, buttonNamed("beta"));
    const heading = await waitFor(driver, By.css("h1"), 5000);
    assert.equal(await heading.getText(), "beta");
  });

  test("filters the list by the search text", async () => {
    const { driver } = app;
    const search = await find(driver, By.css('input[placeholder="Search..."]'));
    await search.sendKeys("ALP");
    await driver.wait(async () => (await sidebarEntries(driver)).length === 1, 5000);
    assert.deepEqual(await sidebarEntries(driver), ["alpha"]);
  });

  test("switching to 日本語 changes the texts and survives a reload", async () => {
    const { driver } = app;
    await reload(driver);
    await waitFor(driver, buttonNamed("Toggle language"));
    await click(driver, buttonNamed("Toggle language"));
    const items = await waitForAll(driver, By.css('[role="menuitem"]'), 5000);
    const japanese = items[1];
    assert.match(await japanese.getText(), /^日本語/);
    await japanese.click();
    await waitForText(driver, "リポジトリ");
    assert.equal(await driver.executeScript('return localStorage.getItem("i18nextLng")'), "ja");
    assert.equal(await pageLanguage(driver), "ja");

    await reload(driver);
    await waitForText(driver, "リポジトリ");
    assert.ok(await find(driver, By.xpath("//*[text()='リポジトリを選択してください']")));
    assert.equal(await pageLanguage(driver), "ja");
    // Blank labels when no installed font has Japanese glyphs.
    assert.ok(await glyphsDrawn(driver, "リポジトリを選択してください"), "Japanese glyphs are drawn");
    await screenshot(driver, "main-ja.png");

    await click(driver, buttonNamed("Toggle language"));
    const english = (await waitForAll(driver, By.css('[role="menuitem"]'), 5000))[0];
    await english.click();
    await waitForText(driver, "Repositories");
    assert.equal(await pageLanguage(driver), "en");
  });

  test("the theme toggle turns the page dark, and the dark theme holds after a reload", async () => {
    const { driver } = app;
    await driver.executeScript('localStorage.removeItem("vite-ui-theme")');
    await reload(driver);
    const toggle = buttonNamed("Toggle theme");
    await waitFor(driver, toggle);
    await click(driver, toggle);
    await click(driver, toggle);
    const dark = await themeState(driver);
    assert.equal(dark.stored, "dark");
    assert.equal(dark.html, "dark");
    const [red, green, blue] = dark.body.match(/[\d.]+/g).map(Number);
    assert.ok(red < 10 && green < 15 && blue > 15 && blue < 30, `dark background, got ${dark.body}`);

    await reload(driver);
    await waitForText(driver, "Repositories");
    assert.equal((await themeState(driver)).html, "dark");
    await screenshot(driver, "main-dark.png");
  });
});

describe("the setup screen when ghq is not on PATH", () => {
  const app = drivenProgram(() => {
    const world = makeWorld();
    world.env.PATH = world.env.PATH.split(":").filter((dir) => !dir.endsWith("tests/fixtures/bin")).join(":");
    return world;
  });

  test("names both programs and offers a retry, in either theme", async () => {
    const { driver } = app;
    await waitForText(driver, "Setup Required");
    assert.ok(await find(driver, By.xpath("//li[text()='ghq is not installed or not in PATH.']")));
    assert.ok(await find(driver, By.xpath("//li[text()='git is not installed or not in PATH.']")));
    assert.ok(await find(driver, buttonNamed("Retry")));
    assert.deepEqual(await driver.findElements(By.xpath("//*[text()='Repositories']")), []);
    await screenshot(driver, "setup-light.png");

    await useDarkTheme(driver);
    await waitForText(driver, "Setup Required");
    assert.equal((await themeState(driver)).html, "dark");
    await screenshot(driver, "setup-dark.png");
  });

  test("Retry reloads the page and asks again", async () => {
    const { driver } = app;
    await driver.executeScript("window.__oldPage = true");
    await click(driver, buttonNamed("Retry"));
    await driver.wait(
      () => driver.executeScript("return window.__oldPage === undefined").catch(() => false),
      10000,
    );
    await waitForText(driver, "Setup Required");
  });
});
