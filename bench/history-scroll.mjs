// History view benchmark of the real program, driven through its automation endpoint against
// a generated repository with merges (the commit_log_bench generator). For 1k, 10k and 50k
// loaded commits it prints: the script time on the main thread to append one page, the time
// from the scroll event to the frame that shows the new rows (beside the page request's own
// round trip, which that time includes), and the frame times while the list scrolls.
// Run through bench/history-scroll (it provides the display and the session bus).
import { execFileSync } from "node:child_process";
import { readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { By, until } from "selenium-webdriver";
import { makeWorld, startDriven, stop } from "../e2e/support/app.mjs";
import { ensureHistoryRepo, median } from "./history-repo.mjs";

const SIZES = [1000, 10000, 50000];
const APPENDS = 5; // pages appended and timed at each size
const SCROLL_MS = 3000;
const SPEEDS = [64, 640]; // px per frame: a steady wheel, a fast fling (2 and 20 rows a frame)

const source = ensureHistoryRepo(Math.max(...SIZES) + (APPENDS + 1) * 100);
const world = makeWorld();
const repo = join(world.ghqRoot, "example.com/bench/history");
execFileSync("git", ["clone", "-q", source, repo], { env: world.env });
// As the README advises for large histories: lets git stream each page's walk.
execFileSync("git", ["-C", repo, "commit-graph", "write", "--reachable"], { env: world.env });

const app = await startDriven(world);
const { driver } = app;
const inPage = async (call) => {
  const result = await driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     Promise.resolve().then(() => ${call}).then(done, (e) => done({ error: String(e) }));`,
  );
  if (result && result.error) throw new Error(`${call}: ${result.error}`);
  return result;
};
const ms = (value) => value.toFixed(1);
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) * p)];

try {
  await driver.manage().setTimeouts({ script: 600000 });
  await driver.wait(until.elementLocated(By.xpath("//button[normalize-space()='history']")), 20000).click();
  await driver.wait(
    () => driver.executeScript(
      `const list = document.querySelector('[role="list"]');
       return !!list && parseFloat(list.style.height || "0") > 0`),
    60000,
  );
  await driver.executeScript(readFileSync(new URL("./history-scroll-page.js", import.meta.url), "utf8"));
  console.log(`history view of ${repo} (a clone of ${source}), commit-graph file written`);

  for (const size of SIZES) {
    for (let next = 2000; (await inPage("window.__historyBench.loaded()")) < size; next += 2000)
      await inPage(`window.__historyBench.loadUntil(${Math.min(next, size)})`);
    const appends = [];
    for (let i = 0; i < APPENDS; i++) appends.push(await inPage("window.__historyBench.measureAppend()"));
    const trips = [];
    for (let i = 0; i < 3; i++)
      trips.push(await inPage(`window.__historyBench.commandRoundTrip(${JSON.stringify(repo)}, ${size})`));

    console.log(`\n${size} loaded (pages appended at ${appends.map((a) => a.before).join(", ")}), medians of ${APPENDS}:`);
    const pick = (key) => median(appends.map((a) => a[key]));
    console.log(`  append one page: script ${ms(pick("script"))} ms, rendering ${ms(pick("render"))} ms, ` +
      `longest main-thread block ${ms(pick("longest"))} ms`);
    console.log(`  scroll event -> new rows painted ${ms(pick("scrollToPainted"))} ms ` +
      `(rows in the document after ${ms(pick("scrollToDom"))} ms; ` +
      `the page request's own round trip ${ms(median(trips))} ms)`);

    const rows = await inPage("window.__historyBench.loaded()");
    for (const speed of SPEEDS) {
      const { deltas, travelled } = await inPage(`window.__historyBench.scrollFrames(${speed}, ${SCROLL_MS}, 0)`);
      const fps = (deltas.length * 1000) / deltas.reduce((a, b) => a + b, 0);
      const late = deltas.filter((d) => d > 1000 / 60 * 1.5).length;
      console.log(`  scrolling ${speed} px/frame through ${rows} rows (${Math.round(travelled / 32)} rows passed): ` +
        `${fps.toFixed(1)} fps; frame ms median ${ms(median(deltas))}, p95 ${ms(percentile(deltas, 0.95))}, ` +
        `max ${ms(Math.max(...deltas))}; ${late} of ${deltas.length} frames over 25 ms`);
    }
  }
} finally {
  await driver.quit().catch(() => {});
  await stop(app.child);
  rmSync(world.base, { recursive: true, force: true });
}
