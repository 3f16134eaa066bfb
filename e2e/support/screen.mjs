// The X display as a person meets it, apart from the program: the real pointer, and pictures of
// the screen taken while a command holds the program's main thread (its automation endpoint then
// answers nothing, screenshots included). The helper is compiled once into the build folder.
import { execFileSync } from "node:child_process";
import { mkdirSync, statSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { deflateSync } from "node:zlib";
import { artifacts, repoRoot } from "./app.mjs";
import { pngFile } from "./png.mjs";

const source = join(dirname(fileURLToPath(import.meta.url)), "x11-tool.c");
const tool = resolve(repoRoot, process.env.BUILD_DIR ?? "build", "e2e/x11-tool");

function x11Tool() {
  const built = (() => {
    try {
      return statSync(tool).mtimeMs >= statSync(source).mtimeMs;
    } catch {
      return false;
    }
  })();
  if (!built) {
    mkdirSync(dirname(tool), { recursive: true });
    execFileSync("cc", ["-O2", "-o", tool, source, "-lX11", "-lXtst"]);
  }
  return tool;
}

// The screen's pixels in { x, y, width, height }: { width, height, rgb } (3 bytes a pixel).
export function grabScreen({ x, y, width, height }) {
  const ppm = execFileSync(x11Tool(), ["grab", x, y, width, height].map(String), { maxBuffer: 64 << 20 });
  const header = ppm.subarray(0, 64).toString("latin1").match(/^P6\n(\d+) (\d+)\n255\n/);
  return { width: Number(header[1]), height: Number(header[2]), rgb: ppm.subarray(header[0].length) };
}

export const clickScreen = (x, y) => execFileSync(x11Tool(), ["click", String(Math.round(x)), String(Math.round(y))]);

export function savePicture(name, { width, height, rgb }) {
  const rows = [];
  for (let row = 0; row < height; row++)
    rows.push(Buffer.from([0]), rgb.subarray(row * width * 3, (row + 1) * width * 3));
  mkdirSync(artifacts, { recursive: true });
  writeFileSync(join(artifacts, name), pngFile(width, height, deflateSync(Buffer.concat(rows)), { colorType: 2 }));
}

// Where the page's top-left corner is on the screen: a marker of an unlikely colour is put there,
// the screen searched for it, and the marker removed.
export async function pageOnScreen(driver) {
  await driver.executeAsyncScript(`
    const done = arguments[0];
    const marker = document.createElement("div");
    marker.id = "e2e-screen-marker";
    marker.style.cssText = "position:fixed;left:0;top:0;width:16px;height:16px;background:#ff00fe;z-index:2147483647";
    document.body.append(marker);
    requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 100)));`);
  const screen = grabScreen({ x: 0, y: 0, width: 1920, height: 1080 });
  await driver.executeScript('document.getElementById("e2e-screen-marker").remove()');
  for (let i = 0; i + 2 < screen.rgb.length; i += 3) {
    if (screen.rgb[i] === 255 && screen.rgb[i + 1] === 0 && screen.rgb[i + 2] === 254) {
      const pixel = i / 3;
      return { x: pixel % screen.width, y: Math.floor(pixel / screen.width) };
    }
  }
  throw new Error("the page's marker is nowhere on the screen");
}

// The share of pixels of two pictures of one size that differ by more than `levels` in a channel.
export function changedShare(a, b, levels = 32) {
  let changed = 0;
  for (let i = 0; i < a.rgb.length; i += 3) {
    if (Math.abs(a.rgb[i] - b.rgb[i]) > levels || Math.abs(a.rgb[i + 1] - b.rgb[i + 1]) > levels ||
        Math.abs(a.rgb[i + 2] - b.rgb[i + 2]) > levels)
      changed++;
  }
  return changed / (a.rgb.length / 3);
}

export const pressKey = (name) => execFileSync(x11Tool(), ["key", name]);
