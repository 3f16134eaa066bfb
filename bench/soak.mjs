// Long use of the real program, driven through its automation endpoint: one cycle of ordinary
// actions (switch repositories, page through the history, open a commit and the uncommitted
// changes, hide and show the graph, open and close a dialog, flip the theme and the language,
// visit the worktrees, then tick every file of a working tree of 3,000 changed files, clear them
// and select a commit) repeated, with the PSS of the program and of its web process (each
// process's own /proc/<pid>/smaps_rollup, found by pid), its anonymous part and the page's
// element count printed after every cycle, then the growth per cycle from the third on. Run
// through bench/soak (it provides the display and bus).
import { readFileSync } from "node:fs";
import { startDriven, stop } from "../e2e/support/app.mjs";
import { makeHistoryWorld } from "../e2e/support/history-world.mjs";
import { addWideChangeRepo } from "../e2e/support/wide-change-repo.mjs";
import { webProcessOf } from "./web-process.mjs";

const CYCLES = Number(process.argv[2] ?? 20);
// Seconds the page is left idle after each cycle before the figures are read.
const SETTLE_S = Number(process.argv[3] ?? 10);
// "selection" repeats only the ticking of the wide working tree's files.
const ONLY_SELECTION = process.argv[4] === "selection";
const PAGES = 3;
const WIDE_FILES = 3000;

// From a process's smaps_rollup: its PSS and the anonymous part of it. The file-backed rest is
// mostly shared libraries, whose PSS rises and falls as other programs on the machine map the
// same files; the anonymous part is what the process itself keeps.
const rollupKiB = (pid) => {
  const text = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
  const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, "m").exec(text)[1]);
  return { pss: field("Pss"), anon: field("Pss_Anon") };
};
// The slope of the least-squares line through `values` (one a cycle) as a share of their mean:
// unlike the mean growth from the first to the last, one high or low reading at either end (a
// collection just before or after it) barely moves it.
const trendPerCycle = (values) => {
  const n = values.length, meanX = (n - 1) / 2, meanY = values.reduce((a, b) => a + b) / n;
  const covariance = values.reduce((sum, y, x) => sum + (x - meanX) * (y - meanY), 0);
  const variance = values.reduce((sum, _, x) => sum + (x - meanX) ** 2, 0);
  return covariance / variance / meanY;
};
const mib = (kib) => (kib / 1024).toFixed(1);
const percent = (ratio) => `${(ratio * 100).toFixed(2)} %`;

// Runs `steps` in the page: each step is [action, condition]; the action runs once its
// condition-free predecessor is done, and the next step waits until the condition holds.
const ACTIONS = String.raw`
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const until = async (what, test, ms = 30000) => {
    const end = performance.now() + ms;
    while (!test()) {
      if (performance.now() > end) throw new Error("timed out: " + what);
      await sleep(20);
    }
  };
  const all = (selector) => [...document.querySelectorAll(selector)];
  const buttonText = (text) => all("button").find((b) => b.textContent.trim() === text);
  const press = (element) => {
    const at = { bubbles: true, cancelable: true, button: 0, pointerType: "mouse", isPrimary: true };
    element.dispatchEvent(new PointerEvent("pointerdown", at));
    element.dispatchEvent(new MouseEvent("mousedown", at));
    element.dispatchEvent(new PointerEvent("pointerup", at));
    element.dispatchEvent(new MouseEvent("mouseup", at));
    element.click();
  };
  const heading = () => document.querySelector("h1")?.textContent;
  const commitCount = () => Number(/\((\d+)\)/.exec(all("h2").map((h) => h.textContent).join(" "))?.[1] ?? -1);
  const viewport = () => document.querySelector('[role="list"]')?.closest('[data-slot="scroll-area-viewport"]');
  // Waits for the repository's first page: its own count, not the one left from before.
  async function openRepository(name, firstPage) {
    press(buttonText(name));
    await until("repository " + name, () => heading() === name && commitCount() === firstPage);
  }
  async function cycle(pages) {
    await openRepository("alpha", 1);
    await openRepository("gamma", 100);
    for (let page = 1; page <= pages; page++) {
      const before = commitCount();
      viewport().scrollTop = viewport().scrollHeight;
      await until("page " + page, () => commitCount() > before);
    }
    viewport().scrollTop = 0;
    const secondRow = () => document.querySelector('[role="list"] [data-index="1"]');
    await until("the top rows", secondRow);
    const row = secondRow();
    const message = row.querySelector("span.truncate").textContent;
    press(row);
    await until("commit detail", () => all("h3").some((h) => h.textContent === message));
    press(buttonText("Uncommitted Changes"));
    await until("working tree", () => all("h3").some((h) => h.textContent === "Uncommitted Changes"));
    const graph = document.querySelector('[title="Toggle Graph"]');
    press(graph);
    await until("graph hidden", () => graph.textContent.includes("OFF"));
    press(graph);
    await until("graph shown", () => graph.textContent.includes("ON"));
    press(all('[data-slot="tabs-trigger"]').find((t) => t.textContent === "Branches"));
    press(all("button").find((b) => b.textContent.trim() === "Create" && b.closest('[data-slot="tabs-content"]')));
    await until("create dialog", () => document.querySelector('[role="dialog"]'));
    document.activeElement.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    await until("dialog closed", () => !document.querySelector('[role="dialog"]'));
    for (let flip = 0; flip < 2; flip++) {
      const stored = () => localStorage.getItem("vite-ui-theme");
      const theme = stored();
      press(all("button").find((b) => b.textContent.trim() === "Toggle theme"));
      await until("theme", () => stored() !== theme);
    }
    for (const language of ["日本語", "English"]) {
      press(document.querySelector("button:has(> svg.lucide-languages)"));
      await until("language menu", () => all('[role="menuitem"]').length > 0);
      press(all('[role="menuitem"]').find((m) => m.textContent.startsWith(language)));
      await until("menu closed", () => all('[role="menuitem"]').length === 0);
    }
    press(document.querySelector('[aria-label="Worktrees"]') ?? document.querySelector('[aria-label="ワークツリー"]'));
    await until("worktrees", () => !document.querySelector('[role="list"]'));
    press(document.querySelector('[aria-label="Branches"]'));
    await until("history", () => commitCount() > 0 && document.querySelector('[role="list"]'));
  }
  const discardButton = () => all("button").find((b) => b.textContent.trim().startsWith("Discard Selected"));
  // Every file of the wide working tree ticked and cleared, then a commit selected.
  async function wideSelection(files) {
    await openRepository("alpha", 1);
    await openRepository("wide", 2);
    press(buttonText("Uncommitted Changes"));
    await until("wide working tree", () =>
      all("h3").some((h) => h.textContent === "Uncommitted Changes") &&
      document.body.textContent.includes("Changed Files: " + files));
    const selectAll = document.getElementById("select-all-files");
    press(selectAll);
    await until("all ticked", () => discardButton()?.textContent.trim() === "Discard Selected (" + files + ")");
    press(selectAll);
    await until("none ticked", () => discardButton()?.textContent.trim() === "Discard Selected");
    const row = document.querySelector('[role="list"] [data-index="0"]');
    const message = row.querySelector("span.truncate").textContent;
    press(row);
    await until("commit detail", () => all("h3").some((h) => h.textContent === message));
  }
`;

