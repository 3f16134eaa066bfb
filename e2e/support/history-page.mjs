// What the history tests do on the page: open a repository, wait for the commit count, scroll
// the commit list.
import { By } from "selenium-webdriver";
import { buttonNamed, waitFor, xpathText } from "./page.mjs";

export async function openRepository(driver, name) {
  await (await waitFor(driver, buttonNamed(name))).click();
  await waitFor(driver, By.xpath(`//h1[text()=${xpathText(name)}]`));
}

export const commitsTitle = (driver, count, label = "Commits") =>
  waitFor(driver, By.xpath(`//h2[normalize-space(.)=${xpathText(`${label} (${count})`)}]`), 20000);

// Scrolls the commit list to its end, as the scroll bar or the wheel would.
export const scrollCommitsToEnd = (driver) =>
  driver.executeScript(`
    const viewport = document.querySelector('[role="list"]').closest('[data-slot="scroll-area-viewport"]');
    viewport.scrollTop = viewport.scrollHeight;`);
