// A repository with a history worth drawing (merges, tags, more than two pages of commits),
// cloned from a bare remote on disk, under the ghq root of an end-to-end world; and a second
// clone outside the root that plays another person pushing to the same remote.
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { makeWorld } from "./app.mjs";

const git = (world, cwd, ...args) =>
  execFileSync("git", args, { cwd, env: world.env, encoding: "utf8", stdio: ["pipe", "pipe", "pipe"] }).trim();

// A fast-import stream: `count` commits on main, a side branch of three commits merged back
// at every 40th commit from the 30th (so the newest of 230 is a merge) unless `merges` is off,
// a tag every 50 and the tag `latest` on the newest. One git process writes them all.
function historyStream(count, { merges = true, label = "change" } = {}) {
  const lines = [];
  let time = 1_700_000_000;
  const commit = (ref, mark, message, from, merge) => {
    time += 60;
    const data = Buffer.byteLength(message);
    lines.push(`commit ${ref}`, `mark :${mark}`, `author E2E <e2e@example.com> ${time} +0000`,
      `committer E2E <e2e@example.com> ${time} +0000`, `data ${data}`, message);
    if (from) lines.push(`from :${from}`);
    if (merge) lines.push(`merge :${merge}`);
    lines.push("");
  };
  let mark = 0;
  let tip = 0;
  for (let i = 1; i <= count; i++) {
    if (merges && i % 40 === 30) {
      let side = tip;
      for (let s = 1; s <= 3; s++) {
        commit(`refs/heads/side-${i}`, ++mark, `side ${i}.${s}`, side);
        side = mark;
      }
      commit("refs/heads/main", ++mark, `merge side ${i}`, tip, side);
      lines.push(`reset refs/heads/side-${i}`, "from 0000000000000000000000000000000000000000", "");
    } else {
      commit("refs/heads/main", ++mark, `${label} ${i}`, tip || undefined);
    }
    tip = mark;
    if (i % 50 === 0)
      lines.push(`tag v${i / 50}.0`, `from :${tip}`, `tagger E2E <e2e@example.com> ${time} +0000`, "data 0", "");
  }
  lines.push("tag latest", `from :${tip}`, `tagger E2E <e2e@example.com> ${time} +0000`, "data 0", "");
  return lines.join("\n") + "\n";
}

// The repository `name` under the ghq root of `world`, made from a fast-import stream; its path.
export function importRepository(world, name, stream) {
  const repo = join(world.ghqRoot, "example.com/fenmarsh", name);
  mkdirSync(repo, { recursive: true });
  git(world, repo, "init", "-q", "-b", "main");
  execFileSync("git", ["fast-import", "--quiet"], { cwd: repo, env: world.env, input: stream });
  git(world, repo, "reset", "-q", "--hard", "main");
  return repo;
}

// A straight line of `count` commits on main, "<name> 1" to "<name> <count>"; its path.
export const addLinearRepository = (world, name, count) =>
  importRepository(world, name, historyStream(count, { merges: false, label: name }));

export function makeHistoryWorld({ commits = 230 } = {}) {
  const world = makeWorld();
  const remote = join(world.base, "remote.git");
  const other = join(world.base, "other-clone");
  git(world, world.base, "init", "-q", "--bare", "-b", "main", remote);

  const repo = importRepository(world, "gamma", historyStream(commits));
  git(world, repo, "remote", "add", "origin", remote);
  git(world, repo, "branch", "topic", "main~5");
  git(world, repo, "push", "-q", "-u", "origin", "main", "topic", "--tags");
  git(world, repo, "branch", "-q", "-D", "topic");
  git(world, repo, "fetch", "-q", "--prune", "origin");

  git(world, world.base, "clone", "-q", remote, other);
  const countOf = () => Number(git(world, repo, "rev-list", "--count", "--all"));
  return {
    ...world,
    remote,
    repo,
    git: (...args) => git(world, repo, ...args),
    // Another person's commit, pushed to the remote's main.
    pushFromElsewhere(message) {
      git(world, other, "pull", "-q", "--ff-only");
      git(world, other, "commit", "-q", "--allow-empty", "-m", message);
      git(world, other, "push", "-q", "origin", "main");
    },
    commitLocally(message) {
      git(world, repo, "commit", "-q", "--allow-empty", "-m", message);
    },
    commitCount: countOf,
  };
}
