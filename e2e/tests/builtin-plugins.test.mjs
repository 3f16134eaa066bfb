// The framework's built-in plugins end to end: every plugin command that the window's
// capability grants, called through the real bridge, answers with its real result or a
// clear error; bad arguments are refused by name and the program keeps answering.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join, posix, resolve as resolvePath } from "node:path";
import { after, before, describe, test } from "node:test";
import { artifacts, invoke, makeWorld, repoRoot, sleep, startDriven, stop } from "../support/app.mjs";
import { busCall, hasBusOwner, waitFor } from "../support/desktop.mjs";

// The capability resolved as the build does: permission sets expanded, allow-<command>
// taken as plugin:<plugin>|<command>, scope permissions granting no command.
function grantedKeys() {
  const catalogue = JSON.parse(readFileSync(join(repoRoot, "src/framework/permissions.json"), "utf8"));
  const capability = JSON.parse(readFileSync(join(repoRoot, "manifest/capabilities/main-window.json"), "utf8"));
  const keys = new Set();
  const grant = (id) => {
    const cut = id.lastIndexOf(":");
    const [manifest, permission] = [id.slice(0, cut), id.slice(cut + 1)];
    const entry = catalogue[manifest];
    if (entry[permission]) {
      for (const member of entry[permission]) grant(member.includes(":") ? member : `${manifest}:${member}`);
    } else if (permission.startsWith("allow-") && !entry.scopes?.[permission]) {
      keys.add(`plugin:${manifest.replace(/^core:/, "")}|${permission.slice(6).replaceAll("-", "_")}`);
    }
  };
  capability.permissions.forEach(grant);
  return keys;
}

const icon32 = join(repoRoot, "manifest/icons/32x32.png");
const red2x2 = Array.from({ length: 4 }, () => [255, 0, 0, 255]).flat();
const pageTray = (pid) => `org.kde.StatusNotifierItem-${pid}-2`;
const trayPath = "/StatusNotifierItem/2";

