// The generated history repository that the UI benchmarks read: made once by
// commit_log_bench --generate-only (main line, topic branches merged back, releases, tags),
// then reused while it holds the number of commits asked for.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export const repoRoot = resolve(fileURLToPath(import.meta.url), "../..");
export const buildDir = resolve(repoRoot, process.env.BUILD_DIR ?? "build");

// Enough for 50,000 loaded commits and the pages that bench/history-scroll appends after them.
export const HISTORY_COMMITS = 52200;

export function ensureHistoryRepo(repo = resolve(buildDir, "bench/ui-history-repo")) {
  execFileSync(resolve(buildDir, "bench/commit_log_bench"),
    ["--generate-only", "--commits", String(HISTORY_COMMITS), "--repo", repo], { stdio: "inherit" });
  return repo;
}

// A clone of the generated history in the world's ghq root, listed as "history", with a
// commit-graph file written (as the README advises for large histories: lets git stream each
// page's walk).
export function cloneHistoryInto(world) {
  const repo = join(world.ghqRoot, "example.com/bench/history");
  execFileSync("git", ["clone", "-q", ensureHistoryRepo(), repo], { env: world.env });
  execFileSync("git", ["-C", repo, "commit-graph", "write", "--reachable"], { env: world.env });
  return repo;
}

// Runs `call` (an expression, a promise or a value) in the driven page and returns its result.
export async function inPage(driver, call) {
  const result = await driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     Promise.resolve().then(() => ${call}).then(done, (e) => done({ error: String(e) }));`,
  );
  if (result && result.error) throw new Error(`${call}: ${result.error}`);
  return result;
}

// Clicks the repository `name` in the sidebar once it is listed; page scripts of the benchmarks
// may run for minutes from then on.
export async function selectRepository(driver, name) {
  await driver.manage().setTimeouts({ script: 600000 });
  await driver.wait(
    () => driver.executeScript(
      `const entry = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === arguments[0]);
       entry?.click();
       return !!entry`,
      name,
    ),
    20000,
  );
}

// Installs a benchmark's measuring aids (a file in bench/) after the page clock they share.
export async function installMeasuringAids(driver, file) {
  for (const script of ["page-clock.js", file])
    await driver.executeScript(readFileSync(new URL(`./${script}`, import.meta.url), "utf8"));
}

// Selects the "history" repository, waits for the history view's first page and installs the
// measuring aids (window.__historyBench, bench/history-scroll-page.js).
export async function openHistoryView(driver) {
  await selectRepository(driver, "history");
  await driver.wait(
    () => driver.executeScript(
      `const list = document.querySelector('[role="list"]');
       return !!list && parseFloat(list.style.height || "0") > 0`),
    60000,
  );
  await installMeasuringAids(driver, "history-scroll-page.js");
}

// Scrolls the history view until `size` commits are loaded, 2000 at a time.
export async function loadCommits(driver, size) {
  for (let next = 2000; (await inPage(driver, "window.__historyBench.loaded()")) < size; next += 2000)
    await inPage(driver, `window.__historyBench.loadUntil(${Math.min(next, size)})`);
}

// Hash and parents of every commit, in the order of the program's commit log (all refs,
// children before parents).
export function readHistory(repo) {
  const out = execFileSync("git", ["-C", repo, "log", "--all", "--topo-order", "--format=%H %P"],
    { encoding: "utf8", maxBuffer: 1 << 30 });
  return out.trimEnd().split("\n").map((line) => {
    const [hash, ...parents] = line.split(" ").filter(Boolean);
    return { hash, parent_hashes: parents, message: "", author: "", date: "", refs: [] };
  });
}

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
