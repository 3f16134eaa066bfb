// Start-up benchmark: time from process start to the page's first command reply, and the
// memory of all the program's processes (UI, web and network), median of several runs.
// Run through bench/startup (it provides the display and the session bus).
import { spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { makeWorld, startDriven, stop, sleep, listeningSockets, repoRoot } from "../e2e/support/app.mjs";

const runs = Number(process.argv[2] ?? 5);

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

// Proportional set size (shared pages split between sharers) and resident size, in KiB.
function memoryOf(pid) {
  const total = { pss: 0, rss: 0, processes: 0 };
  for (const p of listeningSockets(pid).pids) {
    try {
      const rollup = readFileSync(`/proc/${p}/smaps_rollup`, "utf8");
      total.pss += Number(/^Pss:\s+(\d+)/m.exec(rollup)[1]);
      total.rss += Number(/^Rss:\s+(\d+)/m.exec(rollup)[1]);
      total.processes++;
    } catch {}
  }
  return total;
}

const world = makeWorld();
const samples = [];
for (let i = 0; i < runs; i++) {
  const started = Date.now();
  const app = await startDriven(world);
  // The UI's own first call (check_requirements) marks its reply in the page.
  const repliedAt = await app.driver.wait(
    () =>
      app.driver.executeScript(`
        const mark = performance.getEntriesByName("ostrel:first-reply")[0];
        return mark ? performance.timeOrigin + mark.startTime : null;`),
    15000,
  );
  await sleep(1000); // let the page settle before measuring memory
  const memory = memoryOf(app.child.pid);
  samples.push({ firstReplyMs: repliedAt - started, ...memory });
  await app.driver.quit();
  await stop(app.child);
}

// Baseline, same run: the same first command without a window, through the headless
// dispatcher tool, from process start to its printed reply.
const invokeTool = resolve(repoRoot, process.env.BUILD_DIR ?? "build", "tools/ostrel-invoke");
const baseline = [];
for (let i = 0; i < runs; i++) {
  const started = performance.now();
  const run = spawnSync(invokeTool, ["check_requirements"], { env: world.env, encoding: "utf8" });
  if (run.status !== 0) throw new Error(`baseline failed: ${run.stdout}${run.stderr}`);
  baseline.push(performance.now() - started);
}

const mib = (kib) => (kib / 1024).toFixed(1);
console.log(`start-up of ${process.env.OSTREL_BIN ?? "build/src/ostrel"}, ${runs} runs`);
console.log("run  first reply (ms)  PSS (MiB)  RSS (MiB)  processes");
samples.forEach((s, i) =>
  console.log(`${String(i + 1).padStart(3)}  ${s.firstReplyMs.toFixed(0).padStart(16)}  ${mib(s.pss).padStart(9)}  ${mib(s.rss).padStart(9)}  ${String(s.processes).padStart(9)}`));
console.log(`median  first reply ${median(samples.map((s) => s.firstReplyMs)).toFixed(0)} ms, ` +
  `PSS ${mib(median(samples.map((s) => s.pss)))} MiB, RSS ${mib(median(samples.map((s) => s.rss)))} MiB`);
console.log(`baseline: the same first command headless (ostrel-invoke check_requirements), ` +
  `median ${median(baseline).toFixed(0)} ms`);
