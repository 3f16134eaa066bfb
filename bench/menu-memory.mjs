// Menu memory benchmark: the resident memory of the program's own process (where menus and
// images live) against its baseline in the same run, settled after start-up.
//  1. one 512x512 image given to 499 icon items of a window menu bar, then a popup of it;
//  2. 1,000 tray|set_menu calls in a burst on a menu holding a 1 MiB label, then the same
//     after everything made was closed.
// A copy of the image per item would add 1 MiB each (~500 MB); a kept menu per call 1 MiB.
// Run through bench/menu-memory (it provides the display and the session bus).
import { readFileSync } from "node:fs";
import { makeWorld, startDriven, stop, sleep } from "../e2e/support/app.mjs";
import { bigIconPng, iconSubmenuScript, inPage, median } from "./page-calls.mjs";

const reps = Number(process.argv[2] ?? 3);
const settleMs = 1500;

const rssMiB = (pid) => Number(/^VmRSS:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/status`, "utf8"))[1]) / 1024;

async function settled(app) {
  await sleep(settleMs);
  return rssMiB(app.child.pid);
}

async function oneRun() {
  const app = await startDriven(makeWorld());
  try {
    const baseline = await settled(app);
    const icons = await inPage(app.driver, `
      const [png] = args;
      ${iconSubmenuScript(499)}
      const [menu] = await call("plugin:menu|new", { kind: "Menu", options: { items: [[sub, "Submenu"]] } });
      await call("plugin:menu|set_as_window_menu", { rid: menu, kind: "Menu" });
      await call("plugin:menu|popup", { rid: menu, kind: "Menu", at: { Logical: { x: 10, y: 10 } } });
      return { image, menu };`, bigIconPng());
    const withIcons = await settled(app);

    const burst = await inPage(app.driver, `
      const [label] = await call("plugin:menu|new", { kind: "MenuItem", options: { text: "x".repeat(1 << 20) } });
      const [menu] = await call("plugin:menu|new", { kind: "Menu", options: { items: [[label, "MenuItem"]] } });
      const [tray] = await call("plugin:tray|new", { options: { id: "bench" } });
      const calls = [];
      for (let i = 0; i < 1000; ++i) calls.push(call("plugin:tray|set_menu", { rid: tray, menu: [menu, "Menu"] }));
      await Promise.all(calls);
      return { label, menu, tray };`);
    const afterBurst = await settled(app);
    await inPage(app.driver, `
      const [rids] = args;
      for (const rid of rids) await call("plugin:resources|close", { rid });`, [burst.tray, burst.menu, burst.label]);
    const afterClose = await settled(app);
    return { baseline, withIcons, afterBurst, afterClose };
  } finally {
    await app.driver.quit().catch(() => {});
    await stop(app.child);
  }
}

const results = [];
for (let i = 0; i < reps; ++i) results.push(await oneRun());
const m = (key) => median(results.map((r) => r[key]));
const base = m("baseline");
console.log(`resident memory of the program's process, median of ${reps} runs (MiB; ratio to the baseline)`);
for (const [key, what] of [
  ["baseline", "settled after start-up"],
  ["withIcons", "499 icon items of one 512x512 image, shown and popped up"],
  ["afterBurst", "then 1,000 tray|set_menu with a 1 MiB label"],
  ["afterClose", "then the tray and its menu closed"],
]) console.log(`${what.padEnd(60)} ${m(key).toFixed(1).padStart(8)}  x${(m(key) / base).toFixed(2)}`);
