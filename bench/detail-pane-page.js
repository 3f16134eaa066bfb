// Measuring aids installed into the program's page by bench/detail-pane.mjs. They drive the
// history view's commit list and its commit detail pane (rows carry data-file-path, in a
// scroll-area viewport) and time them with the page's own clock.
(() => {
  const { frame, afterNextPaint, emptyTasks } = window.__benchClock;
  const settle = async () => {
    await frame();
    await frame();
  };
  const paneTitle = () => document.querySelector("h3")?.textContent ?? "";
  const fileRows = () => document.querySelectorAll("[data-file-path]");
  const fileViewport = () => fileRows()[0].closest('[data-slot="scroll-area-viewport"]');
  const commitRow = (message) =>
    [...document.querySelectorAll("[data-hash] span.truncate")].find((s) => s.textContent === message);
  const sidebarButton = (text) =>
    [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === text);

  // The longest task of the page's own: empty tasks run beside whatever is measured, and the
  // widest gap between two of them (or the start and the end) is the longest task.
  function taskGaps() {
    const start = performance.now();
    const stop = emptyTasks();
    return () => {
      const beats = [start, ...stop(), performance.now()];
      return Math.max(...beats.slice(1).map((t, i) => t - beats[i]));
    };
  }

  const until = (test, timeoutMs, what) =>
    new Promise((done, fail) => {
      if (test()) return done(performance.now());
      const observer = new MutationObserver(() => {
        if (!test()) return;
        observer.disconnect();
        clearTimeout(timer);
        done(performance.now());
      });
      const timer = setTimeout(() => {
        observer.disconnect();
        fail(new Error(`${what} not shown within ${timeoutMs} ms`));
      }, timeoutMs);
      observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
    });

  // Opens a detail with a press (a commit row's click, or the sidebar's button) and times it to
  // the frame that shows the pane's title and first file, with the longest task meanwhile.
  async function open(press, title, firstFile) {
    await settle();
    const longest = taskGaps();
    const start = performance.now();
    press();
    const domAt = await until(
      () => paneTitle() === title && document.querySelector(`[data-file-path="${firstFile}"]`) !== null,
      120000,
      title,
    );
    const paintedAt = await afterNextPaint();
    return { toDom: domAt - start, toPainted: paintedAt - start, longestTask: longest(), rows: fileRows().length };
  }
  const openCommit = (message, firstFile) => open(() => commitRow(message).click(), message, firstFile);
  const openWorkingTree = (title, firstFile) => open(() => sidebarButton(title).click(), title, firstFile);

  // How the page answers once the pane is shown: the longest task in the next half second; a
  // scroll of the file list by one screen and one to its end, each to the frame that shows the
  // rows; and, with checkboxes, a click on select-all, on "Discard Selected" with every file
  // ticked (to the shown confirmation, then cancelled) and on a row's checkbox, each to its frame.
  async function answers(lastFile) {
    const idle = taskGaps();
    await new Promise((done) => setTimeout(done, 500));
    const result = { idleLongestTask: idle() };
    const timed = async (act, shown = () => true) => {
      await settle();
      const start = performance.now();
      act();
      await until(shown, 120000, "the change");
      return (await afterNextPaint()) - start;
    };
    const viewport = fileViewport();
    result.scrollScreen = await timed(() => (viewport.scrollTop += viewport.clientHeight));
    result.scrollEnd = await timed(
      () => (viewport.scrollTop = viewport.scrollHeight),
      () => document.querySelector(`[data-file-path="${lastFile}"]`) !== null,
    );
    const selectAll = document.getElementById("select-all-files");
    if (selectAll) {
      const state = () => selectAll.dataset.state;
      const before = state();
      result.selectAll = await timed(() => selectAll.click(), () => state() !== before);
      const dialog = () => document.querySelector('[role="dialog"]');
      const discardAll = [...document.querySelectorAll("button")].find((b) => /^Discard Selected \(\d+\)$/.test(b.textContent.trim()));
      result.confirmation = await timed(() => discardAll.click(), () => dialog() !== null);
      [...dialog().querySelectorAll("button")].find((b) => b.textContent.trim() === "Cancel").click();
      await until(() => dialog() === null, 120000, "the closed confirmation");
      const box = document.querySelector(`[data-file-path="${lastFile}"] [role="checkbox"]`);
      const boxBefore = box.dataset.state;
      result.tick = await timed(() => box.click(), () => box.dataset.state !== boxBefore);
      // Clear the selection for the next round; the box shows its state only after React's render.
      for (let i = 0; i < 2 && state() !== "unchecked"; i++) {
        const shown = state();
        selectAll.click();
        await until(() => state() !== shown, 120000, "the cleared selection");
      }
    }
    viewport.scrollTop = 0;
    await settle();
    return result;
  }

  // Round trip of the same request made from the page without the view.
  async function bareRequest(command, args) {
    await settle();
    const start = performance.now();
    await window.__OSTREL__.invoke(command, args);
    const roundTrip = performance.now() - start;
    await afterNextPaint();
    return { roundTrip };
  }

  window.__detailBench = { openCommit, openWorkingTree, answers, bareRequest, paneTitle };
})();
