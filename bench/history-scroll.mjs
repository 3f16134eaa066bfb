// History view benchmark of the real program, driven through its automation endpoint against
// a generated repository with merges (the commit_log_bench generator). For 1k, 10k and 50k
// loaded commits it prints:
// - appending one page: the wall time of the script that applies the reply (see
//   measureAppendScript in history-scroll-page.js), and the CPU time of the page's main thread
//   (script, style, layout, paint) for a scroll to the end that loads a page, beside the same
//   request made without the view and the same scroll where it loads nothing; CPU time, read
//   from the kernel's per-thread accounting, leaves out the time a busy machine takes away;
// - the time from the scroll event to the frame that shows the new rows, beside the page
//   request's own round trip, which that time includes;
// - scrolling: frame times, main-thread CPU and the scroll events' script per frame, beside the
//   page standing still and a plain list of static rows.
// Run through bench/history-scroll (it provides the display and the session bus).
import { mkdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { makeWorld, repoRoot, startDriven, stop } from "../e2e/support/app.mjs";
import { cloneHistoryInto, inPage as inDrivenPage, loadCommits, median, openHistoryView } from "./history-repo.mjs";
import { processCpuMs, threadCpuMs, webProcessOf } from "./web-process.mjs";

const SIZES = process.argv.length > 2 ? process.argv.slice(2).map(Number) : [1000, 10000, 50000];
const APPENDS = 5; // pages appended and timed at each size
const SCROLL_MS = 3000;
const SPEEDS = [64, 640]; // px per frame: a steady wheel, a fast fling (2 and 20 rows a frame)

const world = makeWorld();
const repo = cloneHistoryInto(world);

const ms = (value) => value.toFixed(1);
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) * p)];

const app = await startDriven(world);
const { driver } = app;
const inPage = (call) => inDrivenPage(driver, call);

try {
  await openHistoryView(driver);
  // What was measured, to look at: the first page with its graph.
  const shots = join(repoRoot, "artifacts", "bench");
  mkdirSync(shots, { recursive: true });
  writeFileSync(join(shots, "history-scroll.png"), await driver.takeScreenshot(), "base64");
  const web = webProcessOf(app.child.pid);
  const mainCpu = () => threadCpuMs(web, web);
  // Runs `call` in the page and adds the web page's main-thread and whole-process CPU ms to its result.
  const withCpu = async (call) => {
    const [main0, all0] = [mainCpu(), processCpuMs(web)];
    const result = await inPage(call);
    return { ...result, mainCpu: mainCpu() - main0, allCpu: processCpuMs(web) - all0 };
  };
  console.log(`history view of ${repo}, a clone of the generated history (commit-graph file written); web process ${web}`);

  const measure = async (label, size) => {
    const appends = [];
    const bare = [];
    const jumps = [];
    for (let i = 0; i < APPENDS; i++) {
      // Interleaved, so that drift falls on all alike.
      appends.push(await withCpu("window.__historyBench.measureAppend()"));
      bare.push(await withCpu(`window.__historyBench.measureBareRequest(${JSON.stringify(repo)}, ${size})`));
      await inPage("window.__historyBench.prepareJump()");
      jumps.push(await withCpu("window.__historyBench.measureJump()"));
      await inPage("window.__historyBench.backToEnd()");
    }
    const scripts = [];
    for (let i = 0; i < APPENDS; i++) scripts.push(await inPage("window.__historyBench.measureAppendScript()"));
    const pick = (samples, key) => median(samples.map((sample) => sample[key]));
    console.log(`\n${label} (pages appended at ${appends.map((a) => a.before).join(", ")}), medians of ${APPENDS}:`);
    const cpu = (samples) => ms(pick(samples, "mainCpu"));
    console.log(`  append one page (a scroll of 100 rows to the end): main thread CPU ${cpu(appends)} ms; ` +
      `baselines: the same request without the view ${cpu(bare)} ms, the same scroll where it ` +
      `loads nothing ${cpu(jumps)} ms; left for the page itself ` +
      `${ms(pick(appends, "mainCpu") - pick(bare, "mainCpu") - pick(jumps, "mainCpu"))} ms`);
    console.log(`  script that applies a page (pages at ${scripts.map((a) => a.before).join(", ")}): ` +
      `${ms(pick(scripts, "script"))} ms (the reply's task ${ms(pick(scripts, "replyTask"))} ms, ` +
      `the render up to the rows in the document ${ms(pick(scripts, "renderTask"))} ms)`);
    console.log(`  scroll event -> new rows painted ${ms(pick(appends, "scrollToPainted"))} ms ` +
      `(rows in the document after ${ms(pick(appends, "scrollToDom"))} ms; ` +
      `the page request's own round trip ${ms(pick(bare, "roundTrip"))} ms)`);

    const rows = await inPage("window.__historyBench.loaded()");
    const frameLine = (what, { deltas, mainCpu: cpu, eventScript }) => {
      const fps = (deltas.length * 1000) / deltas.reduce((x, y) => x + y, 0);
      const late = deltas.filter((d) => d > 25).length;
      console.log(`  ${what}: ${fps.toFixed(1)} fps; frame ms median ${ms(median(deltas))}, ` +
        `p95 ${ms(percentile(deltas, 0.95))}, max ${ms(Math.max(...deltas))}; ` +
        `${late} of ${deltas.length} frames over 25 ms; main thread CPU ${ms(cpu / deltas.length)} ms a frame` +
        (eventScript === undefined ? "" : ` (script in the scroll events ${ms(eventScript / deltas.length)} ms)`));
    };
    for (const speed of SPEEDS) {
      const run = await withCpu(`window.__historyBench.scrollFrames(${speed}, ${SCROLL_MS}, 0)`);
      frameLine(`scrolling ${speed} px/frame through ${rows} rows (${Math.round(run.travelled / 32)} rows passed)`, run);
    }
    frameLine("baseline, the page standing still", await withCpu(`window.__historyBench.idleFrames(${SCROLL_MS})`));
    for (const speed of SPEEDS) {
      const run = await withCpu(`window.__historyBench.plainScrollFrames(${speed}, ${SCROLL_MS})`);
      frameLine(`baseline, a plain list of 3000 static rows scrolled ${speed} px/frame`, run);
    }
  };

  for (const size of SIZES) {
    await loadCommits(driver, size);
    await measure(`${size} loaded, graph shown`, size);
    await inPage("window.__historyBench.toggleGraph()");
    await measure(`${size} loaded, graph hidden`, size);
    await inPage("window.__historyBench.toggleGraph()");
  }
} finally {
  await driver.quit().catch(() => {});
  await stop(app.child);
  rmSync(world.base, { recursive: true, force: true });
}
