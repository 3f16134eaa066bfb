// Starts the real program against temporary repositories and the ghq stand-in, and drives
// it through its automation endpoint with a standard WebDriver client.
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, readlinkSync, realpathSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { Builder } from "selenium-webdriver";

export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const program =
  process.env.OSTREL_BIN ?? resolve(repoRoot, process.env.BUILD_DIR ?? "build", "src/ostrel");
export const artifacts = join(repoRoot, "artifacts", "e2e");
// Set by scripts/test when the program under test is the sanitizer build.
export const sanitizedBuild = process.env.OSTREL_E2E_SANITIZED === "1";
const fixturesBin = join(repoRoot, "tests/fixtures/bin");

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A home, a ghq root with two repositories (and a linked worktree that must not be listed)
// and a private run-time folder, all under one temporary folder.
export function makeWorld() {
  const base = mkdtempSync(join(tmpdir(), "ostrel-e2e-"));
  const home = join(base, "home");
  const ghqRoot = join(base, "ghq");
  const runtime = join(base, "run");
  for (const dir of [home, ghqRoot, runtime]) mkdirSync(dir, { recursive: true, mode: 0o700 });
  writeFileSync(join(home, ".gitconfig"), "[user]\n\tname = E2E\n\temail = e2e@example.com\n");
  const env = {
    ...process.env,
    HOME: home,
    GIT_CONFIG_GLOBAL: join(home, ".gitconfig"),
    GIT_CONFIG_NOSYSTEM: "1",
    GHQ_ROOT: ghqRoot,
    XDG_RUNTIME_DIR: runtime,
    PATH: `${fixturesBin}:${process.env.PATH}`,
  };
  delete env.OSTREL_AUTOMATION_PORT;
  const repos = ["alpha", "beta"].map((name) => join(ghqRoot, "example.com/fenmarsh", name));
  for (const repo of repos) {
    mkdirSync(repo, { recursive: true });
    execFileSync("git", ["init", "-q", "-b", "main"], { cwd: repo, env });
    writeFileSync(join(repo, "README.md"), `# ${repo}\n`);
    execFileSync("git", ["add", "."], { cwd: repo, env });
    execFileSync("git", ["commit", "-qm", "first"], { cwd: repo, env });
  }
  execFileSync("git", ["worktree", "add", "-q", join(ghqRoot, "worktrees/alpha/topic"), "-b", "topic"],
    { cwd: repos[0], env });
  return { base, home, ghqRoot, env, repos };
}

