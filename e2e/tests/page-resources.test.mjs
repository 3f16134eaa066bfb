// What a page made goes with it: every page load's update check makes an offer (a native
// resource holding the release description), and a reload, not only the dialog's Dismiss,
// releases it. 60 reloads with 0.9 MB of notes leave the program's memory where the same
// reloads with short notes leave it.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { makeWorld, programsOf, startDriven, stop } from "../support/app.mjs";
import { reload, waitForText } from "../support/page.mjs";
import { installTestBuild, makePackages, nextVersion, releaseNotes, startUpdateServer } from "../support/update-server.mjs";

// Resident memory of the program's own process (not its web processes), in MB.
function residentMb(pid) {
  const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
  return Number(/^Rss:\s+(\d+) kB/m.exec(rollup)[1]) / 1024;
}

describe("page resources across reloads", () => {
  const world = makeWorld();
  const installed = installTestBuild(join(world.base, "install"));
  const packages = makePackages(join(world.base, "packages"));
  let server;
  let app = {};

  before(async () => {
    server = await startUpdateServer(packages);
    app = await startDriven(world, [], {
      executable: installed,
      env: { OSTREL_UPDATE_TEST_PORT: String(server.port) },
    });
  });
  after(async () => {
    await app.driver?.quit().catch(() => {});
    if (app.child) await stop(app.child);
    for (const { pid } of programsOf(world, installed)) process.kill(pid, "SIGTERM");
    await server?.close();
  });

  // The growth of the program's memory over `count` reloads, each one's offer shown.
  async function growthOver(count) {
    const offered = `A new version ${nextVersion} is available.`;
    for (let i = 0; i < 5; i++) {  // allocator and caches settle first
      await reload(app.driver);
      await waitForText(app.driver, offered, 15000);
    }
    const before = residentMb(app.child.pid);
    for (let i = 0; i < count; i++) {
      await reload(app.driver);
      await waitForText(app.driver, offered, 15000);
    }
    return residentMb(app.child.pid) - before;
  }

  test("60 reloads with 0.9 MB of notes cost no more memory than with short ones", async (t) => {
    server.state.notes = releaseNotes;
    const baseline = await growthOver(60);
    server.state.notes = "line\n".repeat(150000); // 0.9 MB as JSON, under the 1 MiB cap
    const long = await growthOver(60);
    server.state.notes = releaseNotes;
    t.diagnostic(`growth over 60 reloads: ${long.toFixed(1)} MB with long notes, ` +
      `${baseline.toFixed(1)} MB with short ones`);
    // Each offer kept holds the notes twice (as text and in the description): some 110 MB.
    // Without that, what the allocator keeps of the freed notes was -10 to +11 MB under load.
    assert.ok(long - baseline < 30, `the program grew by ${long.toFixed(1)} MB (baseline ${baseline.toFixed(1)} MB)`);
  });
});
