// The window left alone: the web engine tidies up its script contexts on timers of its own
// after a while of idle, and the program must still be there and answer afterwards.
import assert from "node:assert/strict";
import { test } from "node:test";
import { invoke, makeWorld, sleep, startDriven, stop } from "../support/app.mjs";

// The engine's clean-up comes some 20 s into idle; 40 s leaves it room on a loaded machine.
const idleSeconds = 40;

test(`the window answers after ${idleSeconds} s of idle`, async () => {
  const world = makeWorld();
  const app = await startDriven(world);
  try {
    assert.equal((await invoke(app.driver, "check_requirements")).settled, "resolved");
    await sleep(idleSeconds * 1000);
    assert.equal(app.child.exitCode, null, `the program ended while idle:\n${app.child.output}`);
    const reply = await invoke(app.driver, "list_repositories");
    assert.equal(reply.settled, "resolved");
    assert.equal(reply.value.length, 2);
  } finally {
    await app.driver.quit().catch(() => {});
    await stop(app.child);
  }
});
