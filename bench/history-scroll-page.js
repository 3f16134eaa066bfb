// Measuring aids installed into the program's page by bench/history-scroll.mjs. They read the
// history view's commit list (the element with role "list" in a scroll-area viewport, rows of
// 32 px) and time it with the page's own clock.
(() => {
  const ROW = 32;
  const list = () => document.querySelector('[role="list"]');
  const viewport = () => list().closest('[data-slot="scroll-area-viewport"]');
  const loaded = () => Math.round(parseFloat(list().style.height || "0") / ROW);
  const { frame, afterNextPaint, emptyTasks } = window.__benchClock;
  const grown = (before, timeoutMs) =>
    new Promise((done, fail) => {
      const observer = new MutationObserver(() => {
        if (loaded() <= before) return;
        observer.disconnect();
        clearTimeout(timer);
        done(performance.now());
      });
      const timer = setTimeout(() => {
        observer.disconnect();
        fail(new Error(`no page after ${before} rows within ${timeoutMs} ms`));
      }, timeoutMs);
      observer.observe(list(), { attributes: true, attributeFilter: ["style"] });
    });

  // The script that handles a page's reply: the reply's task (its parse and the view's state
  // update) and the render task that puts the rows into the document, whose end a mutation
  // observer marks. A stream of empty tasks runs meanwhile: the page is idle while the program
  // answers, so the last empty task before the reply's task and the one between the two tasks
  // mark where each began. Wall time: a busy machine can lengthen it.
  async function measureAppendScript() {
    const before = loaded();
    await frame();
    await frame();
    const page = grown(before, 120000);
    viewport().scrollTop = viewport().scrollHeight;
    const stop = emptyTasks();
    const domAt = await page;
    const beats = stop();
    const k = beats.findLastIndex((beat) => beat < domAt);
    const renderTask = domAt - beats[k];
    const replyTask = beats[k] - beats[k - 1];
    await afterNextPaint();
    return { before, replyTask, renderTask, script: replyTask + renderTask };
  }

  // Scrolls to the end until `target` rows are loaded, as a user paging down would.
  async function loadUntil(target) {
    while (loaded() < target) {
      const before = loaded();
      const page = grown(before, 120000);
      viewport().scrollTop = viewport().scrollHeight;
      await page;
      await frame();
    }
    return loaded();
  }

  // One page appended by a scroll to the end: the time from the scroll event to the frame that
  // shows the new rows. (The benchmark reads the main thread's CPU time around this call.)
  async function measureAppend() {
    const before = loaded();
    await frame();
    await frame();
    let scrolledAt = null;
    viewport().addEventListener("scroll", () => (scrolledAt ??= performance.now()), { once: true });
    const page = grown(before, 120000);
    viewport().scrollTop = viewport().scrollHeight;
    const domAt = await page;
    const paintedAt = await afterNextPaint();
    return { before, after: loaded(), scrollToPainted: paintedAt - scrolledAt, scrollToDom: domAt - scrolledAt };
  }

  // Frame times while the list scrolls down by `pxPerFrame` each frame for `durationMs`.
  async function scrollFrames(pxPerFrame, durationMs, fromTop, scroller = viewport()) {
    const v = scroller;
    v.scrollTop = fromTop;
    await frame();
    await frame();
    // Script run by the scroll events themselves: from a capturing listener on the window, which
    // runs first, to a listener on the viewport added after the page's own, which runs last.
    let eventStart = 0;
    let eventScript = 0;
    const first = (event) => event.target === v && (eventStart = performance.now());
    const last = () => (eventScript += performance.now() - eventStart);
    window.addEventListener("scroll", first, true);
    v.addEventListener("scroll", last);
    const stamps = [];
    await new Promise((done) => {
      const step = (now) => {
        stamps.push(now);
        if (now - stamps[0] >= durationMs) return done();
        v.scrollTop += pxPerFrame;
        requestAnimationFrame(step);
      };
      requestAnimationFrame(step);
    });
    window.removeEventListener("scroll", first, true);
    v.removeEventListener("scroll", last);
    const deltas = stamps.slice(1).map((t, i) => t - stamps[i]);
    return { deltas, travelled: v.scrollTop - fromTop, eventScript };
  }

  // The baseline of an append's scroll: the same jump of 100 rows far from the end, where it
  // loads nothing. `prepareJump` puts the list in place first, outside the timed call.
  async function prepareJump() {
    viewport().scrollTop = Math.floor(viewport().scrollHeight / 2);
    await frame();
    await frame();
  }
  // Back to where a page leaves the list: its rows below the viewport's end.
  async function backToEnd() {
    viewport().scrollTop = viewport().scrollHeight - viewport().clientHeight - 100 * ROW;
    await frame();
    await frame();
  }
  async function measureJump() {
    let scrolledAt = null;
    viewport().addEventListener("scroll", () => (scrolledAt ??= performance.now()), { once: true });
    viewport().scrollTop += 100 * ROW;
    const paintedAt = await afterNextPaint();
    await frame();
    return { scrollToPainted: paintedAt - scrolledAt };
  }

  // The baseline of an append: the same page request made from the page without the view.
  async function measureBareRequest(targetPath, skip) {
    await frame();
    await frame();
    const start = performance.now();
    await window.__OSTREL__.invoke("get_commit_log", { targetPath, maxCount: 100, skip });
    const roundTrip = performance.now() - start;
    await afterNextPaint();
    return { roundTrip };
  }

  // The engine's own cost of scrolling: a plain list of static rows like the commit rows (all in
  // the document, no script), laid over the commit list's viewport and scrolled the same way.
  async function plainScrollFrames(pxPerFrame, durationMs) {
    const rect = viewport().getBoundingClientRect();
    const plain = document.createElement("div");
    Object.assign(plain.style, {
      position: "fixed", left: `${rect.left}px`, top: `${rect.top}px`, width: `${rect.width}px`,
      height: `${rect.height}px`, overflow: "auto", zIndex: 1000,
    });
    plain.className = "bg-background text-sm";
    const row = (i) =>
      `<div style="height:${ROW}px;display:grid;grid-template-columns:48px 5rem 1fr 8rem 6rem;` +
      `gap:1rem;padding:0 1rem;align-items:center"><span></span><code>${(i * 2654435761 >>> 0).toString(16)}</code>` +
      `<span style="overflow:hidden;white-space:nowrap;text-overflow:ellipsis">Commit message number ${i} of the plain list</span>` +
      `<span class="text-muted-foreground text-xs">Bench Author</span><span class="text-muted-foreground text-xs">2024-05-01</span></div>`;
    plain.innerHTML = Array.from({ length: 3000 }, (_, i) => row(i)).join("");
    document.body.append(plain);
    try {
      return await scrollFrames(pxPerFrame, durationMs, 0, plain);
    } finally {
      plain.remove();
    }
  }

  // The baseline of scrolling: frame times of the same page standing still.
  async function idleFrames(durationMs) {
    const stamps = [];
    await new Promise((done) => {
      const step = (now) => {
        stamps.push(now);
        if (now - stamps[0] >= durationMs) return done();
        requestAnimationFrame(step);
      };
      requestAnimationFrame(step);
    });
    return { deltas: stamps.slice(1).map((t, i) => t - stamps[i]) };
  }

  // Flips the graph toggle of the history view (the button titled "Toggle Graph").
  async function toggleGraph() {
    document.querySelector('button[title="Toggle Graph"]').click();
    await afterNextPaint();
  }

  window.__historyBench = { measureAppendScript, toggleGraph, plainScrollFrames, prepareJump, measureJump, backToEnd, loaded, loadUntil, measureAppend, scrollFrames, measureBareRequest, idleFrames };
})();
