// The local update server of the end-to-end update test: HTTPS with the certificate of the
// test authority that only the update test build trusts, a release description, and the
// package, which the test can swap for a tampered copy or hold back halfway. It can also
// serve a description nested 60,000 deep, and behave as many servers do with gzip: encode
// the description when the request accepts gzip, and label the package (a .tar.gz, sent as
// it is) gzip-coded, or trickle the package at one byte a second.
import { execFileSync } from "node:child_process";
import { chmodSync, copyFileSync, mkdirSync, readFileSync } from "node:fs";
import { createServer } from "node:https";
import { join, resolve } from "node:path";
import { gzipSync } from "node:zlib";
import { repoRoot } from "./app.mjs";

const buildDir = resolve(repoRoot, process.env.BUILD_DIR ?? "build");
export const updateTestDir = join(buildDir, "update-test");
export const installedBuild = join(buildDir, "tests/update_build/ostrel-update-test");
export const nextBuild = join(buildDir, "tests/update_build/ostrel-update-next");
export const nextVersion = "0.8.0";
export const releaseNotes = "What is new in 0.8.0:\n  - a faster history\n  - the update dialog";

// The package of the next build made, signed and described by scripts/release-update, and
// a copy with one byte changed that its signature does not fit.
export function makePackages(folder) {
  execFileSync(join(repoRoot, "scripts/release-update"), [nextVersion, nextBuild,
    join(updateTestDir, "minisign.key"), "https://127.0.0.1/ostrel.tar.gz", folder], { stdio: "ignore" });
  const description = JSON.parse(readFileSync(join(folder, "latest.json"), "utf8"));
  const good = readFileSync(join(folder, `ostrel-${nextVersion}-linux-x86_64.tar.gz`));
  const tampered = Buffer.from(good);
  tampered[Math.floor(tampered.length / 2)] ^= 0x01;
  return { good, tampered, signature: description.platforms["linux-x86_64"].signature };
}

// A description with a member nested `depth` deep.
function deepDescription(depth, base, signature) {
  const platforms = { "linux-x86_64": { url: `${base}/ostrel.tar.gz`, signature } };
  return `{"version":"${nextVersion}","extra":${"[".repeat(depth)}${"]".repeat(depth)},` +
    `"platforms":${JSON.stringify(platforms)}}`;
}

// No Accept-Encoding means any coding will do; "identity" alone (or gzip;q=0) rules it out.
function acceptsGzip(request) {
  const header = request.headers["accept-encoding"];
  if (header === undefined) return true;
  return header.split(",").some((item) => {
    const [coding, ...params] = item.trim().toLowerCase().split(";").map((p) => p.trim());
    return (coding === "gzip" || coding === "*") && !params.includes("q=0");
  });
}

export async function startUpdateServer(packages) {
  const state = { tampered: false, holdBack: null, requests: [], deep: false, gzip: false,
    trickle: false, version: nextVersion, notes: releaseNotes, acceptEncodings: [] };
  const server = createServer({
    key: readFileSync(join(updateTestDir, "server.key")),
    cert: readFileSync(join(updateTestDir, "server.pem")),
  });
  server.on("request", (request, response) => {
    state.requests.push(request.url);
    const base = `https://127.0.0.1:${server.address().port}`;
    const encode = state.gzip && acceptsGzip(request);
    state.acceptEncodings.push(request.headers["accept-encoding"]);
    if (request.url === "/ostrel/latest.json") {
      const description = state.deep
        ? deepDescription(60000, base, packages.signature)
        : JSON.stringify({
          version: state.version,
          notes: state.notes,
          pub_date: "2026-12-01T10:00:00Z",
          platforms: { "linux-x86_64": { url: `${base}/ostrel.tar.gz`, signature: packages.signature } },
        });
      response.setHeader("Content-Type", "application/json");
      if (encode) response.setHeader("Content-Encoding", "gzip");
      const body = encode ? gzipSync(description) : Buffer.from(description);
      response.setHeader("Content-Length", body.length);
      response.end(body);
    } else if (request.url === "/ostrel.tar.gz") {
      const body = state.tampered ? packages.tampered : packages.good;
      // The file itself, labelled gzip-coded for its suffix whatever the client accepts.
      if (state.gzip) response.setHeader("Content-Encoding", "gzip");
      response.setHeader("Content-Length", body.length);
      if (state.trickle) {
        let sent = 0;
        const drip = setInterval(() => response.write(body.subarray(sent, ++sent)), 1000);
        response.on("close", () => clearInterval(drip));
        return;
      }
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
