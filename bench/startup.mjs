// Start-up benchmark: the program against a bare web-view window (build/bench/bare_window),
// run in turn (program, bare, program, bare, ...) so that both see the same machine.
// Figures per run: time from process start to the page's first command reply, to the first
// paint of the repository list (the end of the first frame after its rows entered the
// document; the bare page marks its two-row list the same way), and the proportional set
// size of every process in the started process's tree, found by pid, and the CPU time those
// processes ran until then (less moved by a busy machine than the wall times).
// Then the program alone on a clone of the generated history (bench/history-repo.mjs): the
// PSS settled on the first screen, and again with 10k commits loaded in the history view.
// Run through bench/startup (it provides the display and the session bus).
import { execFileSync, spawn } from "node:child_process";
import { readFileSync, readdirSync, rmSync } from "node:fs";
import { resolve } from "node:path";
import { makeWorld, startDriven, stop, sleep, repoRoot } from "../e2e/support/app.mjs";
import { cloneHistoryInto, loadCommits, median, openHistoryView } from "./history-repo.mjs";

const runs = Number(process.argv[2] ?? 7);
const buildDir = resolve(repoRoot, process.env.BUILD_DIR ?? "build");
const bareWindow = resolve(buildDir, "bench/bare_window");
const settleMs = 1000; // the page settles before its memory is read
const historyRuns = 3;
const historyCommits = 10000;

// `pid` and its descendants, whichever thread started them.
function processTree(pid) {
  const pids = [pid];
  for (let i = 0; i < pids.length; i++) {
    let tasks = [];
    try { tasks = readdirSync(`/proc/${pids[i]}/task`); } catch {}
    for (const task of tasks) {
      try {
        const children = readFileSync(`/proc/${pids[i]}/task/${task}/children`, "utf8").trim();
        if (children) pids.push(...children.split(/\s+/).map(Number));
      } catch {}
    }
  }
  return pids;
}

// The role of a process of the tree: the started process itself, or WebKit's helper it is.
function roleOf(pid, root) {
  if (pid === root) return "UI";
  const name = readFileSync(`/proc/${pid}/comm`, "utf8").trim();
  if (name.startsWith("WebKitWebProces")) return "web";
  if (name.startsWith("WebKitNetworkPr")) return "network";
  return name;
}

// Proportional set size (shared pages split between sharers) per role, in KiB; and the
// private total (pages no other process shares), which other programs on the machine move less.
function memoryOf(root) {
  const byRole = {};
  let privateTotal = 0;
  for (const pid of processTree(root)) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      const role = roleOf(pid, root);
      byRole[role] = (byRole[role] ?? 0) + Number(/^Pss:\s+(\d+)/m.exec(rollup)[1]);
      for (const kind of ["Private_Clean", "Private_Dirty"])
        privateTotal += Number(new RegExp(`^${kind}:\\s+(\\d+)`, "m").exec(rollup)[1]);
    } catch {}
  }
  byRole.total = Object.values(byRole).reduce((a, b) => a + b, 0);
  return { ...byRole, private: privateTotal };
}

// CPU time (user and system, all threads) per role in ms, from /proc/<pid>/stat.
const ticksPerMs = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" })) / 1000;
function cpuOf(root) {
  const byRole = {};
  for (const pid of processTree(root)) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const role = roleOf(pid, root);
      byRole[role] = (byRole[role] ?? 0) + (Number(fields[11]) + Number(fields[12])) / ticksPerMs;
    } catch {}
  }
  byRole.total = Object.values(byRole).reduce((a, b) => a + b, 0);
  return byRole;
}

const marksScript = `
  const at = (name) => {
    const mark = performance.getEntriesByName(name)[0];
    return mark ? performance.timeOrigin + mark.startTime : null;
  };
  const firstReply = at("ostrel:first-reply");
  const listPainted = at("ostrel:repository-list-painted");
  const navigated = performance.timeOrigin;
  return firstReply && listPainted ? { navigated, firstReply, listPainted } : null;`;

// Milliseconds from the process start and from the page's navigation start.
const timesOf = (marks, started) => ({
  firstReply: marks.firstReply - started,
  listPainted: marks.listPainted - started,
  pageFirstReply: marks.firstReply - marks.navigated,
  pageListPainted: marks.listPainted - marks.navigated,
});

async function runProgram(world) {
  const started = Date.now();
  const app = await startDriven(world);
  try {
    const marks = await app.driver.wait(() => app.driver.executeScript(marksScript), 15000);
    await sleep(settleMs);
    return {
      ...timesOf(marks, started),
      memory: memoryOf(app.child.pid),
      cpu: cpuOf(app.child.pid),
    };
  } finally {
    await app.driver.quit().catch(() => {});
    await stop(app.child);
  }
}

