// The machine's clock: the page's time less the spells the tab was hidden,
// and the program's sleeps on it. The program lends the page its thread in
// every sleep; it is woken at its time, or early when the page has news
// (a message "wake" on the bus).
import { PagePart } from './page-bus.js';

export class PageClock extends PagePart {
  #hiddenSince = null;
  #hiddenMs = 0;
  #sleeper = null;  // { until, wakeUp, timer }
  #wakeUp = null;
  #goOn = null;

  init() {
    this.#hiddenSince = document.hidden ? performance.now() : null;
    // The program goes on in a task of its own rather than in the timer's:
    // browsers count a timer set in a timer's callback as nested, and
    // stretch a nested timer of under 4 ms to 4 ms, which made a frame that
    // ended just after a wake-up that much late.
    this.#goOn = new MessageChannel();
    this.#goOn.port1.onmessage = () => {
      const next = this.#wakeUp;
      this.#wakeUp = null;
      if (next) next();
    };
    this.undoOnDestroy(() => this.#goOn.port1.close());
    this.handle('machine-ms', () => this.#machineMs());
    this.handle('time-of-day-ms', () => {
      const now = new Date();
      return ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) * 1000 + now.getMilliseconds();
    });
    this.handle('sleep-until', (until, wakeUp) => {
      this.#sleeper = { until, wakeUp, timer: 0 };
      this.#arm();
    });
    this.on('wake', () => this.#wake());
    this.listen(document, 'visibilitychange', () => {
      if (document.hidden) {
        if (this.#hiddenSince === null) this.#hiddenSince = performance.now();
      } else {
        if (this.#hiddenSince !== null) this.#hiddenMs += performance.now() - this.#hiddenSince;
        this.#hiddenSince = null;
        this.#arm();
      }
    });
  }

  #machineMs() {
    return (this.#hiddenSince !== null ? this.#hiddenSince : performance.now()) - this.#hiddenMs;
  }

  #arm() {
    const sleeper = this.#sleeper;
    if (!sleeper) return;
    clearTimeout(sleeper.timer);
    if (this.#hiddenSince !== null) return;  // the clock stands still
    const left = sleeper.until - this.#machineMs();
    if (left <= 0) return this.#wake();
    sleeper.timer = setTimeout(() => this.#arm(), Math.ceil(left));
  }

  // Wakes the program at once.
  #wake() {
    if (!this.#sleeper) return;
    clearTimeout(this.#sleeper.timer);
    this.#wakeUp = this.#sleeper.wakeUp;
    this.#sleeper = null;
    this.#goOn.port2.postMessage(0);
  }
}
