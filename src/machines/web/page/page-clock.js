// The machine's clock: the page's time less the spells the tab was hidden,
// and the program's sleeps on it. The program lends the page its thread in
// every sleep; it is woken at its time, or early when the page has news.

let hiddenSince = document.hidden ? performance.now() : null;
let hiddenMs = 0;
let sleeper = null;  // { until, wakeUp, timer }

export function machineMs() {
  return (hiddenSince !== null ? hiddenSince : performance.now()) - hiddenMs;
}

export function sleepUntil(until, wakeUp) {
  sleeper = { until, wakeUp, timer: 0 };
  arm();
}

function arm() {
  if (!sleeper) return;
  clearTimeout(sleeper.timer);
  if (hiddenSince !== null) return;  // the clock stands still
  const left = sleeper.until - machineMs();
  if (left <= 0) return wake();
  sleeper.timer = setTimeout(arm, Math.ceil(left));
}

// The program goes on in a task of its own rather than in the timer's:
// browsers count a timer set in a timer's callback as nested, and stretch a
// nested timer of under 4 ms to 4 ms, which made a frame that ended just
// after a wake-up that much late.
const goOn = new MessageChannel();
let wakeUp = null;
goOn.port1.onmessage = () => {
  const next = wakeUp;
  wakeUp = null;
  if (next) next();
};

// Wakes the program at once: the page has news for it.
export function wake() {
  if (!sleeper) return;
  clearTimeout(sleeper.timer);
  wakeUp = sleeper.wakeUp;
  sleeper = null;
  goOn.port2.postMessage(0);
}

document.addEventListener('visibilitychange', () => {
  if (document.hidden) {
    if (hiddenSince === null) hiddenSince = performance.now();
  } else {
    if (hiddenSince !== null) hiddenMs += performance.now() - hiddenSince;
    hiddenSince = null;
    arm();
  }
});
