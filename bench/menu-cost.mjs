// Menu cost benchmark: what a change to a big window menu and a popup of it cost the program,
// beside baselines of the same run. A menu bar shows a submenu of 498 icon items of one 512x512
// image (with the submenu item, 499 items); then, each the round trip of the page's call (and a
// trailing plain call, so that work GTK put off to the main loop is counted):
//  - baselines: a plain call (menu|text, the mean of 20), and setting another menu holding the same submenu as
//    the window's menu (every widget built anew);
//  - one item removed from the submenu and put back (menu|remove_at, menu|insert);
//  - one item's text changed (menu|set_text);
//  - the first popup of a second menu holding the same submenu, and a popup of it again;
//  - 50 popups of it requested at once, until all are answered.
// Run through bench/menu-cost (it provides the display and the session bus); OSTREL_BIN picks
// another build (e.g. main's) to compare.
import { makeWorld, startDriven, stop } from "../e2e/support/app.mjs";
import { bigIconPng, iconSubmenuScript, inPage, median } from "./page-calls.mjs";

const reps = Number(process.argv[2] ?? 5);

// Defined in the page: `timed(f)` is the milliseconds of `await f()` and of a plain call after.
const SETUP = `
  const [png, reps] = args;
  const timed = async (f) => { const t = performance.now(); await f(); await call("plugin:menu|text", { rid: probe, kind: "MenuItem" }); return performance.now() - t; };
  const [probe] = await call("plugin:menu|new", { kind: "MenuItem", options: { text: "probe" } });
  ${iconSubmenuScript(498)}
  const menus = [];
  for (let i = 0; i < 3; ++i)
    menus.push((await call("plugin:menu|new", { kind: "Menu", options: { items: [[sub, "Submenu"]] } }))[0]);
  await call("plugin:menu|set_as_window_menu", { rid: menus[0], kind: "Menu" });
  const at = (i) => ({ Logical: { x: 10 + (i % 7), y: 10 } });
  const series = { plain: [], rebuild: [], change: [], text: [], firstPopup: [], popupAgain: [], popups50: [] };
  for (let r = 0; r < reps; ++r) {
    series.plain.push((await timed(async () => { for (let i = 0; i < 19; ++i) await call("plugin:menu|text", { rid: probe, kind: "MenuItem" }); })) / 20);
    series.rebuild.push(await timed(() => call("plugin:menu|set_as_window_menu", { rid: menus[1 + (r % 2)], kind: "Menu" })));
    series.change.push(await timed(async () => {
      const [rid] = await call("plugin:menu|remove_at", { rid: sub, kind: "Submenu", position: 200 });
      await call("plugin:menu|insert", { rid: sub, kind: "Submenu", items: [rid, "Icon"], position: 200 });
    }));
    series.text.push(await timed(() => call("plugin:menu|set_text", { rid: items[100][0], kind: "Icon", text: "Item " + r })));
    // A menu not popped up before: a new one each repetition, holding the same submenu.
    const [fresh] = await call("plugin:menu|new", { kind: "Menu", options: { items: [[sub, "Submenu"]] } });
    series.firstPopup.push(await timed(() => call("plugin:menu|popup", { rid: fresh, kind: "Menu", at: at(r) })));
    series.popupAgain.push(await timed(() => call("plugin:menu|popup", { rid: fresh, kind: "Menu", at: at(r + 1) })));
    series.popups50.push(await timed(() => Promise.all(Array.from({ length: 50 }, (_, i) =>
      call("plugin:menu|popup", { rid: fresh, kind: "Menu", at: at(i) })))));
    await call("plugin:resources|close", { rid: fresh });
  }
  return series;`;

async function oneRun() {
  const app = await startDriven(makeWorld());
  try {
    await app.driver.manage().setTimeouts({ script: 30 * 60 * 1000 });
    return await inPage(app.driver, SETUP, bigIconPng(), reps);
  } finally {
    await app.driver.quit().catch(() => {});
    await stop(app.child);
  }
}

const series = await oneRun();
const m = (key) => median(series[key]);
console.log(`menu of 499 items (498 icon items of one 512x512 image), median of ${reps} (ms; ratio to the plain call; ratio to a whole build)`);
for (const [key, what] of [
  ["plain", "plain call (baseline)"],
  ["rebuild", "another menu set as the window's: a whole build (baseline)"],
  ["change", "one item removed and put back"],
  ["text", "one item's text changed"],
  ["firstPopup", "first popup of a menu"],
  ["popupAgain", "popup of it again"],
  ["popups50", "50 popups of it at once"],
]) console.log(`${what.padEnd(62)} ${m(key).toFixed(1).padStart(9)}  x${(m(key) / m("plain")).toFixed(1).padStart(7)}  x${(m(key) / m("rebuild")).toFixed(3)}`);