describe("the built-in plugins through the real bridge", () => {
  let world, app;
  const made = {}; // resource ids and values the rows hand on
  const resolved = (value) => (reply) => assert.deepEqual(reply, { settled: "resolved", value });
  const resolvedWith = (check) => (reply) => {
    assert.equal(reply.settled, "resolved", JSON.stringify(reply));
    check(reply.value);
  };
  const rejected = (pattern) => (reply) => {
    assert.equal(reply.settled, "rejected", JSON.stringify(reply));
    assert.equal(typeof reply.error, "string");
    assert.match(reply.error, pattern);
  };
  const notOnLinux = (key, system) =>
    rejected(new RegExp(`^Command ${key.replace(/[|]/g, "\\|")} is not available on Linux: it belongs to ${system}$`));
  // Settles with anything but "not found" (commands whose behaviour other tests cover).
  const served = (reply) => {
    if (reply.settled === "rejected") assert.doesNotMatch(String(reply.error), /not found/);
  };
  const isPoint = (p) => assert.ok(Number.isInteger(p.x) && Number.isInteger(p.y), JSON.stringify(p));
  const pageEvents = () => app.driver.executeScript("return window.__events");

  before(async () => {
    world = makeWorld();
    app = await startDriven(world);
    await app.driver.executeScript(
      'window.__events = []; addEventListener("ostrel:event", (e) => window.__events.push(e.detail))');
  });
  after(async () => {
    await app?.driver.quit().catch(() => {});
    if (app) await stop(app.child);
  });

  // [key, args (or a function of what earlier rows made), check of the reply]
  const rows = () => {
    const configHome = world.env.XDG_CONFIG_HOME ?? join(world.home, ".config");
    const monitor = {
      name: made.monitor?.name ?? null,
      size: { width: 1920, height: 1080 },
      position: { x: 0, y: 0 },
      workArea: { position: { x: 0, y: 0 }, size: { width: 1920, height: 1080 } },
      scaleFactor: 1,
    };
    return [
      // window: state reads of the calling window (and by label)
      ["plugin:window|get_all_windows", {}, resolved(["main"])],
      ["plugin:window|scale_factor", { label: "main" }, resolved(1)],
      ["plugin:window|inner_position", {}, resolvedWith(isPoint)],
      ["plugin:window|outer_position", {}, resolvedWith(isPoint)],
      ["plugin:window|inner_size", {}, resolved({ width: 1280, height: 720 })],
      ["plugin:window|outer_size", {}, resolvedWith((s) => assert.ok(s.width >= 1280 && s.height >= 720))],
      ["plugin:window|is_fullscreen", {}, resolved(false)],
      ["plugin:window|is_minimized", {}, resolved(false)],
      ["plugin:window|is_maximized", {}, resolved(false)],
      ["plugin:window|is_focused", {}, resolvedWith((v) => assert.equal(typeof v, "boolean"))],
      ["plugin:window|is_decorated", {}, resolved(true)],
      ["plugin:window|is_resizable", {}, resolved(true)],
      ["plugin:window|is_maximizable", {}, resolved(true)],
      ["plugin:window|is_minimizable", {}, resolved(true)],
      ["plugin:window|is_closable", {}, resolved(true)],
      ["plugin:window|is_visible", {}, resolved(true)],
      ["plugin:window|is_enabled", {}, resolved(true)],
      ["plugin:window|title", {}, resolved("Ostrel v0.7.1")],
      ["plugin:window|current_monitor", {}, resolvedWith((m) => {
        made.monitor = m;
        assert.deepEqual(m, { ...monitor, name: m.name });
      })],
      ["plugin:window|primary_monitor", {}, resolvedWith((m) => m === null || assert.deepEqual(m, made.monitor))],
      ["plugin:window|monitor_from_point", { x: 100, y: 100 }, resolvedWith((m) => assert.deepEqual(m, made.monitor))],
      ["plugin:window|available_monitors", {}, resolvedWith((list) => assert.deepEqual(list, [made.monitor]))],
      ["plugin:window|cursor_position", {}, resolvedWith(isPoint)],
      ["plugin:window|theme", {}, resolvedWith((t) => assert.ok(["light", "dark"].includes(t), t))],
      ["plugin:window|is_always_on_top", {}, resolved(false)],
      ["plugin:window|activity_name", {}, notOnLinux("plugin:window|activity_name", "Android")],
      ["plugin:window|scene_identifier", {}, notOnLinux("plugin:window|scene_identifier", "iOS")],
      ["plugin:window|internal_toggle_maximize", {}, resolved(null)],
      // web view
      ["plugin:webview|get_all_webviews", {}, resolved([{ windowLabel: "main", label: "main" }])],
      ["plugin:webview|webview_position", {}, resolved({ x: 0, y: 0 })],
      ["plugin:webview|webview_size", {}, resolved({ width: 1280, height: 720 })],
      ["plugin:webview|internal_toggle_devtools", {}, resolved(null)],
      // app
      ["plugin:app|version", {}, resolved("0.7.1")],
      ["plugin:app|name", {}, resolved("Ostrel")],
      ["plugin:app|framework_version", {}, resolved("0.7.1")],
      ["plugin:app|identifier", {}, resolved("com.fenmarsh.ostrel")],
      ["plugin:app|bundle_type", {}, resolved(null)],
      ["plugin:app|register_listener", { event: "back", handler: 1 }, notOnLinux("plugin:app|register_listener", "Android")],
      ["plugin:app|remove_listener", { event: "back", id: 1 }, notOnLinux("plugin:app|remove_listener", "Android")],
      ["plugin:app|supports_multiple_windows", {}, resolved(true)],
      // path: the page's helpers agree with Node's own
      ["plugin:path|resolve_directory", { directory: 21 }, resolved(world.home)],
      ["plugin:path|resolve", { paths: ["a", "../b", "c/"] }, resolved(resolvePath("a", "../b", "c/"))],
      ["plugin:path|normalize", { path: "/x//y/../z/./" }, resolved(posix.normalize("/x//y/../z/./"))],
      ["plugin:path|join", { paths: ["x", "", "../y", "z.tar.gz"] }, resolved(posix.join("x", "", "../y", "z.tar.gz"))],
      ["plugin:path|dirname", { path: "/x/y/" }, resolved(posix.dirname("/x/y/"))],
      ["plugin:path|extname", { path: "a/b.tar.gz" }, resolved(posix.extname("a/b.tar.gz"))],
      ["plugin:path|basename", { path: "a/b.tar.gz", ext: ".gz" }, resolved(posix.basename("a/b.tar.gz", ".gz"))],
      ["plugin:path|is_absolute", { path: "rel/x" }, resolved(false)],
      // event: what the page emits reaches its listeners as DOM events
      ["plugin:event|listen", { event: "e2e-ping", target: { kind: "Any" }, handler: 7 },
        resolvedWith((id) => assert.ok(Number.isInteger((made.eventId = id))))],
      ["plugin:event|emit", { event: "e2e-ping", payload: { n: 1 } }, resolved(null)],
      ["plugin:event|emit_to", { target: { kind: "Window", label: "main" }, event: "e2e-ping", payload: 2 }, resolved(null)],
      ["plugin:event|unlisten", () => ({ event: "e2e-ping", eventId: made.eventId }), resolved(null)],
      // image
      ["plugin:image|new", { rgba: red2x2, width: 2, height: 2 }, resolvedWith((rid) => (made.red = rid))],
      ["plugin:image|from_bytes", { bytes: Array.from(readFileSync(icon32)) }, resolvedWith((rid) => (made.fromBytes = rid))],
      ["plugin:image|from_path", { path: icon32 }, resolvedWith((rid) => (made.fromPath = rid))],
      ["plugin:image|rgba", () => ({ rid: made.red }), resolved(red2x2)],
      ["plugin:image|size", () => ({ rid: made.fromPath }), resolved({ width: 32, height: 32 })],
      // menu
      ["plugin:menu|new", { kind: "MenuItem", options: { id: "open", text: "Open", accelerator: "CmdOrCtrl+O" } },
        resolvedWith(([rid, id]) => { assert.equal(id, "open"); made.open = rid; })],
      ["plugin:menu|append", () => ({ rid: made.menu, kind: "Menu", items: [[made.separator, "Predefined"], [made.submenu, "Submenu"]] }), resolved(null)],
      ["plugin:menu|prepend", () => ({ rid: made.menu, kind: "Menu", items: [[made.picture, "Icon"]] }), resolved(null)],
      ["plugin:menu|insert", () => ({ rid: made.menu, kind: "Menu", items: [made.open, "MenuItem"], position: 1 }), resolved(null)],
      ["plugin:menu|items", () => ({ rid: made.menu, kind: "Menu" }), resolvedWith((items) =>
        assert.deepEqual(items.map(([, id, kind]) => [id, kind]),
          [["pic", "Icon"], ["open", "MenuItem"], ["save", "MenuItem"], [String(made.separator), "Predefined"], ["more", "Submenu"]]))],
      ["plugin:menu|get", () => ({ rid: made.menu, kind: "Menu", id: "more" }), resolvedWith((item) => assert.deepEqual(item, [made.submenu, "more", "Submenu"]))],
      ["plugin:menu|remove", () => ({ rid: made.menu, kind: "Menu", item: [made.open, "MenuItem"] }), resolved(null)],
      ["plugin:menu|remove_at", () => ({ rid: made.menu, kind: "Menu", position: 0 }), resolvedWith((item) => assert.deepEqual(item, [made.picture, "pic", "Icon"]))],
      ["plugin:menu|text", () => ({ rid: made.save, kind: "MenuItem" }), resolved("Save")],
      ["plugin:menu|set_text", () => ({ rid: made.save, kind: "MenuItem", text: "Save All" }), resolved(null)],
      ["plugin:menu|is_enabled", () => ({ rid: made.save, kind: "MenuItem" }), resolved(true)],
      ["plugin:menu|set_enabled", () => ({ rid: made.open, kind: "MenuItem", enabled: false }), resolved(null)],
      ["plugin:menu|set_accelerator", () => ({ rid: made.save, kind: "MenuItem", accelerator: "Ctrl+Shift+S" }), resolved(null)],
      ["plugin:menu|is_checked", () => ({ rid: made.wrap, kind: "Check" }), resolved(true)],
      ["plugin:menu|set_checked", () => ({ rid: made.wrap, kind: "Check", checked: false }), resolved(null)],
      ["plugin:menu|set_icon", () => ({ rid: made.picture, kind: "Icon", icon: made.fromBytes }), resolved(null)],
      ["plugin:menu|create_default", {}, resolvedWith(([rid, id]) => { made.defaultMenu = rid; assert.equal(typeof id, "string"); })],
      ["plugin:menu|set_as_app_menu", () => ({ rid: made.defaultMenu, kind: "Menu" }), resolved(null)],
      ["plugin:menu|set_as_window_menu", () => ({ rid: made.menu, kind: "Menu" }), resolvedWith((previous) => assert.deepEqual(previous, [made.defaultMenu, String(made.defaultMenu)]))],
      ["plugin:menu|popup", () => ({ rid: made.menu, kind: "Menu", at: { Logical: { x: 40, y: 40 } } }), resolved(null)],
      ["plugin:menu|set_as_windows_menu_for_nsapp", () => ({ rid: made.submenu, kind: "Submenu" }), notOnLinux("plugin:menu|set_as_windows_menu_for_nsapp", "macOS")],
      ["plugin:menu|set_as_help_menu_for_nsapp", () => ({ rid: made.submenu, kind: "Submenu" }), notOnLinux("plugin:menu|set_as_help_menu_for_nsapp", "macOS")],
      // tray: a second item on the session bus beside the program's own
      ["plugin:tray|new", () => ({ options: { id: "e2e-tray", icon: made.red, tooltip: "E2E tray", menu: [made.menu, "Menu"] } }),
        resolvedWith(([rid, id]) => { assert.equal(id, "e2e-tray"); made.tray = rid; })],
      ["plugin:tray|get_by_id", { id: "e2e-tray" }, resolvedWith((rid) => assert.equal(rid, made.tray))],
      ["plugin:tray|set_icon", () => ({ rid: made.tray, icon: made.fromPath }), resolved(null)],
      ["plugin:tray|set_menu", () => ({ rid: made.tray, menu: [made.menu, "Menu"] }), resolved(null)],
      ["plugin:tray|set_tooltip", () => ({ rid: made.tray, tooltip: "E2E tooltip" }), resolved(null)],
      ["plugin:tray|set_title", () => ({ rid: made.tray, title: "E2E title" }), resolved(null)],
      ["plugin:tray|set_visible", () => ({ rid: made.tray, visible: true }), resolved(null)],
      ["plugin:tray|set_temp_dir_path", () => ({ rid: made.tray, path: world.base }), resolved(null)],
      ["plugin:tray|set_icon_as_template", () => ({ rid: made.tray, asTemplate: true }), notOnLinux("plugin:tray|set_icon_as_template", "macOS")],
      ["plugin:tray|set_icon_with_as_template", () => ({ rid: made.tray, icon: made.red, asTemplate: true }), notOnLinux("plugin:tray|set_icon_with_as_template", "macOS")],
      ["plugin:tray|set_show_menu_on_left_click", () => ({ rid: made.tray, onLeft: true }), notOnLinux("plugin:tray|set_show_menu_on_left_click", "macOS and Windows")],
      ["plugin:tray|remove_by_id", { id: "e2e-tray-missing" }, rejected(/^there is no tray icon with id "e2e-tray-missing"$/)],
      // resources: a closed image is gone
      ["plugin:resources|close", () => ({ rid: made.red }), resolved(null)],
      // opener, update client and automation bridge: served by their own plugins
      ["plugin:opener|open_url", { url: "file:///etc/passwd" }, rejected(/Not allowed to open url/)],
      ["plugin:opener|reveal_item_in_dir", {}, rejected(/path/)],
      ["plugin:updater|check", {}, served],
      ["plugin:updater|download", {}, served],
      ["plugin:updater|install", {}, served],
      ["plugin:updater|download_and_install", {}, served],
      ["plugin:automation|execute", {}, rejected(/scripts are run by the automation endpoint/)],
      ["plugin:automation|log_frontend", { message: "from the plugin table" }, resolved(null)],
      ["plugin:automation|debug_plugin", {}, resolved({ plugin: "automation", windows: 1 })],
      ["plugin:automation|get_active_window_label", {}, resolved("main")],
      ["plugin:automation|get_window_states", {}, resolved([{ label: "main", visible: true, minimized: false }])],
      ["plugin:automation|list_windows", {}, resolved(["main"])],
    ];
  };

  // Items the menu rows use, made before the table (their `new` calls are in it once).
  const menuParts = [
    ["save", { kind: "MenuItem", options: { id: "save", text: "Save" } }],
    ["wrap", { kind: "Check", options: { id: "wrap", text: "Wrap lines", checked: true } }],
    ["separator", { kind: "Predefined", options: { item: "Separator" } }],
  ];

  test("every one of the 104 granted keys answers with its result or a clear error", async () => {
    const table = rows();
    assert.deepEqual(new Set(table.map(([key]) => key)), grantedKeys());
    assert.equal(table.length, 104);
    for (const [name, args] of menuParts) {
      const reply = await invoke(app.driver, "plugin:menu|new", args);
      assert.equal(reply.settled, "resolved", JSON.stringify(reply));
      made[name] = reply.value[0];
    }
    for (const [key, args, check] of table) {
      if (key === "plugin:menu|append") await makeMenuHolders();
      const reply = await invoke(app.driver, key, typeof args === "function" ? args() : args);
      try {
        check(reply);
      } catch (error) {
        error.message = `${key}: ${error.message}`;
        throw error;
      }
    }
    assert.deepEqual(await invoke(app.driver, "plugin:image|size", { rid: made.red }),
      { settled: "rejected", error: `there is no image with resource id ${made.red}` });
  });

  // The icon item, submenu and menu that append and the later rows work on.
  async function makeMenuHolders() {
    const make = async (args) => {
      const reply = await invoke(app.driver, "plugin:menu|new", args);
      assert.equal(reply.settled, "resolved", JSON.stringify(reply));
      return reply.value[0];
    };
    made.picture = await make({ kind: "Icon", options: { id: "pic", text: "Picture", icon: made.red } });
    made.submenu = await make({ kind: "Submenu", options: { id: "more", text: "More", items: [[made.wrap, "Check"]] } });
    made.menu = await make({ kind: "Menu", options: { id: "bar", items: [[made.save, "MenuItem"]] } });
  }

  test("emitted events reached the listener until it stopped listening", async () => {
    await app.driver.executeScript('return window.__OSTREL__.invoke("plugin:event|emit", { event: "e2e-ping", payload: "late" })');
    await sleep(300);
    assert.deepEqual(await pageEvents(), [
      { event: "e2e-ping", id: made.eventId, handler: 7, payload: { n: 1 } },
      { event: "e2e-ping", id: made.eventId, handler: 7, payload: 2 },
    ]);
  });

  test("the page's tray icon is on the bus and its menu clicks reach the page", async () => {
    const item = pageTray(app.child.pid);
    assert.ok(hasBusOwner(item), `${item} is on the bus`);
    const property = (name) =>
      busCall(item, trayPath, "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem", name);
    assert.match(property("Title"), /E2E title/);
    assert.match(property("ToolTip"), /E2E tooltip/);
    assert.match(property("Status"), /Active/);
    const layout = busCall(item, `${trayPath}/menu`, "com.canonical.dbusmenu.GetLayout", "0", "int32 -1", "@as []");
    assert.match(layout, /'label': <'Save All'>/);
    assert.match(layout, /'label': <'Wrap lines'>/);
    await app.driver.executeScript(
      'window.__events = []; return window.__OSTREL__.invoke("plugin:event|listen", { event: "ostrel://menu", handler: 9 })');
    const save = [...layout.matchAll(/<\((\d+), \{[^}]*'label': <'Save All'>/g)][0][1];
    busCall(item, `${trayPath}/menu`, "com.canonical.dbusmenu.Event", save, "clicked", "<int32 0>", "uint32 0");
    const events = await waitFor("the menu event in the page", async () => {
      const got = await pageEvents();
      return got.length ? got : null;
    });
    assert.deepEqual(events.map((e) => [e.event, e.payload]), [["ostrel://menu", { id: "save" }]]);

    assert.deepEqual(await invoke(app.driver, "plugin:tray|remove_by_id", { id: "e2e-tray" }), { settled: "resolved", value: null });
    await waitFor("the tray item to leave the bus", () => !hasBusOwner(item));
    assert.deepEqual(await invoke(app.driver, "plugin:tray|get_by_id", { id: "e2e-tray" }), { settled: "resolved", value: null });
  });

  test("the window shows the page's menu bar above the page, which still renders, and the popup menu", async () => {
    const [position, size, inner] = await Promise.all(
      ["plugin:webview|webview_position", "plugin:webview|webview_size", "plugin:window|inner_size"].map(
        async (key) => (await invoke(app.driver, key, {})).value));
    assert.deepEqual(size, { width: 1280, height: 720 });
    assert.equal(position.x, 0);
    assert.ok(position.y > 10, `the bar is ${position.y} pixels high`);
    assert.deepEqual(inner, { width: 1280, height: 720 + position.y });
    // The popup of the table's row, at 40,40 of the page, as the X server has it.
    const windows = execFileSync("xwininfo", ["-root", "-children"], { encoding: "utf8" });
    assert.match(windows, new RegExp(`"ostrel": \\("ostrel" "Ostrel"\\)\\s+\\d+x\\d+\\+40\\+${40 + position.y}\\s`));
    // The accessibility bridge may warn that no a11y bus runs in the test session; that is not ours.
    const warnings = app.child.output.split("\n").filter((line) => /WARNING|CRITICAL/.test(line));
    assert.deepEqual(warnings.filter((line) => !/a11y bus|accessibility bus/.test(line)), []);
    const shot = await app.driver.takeScreenshot();
    mkdirSync(artifacts, { recursive: true });
    writeFileSync(join(artifacts, "page-under-menu-bar.png"), shot, "base64");
    assert.ok(await app.driver.executeScript('return document.querySelector("#root").childElementCount > 0'));
  });

  test("bad arguments are refused by name", async () => {
    const fifo = join(world.base, "a-pipe");
    execFileSync("mkfifo", [fifo]);
    const cases = [
      ["plugin:path|join", {}, "invalid args `paths` for command `plugin:path|join`: missing required key paths"],
      ["plugin:path|join", { paths: ["a", 3] }, "invalid args `paths` for command `plugin:path|join`: expected an array of strings, found integer"],
      ["plugin:path|normalize", "byte body", "invalid args `path` for command `plugin:path|normalize`: the call carries no argument object"],
      ["plugin:path|resolve_directory", { directory: 99 }, "invalid args `directory` for command `plugin:path|resolve_directory`: expected a base folder number from 1 to 23, got 99"],
      ["plugin:window|title", { label: "nobody" }, 'there is no window labelled "nobody"'],
      ["plugin:window|monitor_from_point", { x: "1", y: 2 }, "invalid args `x` for command `plugin:window|monitor_from_point`: expected a number, got string"],
      ["plugin:event|listen", { event: "two words", handler: 1 }, "invalid args `event` for command `plugin:event|listen`: an event name holds only letters, digits, '-', '/', ':' and '_'"],
      ["plugin:event|emit_to", { event: "x", target: { kind: "Everyone" } }, "invalid args `target` for command `plugin:event|emit_to`: unknown target kind Everyone"],
      ["plugin:image|new", { rgba: [1, 2, 3], width: 1, height: 1 }, "invalid args `rgba` for command `plugin:image|new`: expected width × height × 4 = 4 bytes, got 3"],
      ["plugin:image|new", { rgba: [256, 0, 0, 0], width: 1, height: 1 }, "invalid args `rgba` for command `plugin:image|new`: expected an array of bytes, found 256"],
      ["plugin:image|from_bytes", { bytes: [137, 80, 78, 71] }, "the data is not a whole PNG image"],
      ["plugin:image|from_path", { path: fifo }, `the image file ${fifo} is not a readable regular file of at most 64 MiB`],
      ["plugin:image|from_path", { path: join(world.base, "missing.png") }, `cannot read the image file ${join(world.base, "missing.png")}`],
      ["plugin:image|size", { rid: 4000000000 }, "there is no image with resource id 4000000000"],
      ["plugin:menu|new", { kind: "Gadget" }, "invalid args `kind` for command `plugin:menu|new`: unknown menu kind Gadget"],
      ["plugin:menu|new", { kind: "Predefined", options: { item: "Services" } }, "the predefined menu item Services is not available on Linux"],
      ["plugin:menu|append", () => ({ rid: made.submenu, kind: "Submenu", items: [made.submenu, "Submenu"] }), "a menu cannot hold itself"],
      ["plugin:menu|text", () => ({ rid: made.save, kind: "Check" }), `the menu item with resource id ${made.save} is a MenuItem, not a Check`],
      ["plugin:menu|set_accelerator", () => ({ rid: made.save, kind: "MenuItem", accelerator: "Ctrl+Nope+S" }), "invalid args `accelerator` for command `plugin:menu|set_accelerator`: not an accelerator: Ctrl+Nope+S"],
      ["plugin:tray|set_title", () => ({ rid: made.save, title: "x" }), `there is no tray icon with resource id ${made.save}`],
      ["plugin:resources|close", { rid: 4000000000 }, "resource id 4000000000 is invalid"],
    ];
    for (const [key, args, error] of cases) {
      const reply = args === "byte body"
        ? await app.driver.executeScript(
          `return window.__OSTREL__.invoke("${key}", new Uint8Array([1])).then(
             (value) => ({ settled: "resolved", value }), (error) => ({ settled: "rejected", error }))`)
        : await invoke(app.driver, key, typeof args === "function" ? args() : args);
      assert.deepEqual(reply, { settled: "rejected", error }, key);
    }
  });

  test("a page loaded anew starts without the listeners of the one before", async () => {
    await invoke(app.driver, "plugin:event|listen", { event: "e2e-reload", handler: 1 });
    await app.driver.executeScript("location.reload()");
    await app.driver.wait(() => app.driver.executeScript(
      'return document.readyState === "complete" && !!window.__OSTREL__ && !window.__events').catch(() => false), 15000);
    await app.driver.executeScript(
      'window.__events = []; addEventListener("ostrel:event", (e) => window.__events.push(e.detail))');
    await invoke(app.driver, "plugin:event|listen", { event: "e2e-reload", handler: 1 });
    await invoke(app.driver, "plugin:event|emit", { event: "e2e-reload", payload: "once" });
    await waitFor("the event", async () => (await pageEvents()).length > 0);
    await sleep(300);
    assert.deepEqual((await pageEvents()).map((e) => e.payload), ["once"]);
  });

  test("the program still answers afterwards", async () => {
    assert.deepEqual(await invoke(app.driver, "get_app_version"), { settled: "resolved", value: "0.7.1" });
    assert.deepEqual(await invoke(app.driver, "plugin:app|name"), { settled: "resolved", value: "Ostrel" });
    assert.equal(app.child.exitCode, null);
  });
});
