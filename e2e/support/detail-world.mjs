// A repository under the ghq root of an end-to-end world whose newest commit adds, modifies,
// deletes and renames files, with a merged and an unmerged branch beside main, uncommitted
// changes in its working tree, and the recording fake of the editor first on PATH.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, readdirSync, symlinkSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { makeWorld, repoRoot } from "./app.mjs";

const recordLaunch = join(repoRoot, "tests/fixtures/fakes/record-launch");

// Enough lines that git still sees the renamed file as a rename after a small change.
const parserSource = Array.from({ length: 40 }, (_, i) => `int rule_${i}(void) { return ${i}; }`).join("\n") + "\n";

export function makeDetailWorld() {
  const world = makeWorld();
  const repo = join(world.ghqRoot, "example.com/fenmarsh/delta");
  const fakes = join(world.base, "fakes");
  const launches = join(world.base, "launches");
  mkdirSync(fakes);
  mkdirSync(launches);
  symlinkSync(recordLaunch, join(fakes, "code"));
  world.env.PATH = `${fakes}:${world.env.PATH}`;
  world.env.OSTREL_LAUNCH_LOG = launches;

  const git = (...args) =>
    execFileSync("git", args, { cwd: repo, env: world.env, encoding: "utf8", stdio: ["pipe", "pipe", "pipe"] }).trim();
  const write = (path, text) => {
    mkdirSync(dirname(join(repo, path)), { recursive: true });
    writeFileSync(join(repo, path), text);
  };

  mkdirSync(repo, { recursive: true });
  git("init", "-q", "-b", "main");
  write("README.md", "# delta\n");
  write("src/main.c", "int main(void) { return 0; }\n");
  write("src/parser.c", parserSource);
  write("old/gone.txt", "soon gone\n");
  git("add", ".");
  git("commit", "-qm", "Lay out the sources");
  git("branch", "merged-topic");
  git("switch", "-q", "-c", "unmerged-topic");
  write("topic.txt", "only on the topic\n");
  git("add", ".");
  git("commit", "-qm", "Work only on the topic");
  git("switch", "-q", "main");

  write("docs/new.md", "# New\n");
  write("src/main.c", "int main(void) { return 1; }\n");
  git("rm", "-q", "old/gone.txt");
  git("mv", "src/parser.c", "src/parse.c");
  write("src/parse.c", parserSource + "int extra(void) { return 99; }\n");
  git("add", ".");
  git("commit", "-qm", "Rework the parser");

  write("README.md", "# delta, edited\n");
  write("scratch.txt", "untracked scratch\n");
  write("draft.md", "untracked draft\n");

  return {
    ...world,
    repo,
    git,
    write,
    read: (path) => readFileSync(join(repo, path), "utf8"),
    exists: (path) => existsSync(join(repo, path)),
    // The editor's starts so far: each one's arguments.
    editorStarts: () =>
      readdirSync(launches)
        .filter((name) => name.endsWith(".record"))
        .map((name) => readFileSync(join(launches, name), "utf8").split("\0"))
        .map(([program, , , count, ...args]) => ({ program, args: args.slice(0, Number(count)) })),
  };
}
