// A second start while other connections hold the running instance's single-instance socket
// without sending a byte: the running instance still takes the hand-over (the newest
// connection makes room by closing the one that waited longest), the second start ends with
// 0 once it was answered, and the hidden window comes back.
import assert from "node:assert/strict";
import { createConnection } from "node:net";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { launch, makeWorld, programsOf, startDriven, stop } from "../support/app.mjs";
import {
  requestClose, startTrayHost, startWindowManager, stopProcess, trayItemName, waitFor, windowState,
} from "../support/desktop.mjs";

const title = "Ostrel v0.7.1";
const stateIs = (wanted) => () => windowState(title) === wanted;

describe("a second start past connections that hold the socket", () => {
  let wm, host, world, app;
  const holders = [];
  before(async () => {
    wm = await startWindowManager();
    host = await startTrayHost();
    world = makeWorld();
    app = await startDriven(world);
    const item = trayItemName(app.child.pid);
    await waitFor("the tray item's registration", () => host.output.includes(`registered ${item} `));
    await waitFor("the window", stateIs("shown"));
  });
  after(async () => {
    for (const socket of holders) socket.destroy();
    await app?.driver.quit().catch(() => {});
    if (app) await stop(app.child);
    for (const { pid } of programsOf(world)) process.kill(pid, "SIGTERM");
    await stopProcess(host);
    await stopProcess(wm);
  });

  test("8 silent connections do not keep the hidden window from coming back", async () => {
    requestClose(title);
    await waitFor("the window to hide", stateIs("hidden"));
    const socketPath = join(world.env.XDG_RUNTIME_DIR, "com.fenmarsh.ostrel-sic");
    for (let i = 0; i < 8; i++) {
      const socket = createConnection(socketPath);
      await new Promise((connected, failed) => socket.once("connect", connected).once("error", failed));
      socket.on("error", () => {});
      holders.push(socket);
    }
    const second = launch(world);
    const ended = await Promise.race([second.exited, new Promise((r) => setTimeout(() => r("still running"), 15000))]);
    assert.deepEqual(ended, { code: 0, signal: null }, second.output);
    await waitFor("the window to come back", stateIs("shown"));
    assert.equal(app.child.exitCode, null);
  });
});
