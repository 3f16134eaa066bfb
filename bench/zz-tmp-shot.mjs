import { makeWorld, startDriven, stop, sleep } from "../e2e/support/app.mjs";
import { grabScreen, savePicture } from "../e2e/support/screen.mjs";
import { inPage } from "./page-calls.mjs";
const variant = process.argv[2];
const app = await startDriven(makeWorld());
try {
  await inPage(app.driver, `
    const [variant] = args;
    const mk = async (kind, options) => (await call("plugin:menu|new", { kind, options }))[0];
    const a = await mk("Menu", { items: [[await mk("MenuItem", { text: "Menu A item" }), "MenuItem"]] });
    const b = await mk("Menu", { items: [[await mk("MenuItem", { text: "Menu B item" }), "MenuItem"]] });
    await call("plugin:menu|popup", { rid: a, kind: "Menu", at: { Logical: { x: 60, y: 60 } } });
    if (variant === "same") await call("plugin:menu|popup", { rid: a, kind: "Menu", at: { Logical: { x: 300, y: 80 } } });
    if (variant === "other") await call("plugin:menu|popup", { rid: b, kind: "Menu", at: { Logical: { x: 300, y: 80 } } });
    if (variant === "back") { await call("plugin:menu|popup", { rid: b, kind: "Menu", at: { Logical: { x: 300, y: 80 } } });
      await call("plugin:menu|popup", { rid: a, kind: "Menu", at: { Logical: { x: 100, y: 200 } } }); }
    return 0;`, variant);
  await sleep(800);
  savePicture(`popup-${variant}.png`, grabScreen({ x: 0, y: 0, width: 500, height: 300 }));
} finally { await app.driver.quit().catch(() => {}); await stop(app.child); }
