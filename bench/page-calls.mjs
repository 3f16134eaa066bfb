import { pngFile, rows } from "../e2e/support/png.mjs";

// Runs `body` (an async function body) in the driven page with a `call` helper for commands and
// the given `args`; resolves to what it returns, or throws what it threw.
export async function inPage(driver, body, ...args) {
  const result = await driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const call = (key, args) => window.__OSTREL__.invoke(key, args);
     (async (...args) => { ${body} })(...Array.from(arguments).slice(0, -1)).then(done, (e) => done({ error: String(e) }));`,
    ...args,
  );
  if (result && result.error) throw new Error(result.error);
  return result;
}

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// A 512x512 PNG of varied pixels, as a list of bytes for plugin:image|from_bytes.
export const bigIconPng = () =>
  [...pngFile(512, 512, rows(512, Array.from({ length: 512 * 4 }, (_, i) => (i * 7) & 0xff)))];

// Page script that makes `image` from the bytes `png` and a submenu `sub` of `count` icon items
// (`items`, their [rid, kind]) all showing it.
export const iconSubmenuScript = (count) => `
  const image = await call("plugin:image|from_bytes", { bytes: png });
  const items = [];
  for (let i = 0; i < ${count}; ++i) {
    const [rid] = await call("plugin:menu|new", { kind: "Icon", options: { text: "Item " + i, icon: image } });
    items.push([rid, "Icon"]);
  }
  const [sub] = await call("plugin:menu|new", { kind: "Submenu", options: { text: "Icons", items } });`;
