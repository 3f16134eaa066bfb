// Layout benchmark of the commit graph, in Node on the UI's own code: for 1k, 10k and 50k
// loaded commits of a generated history with merges, the time to lay out one appended page of
// 100 from the kept lane state, beside the whole-list layout of the same commits (the baseline,
// what laying out everything again on each page would cost). Run through bench/graph-layout.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { ensureHistoryRepo, median, readHistory, repoRoot } from "./history-repo.mjs";

const PAGE = 100;
const SIZES = [1000, 10000, 50000];
const reps = Number(process.argv[2] ?? 15);

// The layout modules, compiled from the UI's sources with the UI's own esbuild.
async function loadLayout() {
  const ui = resolve(repoRoot, "ui");
  const { build } = await import(pathToFileURL(resolve(ui, "node_modules/esbuild/lib/main.js")));
  const folder = mkdtempSync(join(tmpdir(), "ostrel-graph-bench-"));
  const outfile = join(folder, "layout.mjs");
  await build({
    stdin: {
      contents: `export * from '@/components/history/graph/layout-commit-graph'
                 export * from '@/components/history/graph/commit-graph-layout'`,
      resolveDir: ui,
      loader: "ts",
    },
    bundle: true,
    format: "esm",
    platform: "node",
    alias: { "@": resolve(ui, "src") },
    outfile,
    logLevel: "error",
  });
  const module = await import(pathToFileURL(outfile));
  rmSync(folder, { recursive: true });
  return module;
}

const { layoutCommitGraph, createCommitGraphLayout, appendCommitGraphPage } = await loadLayout();
const repo = ensureHistoryRepo();
const history = readHistory(repo);
const time = (work) => {
  const start = performance.now();
  work();
  return performance.now() - start;
};

console.log(`commit graph layout, ${history.length} commits of ${repo}, page ${PAGE}, median of ${reps}`);
console.log("  loaded   lanes   append one page (ms)   whole list again (ms)   ratio");
for (const loaded of SIZES) {
  const appends = [];
  const wholes = [];
  let lanes = 0;
  for (let rep = 0; rep < reps; rep++) {
    // Both sides interleaved, so that machine noise falls on both alike.
    const layout = appendCommitGraphPage(createCommitGraphLayout(), history.slice(0, loaded));
    const page = history.slice(loaded, loaded + PAGE);
    appends.push(time(() => {
      const next = appendCommitGraphPage(layout, page);
      for (const commit of page) next.get(commit.hash);
      lanes = next.maxLanes;
    }));
    const all = history.slice(0, loaded + PAGE);
    wholes.push(time(() => layoutCommitGraph(all)));
  }
  const [a, w] = [median(appends), median(wholes)];
  console.log(`${String(loaded).padStart(8)} ${String(lanes).padStart(7)} ${a.toFixed(3).padStart(22)} ` +
    `${w.toFixed(3).padStart(23)} ${(w / a).toFixed(0).padStart(7)}x`);
}
