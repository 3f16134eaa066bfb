// The local update server of the end-to-end update test: HTTPS with the certificate of the
// test authority that only the update test build trusts, a release description, and the
// package, which the test can swap for a tampered copy or hold back halfway.
import { execFileSync } from "node:child_process";
import { chmodSync, copyFileSync, mkdirSync, readFileSync } from "node:fs";
import { createServer } from "node:https";
import { join, resolve } from "node:path";
import { repoRoot } from "./app.mjs";

const buildDir = resolve(repoRoot, process.env.BUILD_DIR ?? "build");
export const updateTestDir = join(buildDir, "update-test");
export const installedBuild = join(buildDir, "tests/update_build/ostrel-update-test");
export const nextBuild = join(buildDir, "tests/update_build/ostrel-update-next");
export const nextVersion = "0.8.0";
export const releaseNotes = "What is new in 0.8.0:\n  - a faster history\n  - the update dialog";

// A gzip'ed tar holding `ostrel` (the next build), its minisign signature, and a copy with one
// byte changed that the same signature does not fit.
export function makePackages(folder) {
  const staging = join(folder, "staging");
  mkdirSync(staging, { recursive: true });
  copyFileSync(nextBuild, join(staging, "ostrel"));
  const good = join(folder, `ostrel-${nextVersion}.tar.gz`);
  execFileSync("tar", ["-czf", good, "-C", staging, "ostrel"]);
  execFileSync("minisign", ["-S", "-s", join(updateTestDir, "minisign.key"), "-m", good,
    "-x", `${good}.minisig`, "-t", `ostrel ${nextVersion}`], { stdio: "ignore" });
  const bytes = readFileSync(good);
  const tampered = Buffer.from(bytes);
  tampered[Math.floor(tampered.length / 2)] ^= 0x01;
  return { good: bytes, tampered, signature: readFileSync(`${good}.minisig`).toString("base64") };
}

export async function startUpdateServer(packages) {
  const state = { tampered: false, holdBack: null, requests: [] };
  const server = createServer({
    key: readFileSync(join(updateTestDir, "server.key")),
    cert: readFileSync(join(updateTestDir, "server.pem")),
  });
  server.on("request", (request, response) => {
    state.requests.push(request.url);
    const base = `https://127.0.0.1:${server.address().port}`;
    if (request.url === "/ostrel/latest.json") {
      response.setHeader("Content-Type", "application/json");
      response.end(JSON.stringify({
        version: nextVersion,
        notes: releaseNotes,
        pub_date: "2026-12-01T10:00:00Z",
        platforms: { "linux-x86_64": { url: `${base}/ostrel.tar.gz`, signature: packages.signature } },
      }));
    } else if (request.url === "/ostrel.tar.gz") {
      const body = state.tampered ? packages.tampered : packages.good;
      response.setHeader("Content-Length", body.length);
      const half = Math.floor(body.length / 2);
      response.write(body.subarray(0, half));
      const rest = () => response.end(body.subarray(half));
      if (state.holdBack) state.holdBack.push(rest);
      else rest();
    } else {
      response.statusCode = 404;
      response.end();
    }
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return {
    port: server.address().port,
    state,
    // Halves of the package wait until `release()`.
    holdBack: () => (state.holdBack = []),
    release: () => {
      const waiting = state.holdBack ?? [];
      state.holdBack = null;
      for (const rest of waiting) rest();
    },
    close: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
  };
}

// The update test build copied to a folder of its own, as an installed program.
export function installTestBuild(folder) {
  mkdirSync(folder, { recursive: true });
  const installed = join(folder, "ostrel");
  copyFileSync(installedBuild, installed);
  chmodSync(installed, 0o755);
  return installed;
}
