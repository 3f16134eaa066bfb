// The generated history repository that the UI benchmarks read: made once by
// commit_log_bench --generate-only (main line, topic branches merged back, releases, tags),
// then reused while it holds the number of commits asked for.
import { execFileSync } from "node:child_process";
import { resolve } from "node:path";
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
