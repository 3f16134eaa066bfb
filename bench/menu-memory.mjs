// Menu memory benchmark: the resident memory of the program's own process (where menus and
// images live) against its baseline in the same run, settled after start-up.
//  1. one 512x512 image given to 499 icon items of a window menu bar, then a popup of it;
//  2. 1,000 tray|set_menu calls in a burst on a menu holding a 1 MiB label, then the same
//     after everything made was closed.
// A copy of the image per item would add 1 MiB each (~500 MB); a kept menu per call 1 MiB.
// Run through bench/menu-memory (it provides the display and the session bus).
import { readFileSync } from "node:fs";
import { makeWorld, startDriven, stop, sleep } from "../e2e/support/app.mjs";
import { pngFile, rows } from "../e2e/support/png.mjs";

const reps = Number(process.argv[2] ?? 3);
const settleMs = 1500;

const rssMiB = (pid) => Number(/^VmRSS:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/status`, "utf8"))[1]) / 1024;

async function settled(app) {
  await sleep(settleMs);
  return rssMiB(app.child.pid);
}

// Runs `body` in the page with a `call` helper; resolves to what it returns.
const inPage = (driver, body, ...args) =>
  driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const call = (key, args) => window.__OSTREL__.invoke(key, args);
     (async (...args) => { ${body} })(...Array.from(arguments).slice(0, -1)).then(done, (e) => done({ error: String(e) }));`,
    ...args,
  );

async function oneRun() {
  const app = await startDriven(makeWorld());
  try {
    const baseline = await settled(app);
    const png = [...pngFile(512, 512, rows(512, Array.from({ length: 512 * 4 }, (_, i) => (i * 7) & 0xff)))];
    const icons = await inPage(app.driver, `
      const [png] = args;
      const image = await call("plugin:image|from_bytes", { bytes: png });
      const items = [];
      for (let i = 0; i < 499; ++i) {
        const [rid] = await call("plugin:menu|new", { kind: "Icon", options: { text: "Item " + i, icon: image } });
        items.push([rid, "Icon"]);
      }
      const [sub] = await call("plugin:menu|new", { kind: "Submenu", options: { text: "Icons", items } });
      const [menu] = await call("plugin:menu|new", { kind: "Menu", options: { items: [[sub, "Submenu"]] } });
      await call("plugin:menu|set_as_window_menu", { rid: menu, kind: "Menu" });
      await call("plugin:menu|popup", { rid: menu, kind: "Menu", at: { Logical: { x: 10, y: 10 } } });
      return { image, menu };`, png);
    if (icons.error) throw new Error(icons.error);
    const withIcons = await settled(app);

    const burst = await inPage(app.driver, `
      const [label] = await call("plugin:menu|new", { kind: "MenuItem", options: { text: "x".repeat(1 << 20) } });
      const [menu] = await call("plugin:menu|new", { kind: "Menu", options: { items: [[label, "MenuItem"]] } });
      const [tray] = await call("plugin:tray|new", { options: { id: "bench" } });
      const calls = [];
      for (let i = 0; i < 1000; ++i) calls.push(call("plugin:tray|set_menu", { rid: tray, menu: [menu, "Menu"] }));
      await Promise.all(calls);
      return { label, menu, tray };`);
    if (burst.error) throw new Error(burst.error);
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

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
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
