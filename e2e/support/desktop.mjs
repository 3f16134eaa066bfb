// The desktop around the program in end-to-end runs: a window manager, a panel's tray
// watcher on the session bus, and the probes a panel or a person would use (D-Bus calls,
// the window's X state).
import { execFileSync, spawn } from "node:child_process";
import { resolve } from "node:path";
import { repoRoot, sleep } from "./app.mjs";

export const fakeTrayHost = resolve(repoRoot, process.env.BUILD_DIR ?? "build", "tests/fake-tray-host");

// Polls `probe` until it gives a truthy value; throws with `what` after `timeoutMs`.
export async function waitFor(what, probe, timeoutMs = 15000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

function startProcess(program, args, readyText) {
  const child = spawn(program, args, { stdio: ["ignore", "pipe", "pipe"] });
  child.output = "";
  child.stdout.on("data", (d) => (child.output += d));
  child.stderr.on("data", (d) => (child.output += d));
  child.exited = new Promise((done) => child.once("exit", (code) => done(code)));
  return readyText ? waitFor(`${program} to be ready`, () => child.output.includes(readyText) && child) : child;
}

export async function stopProcess(child) {
  if (child && child.exitCode === null && child.signalCode === null) child.kill("SIGTERM");
  await child?.exited;
}

// Openbox, so that windows can be minimized and closed as a user would.
export async function startWindowManager() {
  const wm = startProcess("openbox", ["--sm-disable"]);
  await waitFor("the window manager", () => {
    try {
      execFileSync("wmctrl", ["-m"], { stdio: "ignore" });
      return true;
    } catch {
      return false;
    }
  });
  return wm;
}

// A panel's StatusNotifierWatcher that reports a host showing the items; `args` as
// fake-tray-host takes them ("--announce N").
export function startTrayHost(args = []) {
  return startProcess(fakeTrayHost, args, "ready\n");
}

// gdbus call on the session bus; gives its printed reply.
export function busCall(dest, path, method, ...args) {
  return execFileSync(
    "gdbus",
    ["call", "--session", "--dest", dest, "--object-path", path, "--method", method, "--", ...args],
    { encoding: "utf8" },
  ).trim();
}

export function hasBusOwner(name) {
  return busCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", name) === "(true,)";
}

export const trayItemName = (pid) => `org.kde.StatusNotifierItem-${pid}-1`;

export function trayProperty(item, name) {
  return busCall(item, "/StatusNotifierItem", "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem", name);
}

// The tray menu as the panel reads it: [{ id, label }] top to bottom.
export function trayMenu(item) {
  const layout = busCall(item, "/MenuBar", "com.canonical.dbusmenu.GetLayout", "0", "int32 -1", "@as []");
  return [...layout.matchAll(/<\((\d+), \{[^}]*'label': <'([^']*)'>/g)].map((m) => ({ id: Number(m[1]), label: m[2] }));
}

// Clicks a tray menu item as the panel does after the user chose it.
export function chooseTrayMenuItem(item, label) {
  const entry = trayMenu(item).find((e) => e.label === label);
  if (!entry) throw new Error(`no menu item ${label}`);
  busCall(item, "/MenuBar", "com.canonical.dbusmenu.Event", String(entry.id), "clicked", "<int32 0>", "uint32 0");
}

// A left click on the tray icon, as the panel reports it.
export function activateTrayIcon(item) {
  busCall(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem.Activate", "0", "0");
}

// "shown", "minimized", "hidden" or "absent", from the X server's view of the window.
export function windowState(title) {
  let info;
  try {
    info = execFileSync("xwininfo", ["-name", title], { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] });
  } catch {
    return "absent";
  }
  if (/Map State: IsViewable/.test(info)) return "shown";
  let wmState = "";
  try {
    wmState = execFileSync("xprop", ["-name", title, "WM_STATE"], { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] });
  } catch {}
  return /window state: Iconic/.test(wmState) ? "minimized" : "hidden";
}

// Asks the window manager to close the window, as its close button does.
export function requestClose(title) {
  execFileSync("wmctrl", ["-c", title]);
}

export function isRunning(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}