// A free loopback port, found by asking the system for one.
export async function freePort() {
  const { createServer } = await import("node:net");
  return new Promise((done, fail) => {
    const server = createServer();
    server.once("error", fail);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

export function launch(world, extraEnv = {}, args = [], executable = program) {
  const child = spawn(executable, args, { env: { ...world.env, ...extraEnv }, stdio: ["ignore", "pipe", "pipe"] });
  child.output = "";
  child.stdout.on("data", (d) => (child.output += d));
  child.stderr.on("data", (d) => (child.output += d));
  child.exited = new Promise((done) => child.once("exit", (code, signal) => done({ code, signal })));
  return child;
}

// A sanitizer build writes its reports to the program's output: a report fails the test that
// started the program, even when it came while the program was ending.
const sanitizerReport = /ERROR: (Address|Leak)Sanitizer|runtime error: |UndefinedBehaviorSanitizer/;

export async function stop(child) {
  if (child.exitCode === null && child.signalCode === null) child.kill("SIGTERM");
  await child.exited;
  if (sanitizerReport.test(child.output ?? ""))
    throw new Error(`the program wrote a sanitizer report:\n${child.output}`);
}

// Generous limits: a machine shared with other builds can take long to start a web view.
export async function waitForEndpoint(port, child, timeoutMs = 60000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (child.exitCode !== null || child.signalCode !== null)
      throw new Error(`the program ended during start-up:\n${child.output}`);
    try {
      const reply = await fetch(`http://127.0.0.1:${port}/status`);
      if (reply.ok) return;
    } catch {}
    await sleep(50);
  }
  throw new Error(`no automation endpoint on port ${port}:\n${child.output}`);
}

// The program started with automation on, a WebDriver session on it, and the page loaded.
// `options`: another `executable` to start, and `env` to add.
export async function startDriven(world, args = [], options = {}) {
  const port = await freePort();
  const env = { ...options.env, OSTREL_AUTOMATION_PORT: String(port) };
  const child = launch(world, env, args, options.executable);
  try {
    await waitForEndpoint(port, child);
    return { port, child, driver: await connect(port) };
  } catch (error) {
    // The caller never learns of this child, so it is stopped here or it outlives the run.
    await stop(child);
    throw error;
  }
}

// A WebDriver session on the program listening on `port`, once its page is loaded.
export async function connect(port) {
  const driver = await new Builder()
    .usingServer(`http://127.0.0.1:${port}`)
    .withCapabilities({ browserName: "ostrel" })
    .build();
  await driver.wait(
    () =>
      driver
        .executeScript('return document.readyState === "complete" && !!window.__OSTREL__')
        .catch(() => false), // the page may still be loading
    60000,
  );
  return driver;
}

// Calls a command the way the UI does and reports how the promise settled.
export function invoke(driver, command, args) {
  return driver.executeScript(
    `const [command, args] = arguments;
     return window.__OSTREL__.invoke(command, args === null ? undefined : args).then(
       (value) => ({ settled: "resolved", value }),
       (error) => ({ settled: "rejected", error }));`,
    command,
    args ?? null,
  );
}

// How many sockets `pid` itself holds open.
export function socketsOf(pid) {
  let count = 0;
  for (const fd of readdirSync(`/proc/${pid}/fd`)) {
    try {
      if (readlinkSync(`/proc/${pid}/fd/${fd}`).startsWith("socket:")) count++;
    } catch {} // closed meanwhile
  }
  return count;
}

// Sockets in the LISTEN state held by `pid` and its descendants.
export function listeningSockets(pid) {
  const pids = [pid];
  for (let i = 0; i < pids.length; i++) {
    try {
      const children = readFileSync(`/proc/${pids[i]}/task/${pids[i]}/children`, "utf8").trim();
      if (children) pids.push(...children.split(/\s+/).map(Number));
    } catch {}
  }
  const inodes = new Set();
  for (const p of pids) {
    let fds = [];
    try { fds = readdirSync(`/proc/${p}/fd`); } catch {}
    for (const fd of fds) {
      try {
        const m = /^socket:\[(\d+)\]$/.exec(readlinkSync(`/proc/${p}/fd/${fd}`));
        if (m) inodes.add(m[1]);
      } catch {}
    }
  }
  const listening = [];
  for (const table of ["/proc/net/tcp", "/proc/net/tcp6"]) {
    for (const line of readFileSync(table, "utf8").split("\n").slice(1)) {
      const f = line.trim().split(/\s+/);
      if (f.length > 9 && f[3] === "0A" && inodes.has(f[9])) listening.push(f[1]);
    }
  }
  return { pids, listening };
}

// Processes of the program started in `world`, the test's own (found by its private
// run-time folder, which no other run shares); never another run's program.
export function programsOf(world, executable = program) {
  const real = realpathSync(executable);
  const found = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readlinkSync(`/proc/${entry}/exe`) !== real) continue;
      const environ = readFileSync(`/proc/${entry}/environ`, "utf8").split("\0");
      if (!environ.includes(`XDG_RUNTIME_DIR=${world.env.XDG_RUNTIME_DIR}`)) continue;
      const args = readFileSync(`/proc/${entry}/cmdline`, "utf8").split("\0").slice(1, -1);
      found.push({ pid: Number(entry), args });
    } catch {}
  }
  return found;
}

export { sleep };
