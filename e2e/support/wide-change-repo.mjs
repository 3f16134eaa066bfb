// A repository under the ghq root of an end-to-end world whose newest commit adds many files
// (10,000 by default, in 100 folders) and whose working tree modifies every one of them: the
// commit detail pane's largest lists.
import { execFileSync } from "node:child_process";
import { appendFileSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

export const WIDE_COMMIT = "Add the generated files";

// The file's path for an index; the last index sorts last, as git lists them.
export const wideFilePath = (i) => `area-${String(i % 100).padStart(2, "0")}/file-${String(i).padStart(5, "0")}.txt`;

export function addWideChangeRepo(world, { name = "wide", files = 10000 } = {}) {
  const repo = join(world.ghqRoot, "example.com/fenmarsh", name);
  const git = (...args) => execFileSync("git", args, { cwd: repo, env: world.env, stdio: "pipe" });
  mkdirSync(repo, { recursive: true });
  git("init", "-q", "-b", "main");
  writeFileSync(join(repo, "README.md"), `# ${name}\n`);
  git("add", ".");
  git("commit", "-qm", "Start");
  for (let i = 0; i < 100; i++) mkdirSync(join(repo, wideFilePath(i).split("/")[0]));
  const paths = Array.from({ length: files }, (_, i) => wideFilePath(i));
  for (const path of paths) writeFileSync(join(repo, path), `${path}\n`);
  git("add", ".");
  git("commit", "-qm", WIDE_COMMIT);
  for (const path of paths) appendFileSync(join(repo, path), "changed\n");
  return { repo, name, paths: paths.sort() };
}
