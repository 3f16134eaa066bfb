// On the real program: branch names written in the scripts people name their work in are drawn
// with glyphs, in the light and the dark theme, and not left blank or as empty boxes.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { describe, test } from "node:test";
import { By } from "selenium-webdriver";
import { makeWorld } from "../support/app.mjs";
import { buttonNamed, drivenProgram, find, reload, screenshot, undrawnCharacters, waitFor, xpathText } from "../support/page.mjs";

// One branch per script, each a name as someone writing that language might give it.
const SCRIPT_BRANCHES = {
  Devanagari: "क्षत्रिय-श्रीमान्-द्वार",
  Bengali: "বাংলা-সংশোধন",
  Gurmukhi: "ਪੰਜਾਬੀ-ਸੁਧਾਰ",
  Gujarati: "ગુજરાતી-સુધારો",
  Tamil: "தமிழ்-திருத்தம்",
  Telugu: "తెలుగు-సవరణ",
  Kannada: "ಕನ್ನಡ-ತಿದ್ದುಪಡಿ",
  Malayalam: "മലയാളം-തിരുത്ത്",
  Sinhala: "සිංහල-නිවැරදි",
  Thai: "แก้ไข-ภาษาไทย",
  Lao: "ແກ້ໄຂ-ພາສາລາວ",
  Khmer: "កែសម្រួល-ខ្មែរ",
  Myanmar: "မြန်မာ-ပြင်ဆင်",
  Tibetan: "བོད་ཡིག-བཅོས",
  Ethiopic: "አማርኛ-ማስተካከያ",
  Georgian: "ქართული-შესწორება",
  Armenian: "հայերեն-ուղղում",
  Hebrew: "עברית-תיקון",
  Arabic: "العربية-إصلاح",
};

function makeScriptsWorld() {
  const world = makeWorld();
  const [alpha] = world.repos;
  for (const name of Object.values(SCRIPT_BRANCHES)) execFileSync("git", ["branch", name], { cwd: alpha, env: world.env });
  return world;
}

describe("names in many scripts on the real program", () => {
  const app = drivenProgram(makeScriptsWorld);

  for (const theme of ["light", "dark"]) {
    test(`every script's branch name is drawn in the branch tree (${theme})`, async () => {
      const { driver } = app;
      await driver.executeScript(`localStorage.setItem("vite-ui-theme", "${theme}")`);
      await reload(driver);
      await (await waitFor(driver, buttonNamed("alpha"))).click();
      await waitFor(driver, By.xpath(`//h1[text()="alpha"]`));

      const undrawn = {};
      let row;
      for (const [script, name] of Object.entries(SCRIPT_BRANCHES)) {
        row = await find(driver, By.xpath(`//*[@title][.//span[text()=${xpathText(name)}]]`));
        assert.equal(await row.getAttribute("textContent"), name, `the tree's row of the ${script} branch`);
        const blank = await undrawnCharacters(driver, name);
        if (blank.length) undrawn[script] = blank.join(" ");
      }
      assert.deepEqual(undrawn, {}, "characters drawn blank or as empty boxes, by script");
      await screenshot(driver, `script-branches-${theme}.png`);
      // The tree's end, with the rows the window had no room for.
      await driver.executeScript(
        `let list = arguments[0];
         while (list.scrollHeight <= list.clientHeight) list = list.parentElement;
         list.scrollTop = list.scrollHeight;`,
        row,
      );
      await screenshot(driver, `script-branches-end-${theme}.png`);
    });
  }
});
