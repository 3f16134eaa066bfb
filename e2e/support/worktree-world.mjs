// A world for the worktree manager: the repository alpha with a bare remote on disk and linked
// worktrees in every state a card shows, recording fakes of the editor, the terminal, the
// desktop's folder handler and the workspace tool, all under the world's temporary folder.
import { execFileSync } from "node:child_process";
import {
  chmodSync,
  existsSync,
  mkdirSync,
  readFileSync,
  readdirSync,
  symlinkSync,
  writeFileSync,
} from "node:fs";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { makeWorld, repoRoot } from "./app.mjs";
import { buttonNamed, waitFor, waitForText } from "./page.mjs";

const recordLaunch = join(repoRoot, "tests/fixtures/fakes/record-launch");

// Answers `--version` and an empty workspace list; any other run leaves a launch record
// under the name kelpo.
const fakeKelpo = (recorder) => `#!/bin/sh
case "$1 $2" in
  "--version "*) echo "kelpo 0.9.0" ;;
  "workspace list") echo '{"result":{"workspaces":[]}}' ;;
  *) exec "${recorder}" "$@" ;;
esac
`;

export function makeWorktreeWorld() {
  const world = makeWorld();
  const alpha = world.repos[0];
  const git = (cwd, ...args) =>
    execFileSync("git", args, { cwd, env: world.env, encoding: "utf8" }).trim();
  const worktree = (name) => join(world.ghqRoot, "worktrees/alpha", name);
  const commit = (cwd, file, message) => {
    writeFileSync(join(cwd, file), `${message}\n`);
    git(cwd, "add", file);
    git(cwd, "commit", "-qm", message);
  };

  // A stored template (the default one) shows when the settings dialog has loaded.
  const defaultTemplate = "{ghq_root}/worktrees/{repo}/{branch}";
  git(alpha, "config", "myclient.worktreeTemplate", defaultTemplate);
  const remote = join(world.base, "remote/alpha.git");
  git(world.base, "init", "-q", "--bare", "-b", "main", remote);
  git(alpha, "remote", "add", "origin", remote);
  git(alpha, "push", "-q", "-u", "origin", "main");
  // One commit behind: made before main moves on.
  git(alpha, "worktree", "add", "-q", "--track", "-b", "behind", worktree("behind"), "origin/main");
  commit(alpha, "second.txt", "Second commit on main");
  git(alpha, "push", "-q", "origin", "main");
  git(alpha, "worktree", "add", "-q", "--track", "-b", "ahead", worktree("ahead"), "origin/main");
  commit(worktree("ahead"), "a1.txt", "Ahead: first local commit");
  commit(
    worktree("ahead"),
    "a2.txt",
    "Ahead: a second local commit with a longer subject line to wrap",
  );
  git(alpha, "worktree", "add", "-q", "-b", "dirty", worktree("dirty"));
  writeFileSync(join(worktree("dirty"), "scratch.txt"), "not committed yet\n");
  git(alpha, "worktree", "add", "-q", "--detach", worktree("detached"));
  const longBranch = "feature/card-with-a-rather-long-branch-name-to-cut";
  git(alpha, "worktree", "add", "-q", "-b", longBranch, worktree(longBranch));

  const fakes = join(world.base, "fakes");
  const launches = join(world.base, "launches");
  const share = join(world.base, "share");
  const config = join(world.base, "config");
  const recorders = join(world.base, "recorders");
  for (const dir of [fakes, recorders, launches, join(share, "applications"), config])
    mkdirSync(dir, { recursive: true });
  for (const name of ["code", "x-terminal-emulator", "file-manager"])
    symlinkSync(recordLaunch, join(fakes, name));
  symlinkSync(recordLaunch, join(recorders, "kelpo"));
  writeFileSync(join(fakes, "kelpo"), fakeKelpo(join(recorders, "kelpo")));
  chmodSync(join(fakes, "kelpo"), 0o755);
  writeFileSync(
    join(share, "applications/recording-file-manager.desktop"),
    `[Desktop Entry]\nType=Application\nName=Recording file manager\nExec=${join(fakes, "file-manager")} %U\nMimeType=inode/directory;\n`,
  );
  writeFileSync(
    join(config, "mimeapps.list"),
    "[Default Applications]\ninode/directory=recording-file-manager.desktop\n",
  );
  Object.assign(world.env, {
    PATH: `${fakes}:${world.env.PATH}`,
    OSTREL_LAUNCH_LOG: launches,
    XDG_DATA_HOME: share,
    XDG_DATA_DIRS: `${share}:/usr/local/share:/usr/share`,
    XDG_CONFIG_HOME: config,
  });
  return { ...world, alpha, git, worktree, longBranch, launches, defaultTemplate };
}

// The launch records left so far: program name, working folder and arguments of each.
export function launchRecords(world) {
  return readdirSync(world.launches)
    .filter((file) => file.endsWith(".record"))
    .map((file) => {
      const [program, cwd, , , ...args] = readFileSync(join(world.launches, file), "utf8")
        .split("\0")
        .slice(0, -1);
      return { program, cwd, args };
    });
}

// A `sleep` that the program under test left running in the background, known by the pid a
// hook wrote to `pidFile`; stopped by that pid only.
export function backgroundSleep(pidFile) {
  const pid = existsSync(pidFile) ? Number(readFileSync(pidFile, "utf8").trim()) : 0;
  const running = () => {
    try {
      // "<pid> (<name>) <state> ...": the name tells a reused pid apart, the state a zombie.
      const [, name, state] = readFileSync(`/proc/${pid}/stat`, "utf8").split(" ");
      return pid > 0 && name === "(sleep)" && state !== "Z" && state !== "X";
    } catch {
      return false;
    }
  };
  const stop = () => {
    if (running()) process.kill(pid, "SIGKILL");
  };
  return { running, stop };
}

// The card of the worktree with this title.
export const card = (title) =>
  By.xpath(
    `//div[@data-slot='card'][.//div[@data-slot='card-title'][normalize-space(.)=${JSON.stringify(title)}]]`,
  );

// The repository alpha selected and its worktree tab chosen.
export async function openWorktreeTab(driver, title = "Worktree Manager") {
  await (await waitFor(driver, buttonNamed("alpha"))).click();
  const modeTabs = By.css('[role="tablist"][aria-label="Repository View Mode"] [role="tab"]');
  await waitFor(driver, modeTabs);
  await (await driver.findElements(modeTabs))[1].click();
  await waitForText(driver, title);
}
