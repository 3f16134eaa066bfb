// The history's pages against its loads on the real program: "Load more commits" pressed while
// another repository's first page, or a fetch's reload, is on its way (git held back by the git
// gate), and the list opening at its top after another repository was scrolled down.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { By } from "selenium-webdriver";
import { commitsTitle, openRepository, scrollCommitsToEnd } from "../support/history-page.mjs";
import { makePagingWorld } from "../support/paging-world.mjs";
import { buttonNamed, drivenProgram, find, labelled, screenshot, waitFor } from "../support/page.mjs";

const HOLD_SECONDS = 4;
const LOAD_MORE = "Load more commits";

// Clicks `target`, waits in the page until `settled` holds (the header names `repository`, or
// `toast` is shown and the busy overlay gone), gives the load that starts time to be asked (it
// first lets the window draw the cleared view), then presses "Load more commits". All of it runs in the page, as the program's main thread
// waits on the held git. Answers what the list showed at the press.
const clickThenLoadMore = (driver, target, settled) =>
  driver.executeAsyncScript(
    `const [target, settled, done] = arguments;
     const isSettled = () =>
       settled.repository
         ? document.querySelector("h1")?.textContent === settled.repository
         : document.body.textContent.includes(settled.toast) &&
           !document.querySelector('[data-testid="busy-overlay"]');
     target.click();
     const afterDrawn = (then) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(then, 400)));
     const press = () => {
       if (!isSettled()) return setTimeout(press, 5);
       afterDrawn(() => {
         const shown = {
           title: [...document.querySelectorAll("h2")].find((h) => h.textContent.startsWith("Commits")).textContent,
           top: document.querySelector('[data-index="0"] span.truncate')?.textContent ?? null,
         };
         [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === ${JSON.stringify(LOAD_MORE)}).click();
         done(shown);
       });
     };
     press();`,
    target,
    settled,
  );

const COMMIT_VIEWPORT = `document.querySelector('[role="list"]').closest('[data-slot="scroll-area-viewport"]')`;
const topMessage = (driver, scrollUp = false) =>
  driver.executeScript(
    `if (arguments[0]) ${COMMIT_VIEWPORT}.scrollTop = 0;
     return document.querySelector('[data-index="0"] span.truncate')?.textContent ?? null`,
    scrollUp,
  );

const commitViewportTop = (driver) => driver.executeScript(`return ${COMMIT_VIEWPORT}.scrollTop`);

// Returns once every command the page asked before it has been run: commands run one at a time.
const roundTrip = (driver) =>
  driver.executeAsyncScript(
    `const done = arguments[0];
     requestAnimationFrame(() => requestAnimationFrame(() =>
       window.__OSTREL__.invoke("get_app_version").then(() => done(null), () => done(null))));`,
  );

// Waits for the list's first row to read `message`; with `scrollUp`, scrolling the list to its top
// on each look.
async function waitForTop(driver, message, scrollUp = false) {
  let last;
  await driver
    .wait(async () => (last = await topMessage(driver, scrollUp)) === message, 20000)
    .catch(() => assert.equal(last, message));
}

// Holds the next first page of `repo`, then clicks `target` and presses "Load more commits"
// while that page is on its way; checks what the list showed at the press.
async function loadMoreWhileHeld(driver, world, { repo, target, settled, shownAtPress }) {
  world.holdPage(repo, HOLD_SECONDS);
  const shown = await clickThenLoadMore(driver, target, settled);
  assert.ok(world.held(), "the first page was held back");
  assert.deepEqual(shown, shownAtPress, "pressed before the first page arrived");
}

// The list shows the first page of `repo`, from `top`, and since `asked` pages only that one
// was asked: the next page is still offered.
async function showsOnlyFirstPage(driver, world, { repo, top, asked }) {
  await waitForTop(driver, top);
  await roundTrip(driver);
  assert.deepEqual(world.pagesAsked(repo).slice(asked), [0]);
  assert.equal(await topMessage(driver), top);
  await commitsTitle(driver, 100);
  await find(driver, buttonNamed(LOAD_MORE));
}

// Opens gamma at the top of its first page, whatever the list did on the way.
async function openGamma(driver) {
  await openRepository(driver, "gamma");
  await waitForTop(driver, "merge side 230", true);
  await commitsTitle(driver, 100);
}

describe("the history's pages asked around its loads", () => {
  let world;
  const app = drivenProgram(() => (world = makePagingWorld()));

  test("a page asked while another repository's first page is on its way asks nothing of it", async () => {
    const { driver } = app;
    await openGamma(driver);
    await loadMoreWhileHeld(driver, world, {
      repo: world.delta,
      target: await find(driver, buttonNamed("delta")),
      settled: { repository: "delta" },
      shownAtPress: { title: "Commits (100)", top: "merge side 230" },
    });
    await showsOnlyFirstPage(driver, world, { repo: world.delta, top: "delta 100", asked: 0 });
  });

  test("another repository opens at its top after one scrolled down, and asks only its first page", async () => {
    const { driver } = app;
    const total = world.commitCount();
    await openGamma(driver);
    await scrollCommitsToEnd(driver);
    await commitsTitle(driver, 200);
    await scrollCommitsToEnd(driver);
    await commitsTitle(driver, total);
    await scrollCommitsToEnd(driver);
    await waitFor(driver, By.css(`[data-index="${total - 1}"]`));
    const asked = world.pagesAsked(world.delta).length;

    await openRepository(driver, "delta");
    await showsOnlyFirstPage(driver, world, { repo: world.delta, top: "delta 100", asked });
    assert.equal(await commitViewportTop(driver), 0);
    await screenshot(driver, "history-switch-top.png");
  });

  test("a page asked while a fetch's reload is on its way asks nothing, and the new commit shows", async () => {
    const { driver } = app;
    await openGamma(driver);
    await scrollCommitsToEnd(driver);
    await commitsTitle(driver, 200);
    await waitForTop(driver, "merge side 230", true);
    world.pushFromElsewhere("pushed from elsewhere");
    const asked = world.pagesAsked(world.repo).length;

    await loadMoreWhileHeld(driver, world, {
      repo: world.repo,
      target: await find(driver, labelled("Fetch")),
      settled: { toast: "Fetch completed" },
      shownAtPress: { title: "Commits (200)", top: "merge side 230" },
    });
    await showsOnlyFirstPage(driver, world, { repo: world.repo, top: "pushed from elsewhere", asked });
  });
});
