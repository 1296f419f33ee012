// How the page's parts talk. Each part is made with the bus and speaks only
// through it, as v86's browser adapters do: a part is started by init() and
// taken down by destroy(), and importing its module does nothing. A message
// sent reaches every part that listens to it; a call goes to the one part
// that handles it and gives its answer.
export class Bus {
  #listeners = new Map();
  #handlers = new Map();

  // listener(...args) for every message name from now on; returns what
  // stops it.
  on(name, listener) {
    const listeners = this.#listeners.get(name) || [];
    this.#listeners.set(name, [...listeners, listener]);
    return () => this.#listeners.set(name, this.#listeners.get(name).filter((l) => l !== listener));
  }
  send(name, ...args) {
    for (const listener of this.#listeners.get(name) || []) listener(...args);
  }

  // handler(...args) answers every call of name from now on; returns what
  // stops it.
  handle(name, handler) {
    if (this.#handlers.has(name)) throw new Error(`two parts of the page handle ${name}`);
    this.#handlers.set(name, handler);
    return () => this.#handlers.delete(name);
  }
  call(name, ...args) {
    const handler = this.#handlers.get(name);
    if (!handler) throw new Error(`no part of the page handles ${name}`);
    return handler(...args);
  }
}

// What every part shares: the bus, and what it listens to, handles and
// times, all of which destroy() undoes.
export class PagePart {
  #stop = new AbortController();
  #undo = [];

  constructor(bus) {
    this.bus = bus;
  }

  init() {}
  destroy() {
    this.#stop.abort();
    for (const undo of this.#undo.splice(0)) undo();
  }

  // The browser's events of target, until destroy().
  listen(target, type, listener, options = {}) {
    target.addEventListener(type, listener, { ...options, signal: this.#stop.signal });
  }
  on(name, listener) { this.#undo.push(this.bus.on(name, listener)); }
  handle(name, handler) { this.#undo.push(this.bus.handle(name, handler)); }
  every(ms, work) {
    const timer = setInterval(work, ms);
    this.#undo.push(() => clearInterval(timer));
  }
  // What else destroy() undoes.
  undoOnDestroy(undo) { this.#undo.push(undo); }
}
