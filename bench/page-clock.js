// The page's own clock for the benchmarks' measuring aids, installed before them
// (installMeasuringAids in bench/history-repo.mjs) as window.__benchClock.
(() => {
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
  // A stream of empty tasks from now on: the gaps between them are the page's own tasks. The
  // function returned ends the stream and gives the time of each empty task.
  function emptyTasks() {
    const beats = [];
    let running = true;
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      beats.push(performance.now());
      if (running) channel.port2.postMessage(0);
    };
    channel.port2.postMessage(0);
    return () => {
      running = false;
      return beats;
    };
  }
  window.__benchClock = { frame, afterNextPaint, emptyTasks };
})();