async function runBare(env) {
  const started = Date.now();
  const child = spawn(bareWindow, [], { env, stdio: ["ignore", "pipe", "inherit"] });
  const exited = new Promise((done) => child.once("exit", done));
  try {
    const line = await new Promise((done, fail) => {
      let text = "";
      const timer = setTimeout(() => fail(new Error("the bare window reported nothing")), 15000);
      child.stdout.on("data", (d) => {
        text += d;
        if (text.includes("\n")) { clearTimeout(timer); done(text.split("\n")[0]); }
      });
      child.once("exit", () => fail(new Error("the bare window ended before reporting")));
    });
    const marks = JSON.parse(line);
    await sleep(settleMs);
    return {
      ...timesOf(marks, started),
      memory: memoryOf(child.pid),
      cpu: cpuOf(child.pid),
    };
  } finally {
    if (child.exitCode === null && child.signalCode === null) child.kill("SIGTERM");
    await exited;
  }
}

const loadBefore = execFileSync("uptime", { encoding: "utf8" }).trim();
const world = makeWorld();
const program = [];
const bare = [];
for (let i = 0; i < runs; i++) {
  program.push(await runProgram(world));
  bare.push(await runBare(world.env));
}

// PSS settled on the first screen, then with the history view holding `historyCommits`.
async function runHistory(historyWorld) {
  const app = await startDriven(historyWorld);
  try {
    await app.driver.wait(() => app.driver.executeScript(marksScript), 15000);
    await sleep(settleMs);
    const idle = memoryOf(app.child.pid);
    await openHistoryView(app.driver);
    await loadCommits(app.driver, historyCommits);
    await sleep(settleMs);
    return { idle, loaded: memoryOf(app.child.pid) };
  } finally {
    await app.driver.quit().catch(() => {});
    await stop(app.child);
  }
}

const historyWorld = makeWorld();
cloneHistoryInto(historyWorld);
const history = [];
try {
  for (let i = 0; i < historyRuns; i++) history.push(await runHistory(historyWorld));
} finally {
  rmSync(historyWorld.base, { recursive: true, force: true });
}

const load = execFileSync("uptime", { encoding: "utf8" }).trim();
const mib = (kib) => kib / 1024;
const rows = [
  ["first reply (ms)", (s) => s.firstReply],
  ["first list paint (ms)", (s) => s.listPainted],
  ["  navigation to reply (ms)", (s) => s.pageFirstReply],
  ["  navigation to paint (ms)", (s) => s.pageListPainted],
  ["PSS total (MiB)", (s) => mib(s.memory.total)],
  ["PSS UI process (MiB)", (s) => mib(s.memory.UI ?? 0)],
  ["PSS web process (MiB)", (s) => mib(s.memory.web ?? 0)],
  ["PSS network process (MiB)", (s) => mib(s.memory.network ?? 0)],
  ["private total (MiB)", (s) => mib(s.memory.private)],
  ["CPU total (ms)", (s) => s.cpu.total],
  ["CPU UI process (ms)", (s) => s.cpu.UI ?? 0],
  ["CPU web process (ms)", (s) => s.cpu.web ?? 0],
];
console.log(`start-up: ${process.env.OSTREL_BIN ?? "build/src/ostrel"} against ${bareWindow}, ` +
  `${runs} interleaved pairs`);
console.log(`load before: ${loadBefore}`);
console.log(`load after:  ${load}`);
console.log(`${"".padEnd(27)}${"program".padStart(9)}${"bare".padStart(9)}  ratio (median of pairs; min-max)`);
// One line: the medians of both columns and of the ratios of their pairs.
function ratioLine(label, ours, theirs) {
  const ratios = ours.map((value, i) => value / theirs[i]);
  console.log(
    `${label.padEnd(27)}${median(ours).toFixed(1).padStart(9)}${median(theirs).toFixed(1).padStart(9)}  ` +
      `${median(ratios).toFixed(3)} (${Math.min(...ratios).toFixed(3)}-${Math.max(...ratios).toFixed(3)})`,
  );
}
for (const [label, pick] of rows) ratioLine(label, program.map(pick), bare.map(pick));
const others = new Set(program.flatMap((s) => Object.keys(s.memory)));
for (const role of ["total", "UI", "web", "network", "private"]) others.delete(role);
if (others.size) console.log(`other processes in the program's tree: ${[...others].join(", ")}`);
console.log(`with ${historyCommits / 1000}k commits in the history view (program alone, ${historyRuns} runs; ` +
  "idle: the same run's first screen)");
console.log(`${"".padEnd(27)}${"10k".padStart(9)}${"idle".padStart(9)}  ratio (median of runs; min-max)`);
for (const [label, pick] of [
  ["PSS total (MiB)", (m) => mib(m.total)],
  ["PSS web process (MiB)", (m) => mib(m.web ?? 0)],
  ["private total (MiB)", (m) => mib(m.private)],
])
  ratioLine(label, history.map((h) => pick(h.loaded)), history.map((h) => pick(h.idle)));
console.log("runs (program | bare): first reply, list paint ms; PSS MiB");
program.forEach((s, i) => {
  const b = bare[i];
  console.log(`${String(i + 1).padStart(3)}  ${s.firstReply.toFixed(0)}, ${s.listPainted.toFixed(0)}; ` +
    `${mib(s.memory.total).toFixed(1)}  |  ${b.firstReply.toFixed(0)}, ${b.listPainted.toFixed(0)}; ` +
    `${mib(b.memory.total).toFixed(1)}`);
});
