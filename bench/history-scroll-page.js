// Measuring aids installed into the program's page by bench/history-scroll.mjs. They read the
// history view's commit list (the element with role "list" in a scroll-area viewport, rows of
// 32 px) and time it with the page's own clock.
(() => {
  const ROW = 32;
  const list = () => document.querySelector('[role="list"]');
  const viewport = () => list().closest('[data-slot="scroll-area-viewport"]');
  const loaded = () => Math.round(parseFloat(list().style.height || "0") / ROW);
  const frame = () => new Promise((done) => requestAnimationFrame(done));
  // Resolves after the next frame has been drawn: a task queued from a frame runs after it.
  const afterNextPaint = () =>
    new Promise((done) =>
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => done(performance.now());
        channel.port2.postMessage(0);
      }),
    );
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

  // The main thread's busy time, read from a stream of empty tasks: between two of them something
  // else ran. A stretch that holds a frame's start counts as script up to the frame and as
  // rendering (frame callbacks, style, layout, paint) after it.
  function busyProbe() {
    const beats = [];
    const frames = [];
    let running = true;
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      beats.push(performance.now());
      if (running) channel.port2.postMessage(0);
    };
    const tick = () => {
      frames.push(performance.now());
      if (running) requestAnimationFrame(tick);
    };
    channel.port2.postMessage(0);
    requestAnimationFrame(tick);
    return {
      stop(from, to, quietMs = 0.25) {
        running = false;
        let script = 0, render = 0, longest = 0;
        let f = 0;
        for (let i = 1; i < beats.length; i++) {
          const [start, end] = [beats[i - 1], beats[i]];
          if (end <= from || start >= to || end - start < quietMs) continue;
          while (f < frames.length && frames[f] < start) f++;
          const frameStart = f < frames.length && frames[f] < end ? frames[f] : end;
          script += frameStart - start;
          render += end - frameStart;
          longest = Math.max(longest, end - start);
        }
        return { script, render, longest };
      },
    };
  }

  // One page appended by a scroll to the end: script and rendering time on the main thread, and
  // the time from the scroll event to the frame that shows the new rows.
  async function measureAppend() {
    const before = loaded();
    await frame();
    await frame();
    const probe = busyProbe();
    let scrolledAt = null;
    viewport().addEventListener("scroll", () => (scrolledAt ??= performance.now()), { once: true });
    const page = grown(before, 120000);
    viewport().scrollTop = viewport().scrollHeight;
    const domAt = await page;
    const paintedAt = await afterNextPaint();
    const busy = probe.stop(scrolledAt, paintedAt);
    return { before, after: loaded(), scrollToPainted: paintedAt - scrolledAt, scrollToDom: domAt - scrolledAt, ...busy };
  }

  // Frame times while the list scrolls down by `pxPerFrame` each frame for `durationMs`.
  async function scrollFrames(pxPerFrame, durationMs, fromTop) {
    const v = viewport();
    v.scrollTop = fromTop;
    await frame();
    await frame();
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
    const deltas = stamps.slice(1).map((t, i) => t - stamps[i]);
    return { deltas, travelled: v.scrollTop - fromTop, rows: loaded() };
  }

  async function commandRoundTrip(targetPath, skip) {
    const start = performance.now();
    await window.__OSTREL__.invoke("get_commit_log", { targetPath, maxCount: 100, skip });
    return performance.now() - start;
  }

  window.__historyBench = { loaded, loadUntil, measureAppend, scrollFrames, commandRoundTrip };
})();
