// Commit detail pane benchmark of the real program, driven through its automation endpoint
// against a generated repository whose newest commit adds 10,000 files and whose working tree
// modifies all of them. For the commit and for the uncommitted changes it prints, as medians:
// - the time from the press that opens the detail to the frame that shows its pane, beside the
//   same request's own round trip made from the page (the difference is the page's share, from
//   the reply to the shown pane), the longest task the page ran meanwhile, and the CPU time of
//   the page's main thread for both (less moved by a busy machine than the wall times);
// - how the page answers afterwards: its longest task in the next half second, and the time to
//   the frame that shows a scroll of the file list by one screen, a scroll to its end, and (for
//   the uncommitted changes) a click on select-all, on "Discard Selected" with every file ticked
//   (to the shown confirmation) and on one row's checkbox.
// Run through bench/detail-pane (it provides the display and the session bus).
import { execFileSync } from "node:child_process";
import { mkdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { makeWorld, program, repoRoot, startDriven, stop } from "../e2e/support/app.mjs";
import { addWideChangeRepo, WIDE_COMMIT } from "../e2e/support/wide-change-repo.mjs";
import { inPage as inDrivenPage, installMeasuringAids, median, selectRepository } from "./history-repo.mjs";
import { threadCpuMs, webProcessOf } from "./web-process.mjs";

const REPS = Number(process.argv[2] ?? 5);
const FILES = Number(process.argv[3] ?? 10000);
const SMALL_COMMIT = "Start"; // one file: opened between the timed openings
const WORKING_TREE_TITLE = "Uncommitted Changes";

const world = makeWorld();
const wide = addWideChangeRepo(world, { files: FILES });
const hash = execFileSync("git", ["-C", wide.repo, "rev-parse", "HEAD"], { encoding: "utf8" }).trim();
const [firstFile, lastFile] = [wide.paths[0], wide.paths.at(-1)];

const ms = (value) => (value === undefined ? "-" : value.toFixed(1));
const app = await startDriven(world);
const { driver } = app;
const inPage = (call) => inDrivenPage(driver, call);
const bench = (call) => inPage(`window.__detailBench.${call}`);

try {
  await selectRepository(driver, wide.name);
  await driver.wait(
    () => driver.executeScript(
      `return [...document.querySelectorAll("[data-hash] span.truncate")].some((s) => s.textContent === ${JSON.stringify(WIDE_COMMIT)})`),
    60000,
  );
  await installMeasuringAids(driver, "detail-pane-page.js");
  const web = webProcessOf(app.child.pid);
  const mainCpu = () => threadCpuMs(web, web);
  // Runs a measuring aid and adds the CPU ms that the page's main thread ran meanwhile.
  const withCpu = async (call) => {
    const before = mainCpu();
    const result = await bench(call);
    return { ...result, mainCpu: mainCpu() - before };
  };
  console.log(`commit detail pane of ${program}: ${FILES} files, medians of ${REPS}`);

  const modes = [
    {
      label: `the commit "${WIDE_COMMIT}"`,
      open: () => withCpu(`openCommit(${JSON.stringify(WIDE_COMMIT)}, ${JSON.stringify(firstFile)})`),
      bare: () => withCpu(`bareRequest("get_commit_detail", ${JSON.stringify({ targetPath: wide.repo, commitHash: hash })})`),
      shot: "detail-pane-commit.png",
    },
    {
      label: "the uncommitted changes",
      open: () => withCpu(`openWorkingTree(${JSON.stringify(WORKING_TREE_TITLE)}, ${JSON.stringify(firstFile)})`),
      bare: () => withCpu(`bareRequest("get_working_tree_diff", ${JSON.stringify({ targetPath: wide.repo })})`),
      shot: "detail-pane-working-tree.png",
    },
  ];
  for (const mode of modes) {
    const opens = [];
    const answers = [];
    const bare = [];
    for (let i = 0; i < REPS; i++) {
      await bench(`openCommit(${JSON.stringify(SMALL_COMMIT)}, "README.md")`);
      bare.push(await mode.bare());
      opens.push(await mode.open());
      if (i === 0) {
        const shots = join(repoRoot, "artifacts", "bench");
        mkdirSync(shots, { recursive: true });
        writeFileSync(join(shots, mode.shot), await driver.takeScreenshot(), "base64");
      }
      answers.push(await bench(`answers(${JSON.stringify(lastFile)})`));
    }
    const pick = (samples, key) => (samples[0][key] === undefined ? undefined : median(samples.map((s) => s[key])));
    const roundTrip = pick(bare, "roundTrip");
    console.log(`\n${mode.label} (${opens[0].rows} rows in the document once shown):`);
    console.log(`  press -> pane painted ${ms(pick(opens, "toPainted"))} ms (in the document after ` +
      `${ms(pick(opens, "toDom"))} ms); the request's own round trip ${ms(roundTrip)} ms; ` +
      `left for the page from the reply to the shown pane ${ms(pick(opens, "toPainted") - roundTrip)} ms; ` +
      `longest task ${ms(pick(opens, "longestTask"))} ms; the page's main thread CPU ` +
      `${ms(pick(opens, "mainCpu"))} ms (for the request alone ${ms(pick(bare, "mainCpu"))} ms)`);
    console.log(`  afterwards: longest task in the next 500 ms ${ms(pick(answers, "idleLongestTask"))} ms; ` +
      `to the painted frame: scroll by one screen ${ms(pick(answers, "scrollScreen"))} ms, ` +
      `scroll to the end ${ms(pick(answers, "scrollEnd"))} ms, select-all ${ms(pick(answers, "selectAll"))} ms, ` +
      `the confirmation of every file ${ms(pick(answers, "confirmation"))} ms, one checkbox ${ms(pick(answers, "tick"))} ms`);
  }
} finally {
  await driver.quit().catch(() => {});
  await stop(app.child);
  rmSync(world.base, { recursive: true, force: true });
}
