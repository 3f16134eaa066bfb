// Contrast as the screen shows it, not as the stylesheet says: a thin font's anti-aliased strokes
// never reach the colour they are given. The pixels of an element's text are read from the screen.
import { grabScreen, pageOnScreen } from "./screen.mjs";

const luminance = (r, g, b) =>
  [r, g, b].map((c) => {
    const s = c / 255;
    return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
  }).reduce((sum, c, i) => sum + c * [0.2126, 0.7152, 0.0722][i], 0);

const ratio = (a, b) => (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);

// The box of an element's own text, in the page.
const textBox = (driver, element) =>
  driver.executeScript(
    `const text = [...arguments[0].childNodes].find((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim() !== "");
     const range = document.createRange();
     range.selectNodeContents(text);
     const r = range.getBoundingClientRect();
     return { x: r.left, y: r.top, width: r.width, height: r.height };`,
    element,
  );

// The contrast of each element's text as drawn: the commonest colour of its text's box is the
// background, and the ink is the pixel that stands out most from it.
export async function drawnContrasts(driver, elements) {
  const page = await pageOnScreen(driver);
  const readings = [];
  for (const element of elements) {
    const box = await textBox(driver, element);
    const { rgb } = grabScreen({
      x: Math.round(page.x + box.x),
      y: Math.round(page.y + box.y),
      width: Math.max(1, Math.floor(box.width)),
      height: Math.max(1, Math.floor(box.height)),
    });
    const counts = new Map();
    for (let i = 0; i < rgb.length; i += 3) {
      const key = (rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2];
      counts.set(key, (counts.get(key) ?? 0) + 1);
    }
    const [background] = [...counts].reduce((a, b) => (b[1] > a[1] ? b : a));
    const under = luminance(background >> 16, (background >> 8) & 255, background & 255);
    let best = 1;
    for (const key of counts.keys()) best = Math.max(best, ratio(under, luminance(key >> 16, (key >> 8) & 255, key & 255)));
    readings.push(best);
  }
  return readings;
}