const world = makeHistoryWorld({ commits: 1000 });
addWideChangeRepo(world, { files: WIDE_FILES });
const app = await startDriven(world);
const { driver, child } = app;
try {
  await driver.manage().setTimeouts({ script: 600000 });
  await driver.wait(() => driver.executeScript(
    `return [...document.querySelectorAll("button")].some((b) => b.textContent.trim() === "gamma")`), 60000);
  const web = webProcessOf(child.pid);
  console.log(`${CYCLES} cycles; PSS in MiB of the program (pid ${child.pid}) and its web process (pid ${web})`);
  console.log("cycle  program  web    total  growth   anonymous: program  web    total  growth   elements");
  const series = Object.fromEntries(["PSS", "anonymous PSS"].flatMap((kind) =>
    ["program", "web process", "both"].map((who) => [`${kind}, ${who}`, []])));
  const growth = (list) => (list.length > 1 ? `${(((list.at(-1) / list.at(-2)) - 1) * 100).toFixed(1)} %` : "-");
  for (let cycle = 1; cycle <= CYCLES; cycle++) {
    await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       ${ACTIONS}
       (${ONLY_SELECTION} ? Promise.resolve() : cycle(${PAGES}))
         .then(() => wideSelection(${WIDE_FILES}))
         .then(() => done(null), (e) => done(String(e)));`,
    ).then((failure) => {
      if (failure) throw new Error(`cycle ${cycle}: ${failure}`);
    });
    await new Promise((r) => setTimeout(r, SETTLE_S * 1000));
    // A count that grows from cycle to cycle would be nodes the page keeps for nothing.
    const elements = await driver.executeScript(`return document.getElementsByTagName("*").length`);
    const [own, page] = [rollupKiB(child.pid), rollupKiB(web)];
    for (const [kind, field] of [["PSS", "pss"], ["anonymous PSS", "anon"]]) {
      series[`${kind}, program`].push(own[field]);
      series[`${kind}, web process`].push(page[field]);
      series[`${kind}, both`].push(own[field] + page[field]);
    }
    const [total, anon] = [series["PSS, both"], series["anonymous PSS, both"]];
    console.log(`${String(cycle).padStart(5)}  ${mib(own.pss).padStart(7)}  ${mib(page.pss).padStart(5)}  ` +
      `${mib(total.at(-1)).padStart(5)}  ${growth(total).padStart(6)}   ${mib(own.anon).padStart(16)}  ` +
      `${mib(page.anon).padStart(5)}  ${mib(anon.at(-1)).padStart(5)}  ${growth(anon).padStart(6)}   ${elements}`);
  }
  if (CYCLES >= 4) {
    console.log("growth per cycle from cycle 3:");
    for (const [name, values] of Object.entries(series)) {
      const later = values.slice(2);
      const perCycle = later.slice(1).map((v, i) => v / later[i] - 1);
      const mean = (later.at(-1) / later[0]) ** (1 / (later.length - 1)) - 1;
      console.log(`  ${name}: largest ${percent(Math.max(...perCycle))}, mean ${percent(mean)}, ` +
        `trend ${percent(trendPerCycle(later))} (${mib(later[0])} -> ${mib(later.at(-1))} MiB)`);
    }
  }
} finally {
  await driver.quit().catch(() => {});
  await stop(child);
}
