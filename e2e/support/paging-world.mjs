// The history world's gamma (248 commits, a remote) beside delta, a straight line of exactly 100
// commits, with the git gate (support/git-gate/git) before the real git on the program's PATH:
// it records each history page asked and can hold one back.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { addLinearRepository, makeHistoryWorld } from "./history-world.mjs";

const gateBin = join(dirname(fileURLToPath(import.meta.url)), "git-gate");

export function makePagingWorld() {
  const world = makeHistoryWorld();
  const delta = addLinearRepository(world, "delta", 100);
  const gate = join(world.base, "git-gate");
  mkdirSync(gate);
  world.env.OSTREL_E2E_REAL_GIT = execFileSync("sh", ["-c", "command -v git"], { encoding: "utf8" }).trim();
  world.env.OSTREL_E2E_GIT = gate;
  world.env.PATH = `${gateBin}:${world.env.PATH}`;
  return {
    ...world,
    delta,
    // The next first page of `repo` (or its next page from `skip`) answers `seconds` late.
    holdPage(repo, seconds, skip = 0) {
      rmSync(join(gate, "held"), { force: true });
      writeFileSync(join(gate, "hold"), `${seconds} ${repo} ${skip}\n`);
    },
    // Whether the page to hold has been asked.
    held: () => existsSync(join(gate, "held")),
    // The skips of the pages of `repo` asked so far, in order.
    pagesAsked(repo) {
      const lines = existsSync(join(gate, "pages")) ? readFileSync(join(gate, "pages"), "utf8").split("\n") : [];
      return lines.filter((line) => line.startsWith(`${repo} `)).map((line) => Number(line.slice(repo.length + 1)));
    },
  };
}
