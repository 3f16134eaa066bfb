// CPU time of the program's web page process, read from the kernel's per-thread accounting: a
// busy machine lengthens wall times much more than these.
import { readFileSync, readdirSync } from "node:fs";
import { listeningSockets } from "../e2e/support/app.mjs";

// CPU time in ms that a thread has run, from the kernel's scheduler statistics (ns).
export const threadCpuMs = (pid, tid) => Number(readFileSync(`/proc/${pid}/task/${tid}/schedstat`, "utf8").split(" ")[0]) / 1e6;
// A thread may end between listing and reading: it then counts as nothing (the run went on).
const endedAsNothing = (read) => { try { return read(); } catch { return 0; } };
export const processCpuMs = (pid) =>
  readdirSync(`/proc/${pid}/task`).reduce((sum, tid) => sum + endedAsNothing(() => threadCpuMs(pid, tid)), 0);
// The web page's process among the program's descendants.
export function webProcessOf(pid) {
  const found = listeningSockets(pid).pids.find((p) => {
    try { return readFileSync(`/proc/${p}/comm`, "utf8").startsWith("WebKitWebProces"); } catch { return false; }
  });
  if (!found) throw new Error("no web process found below the program");
  return found;
}
