// The picture: the canvas the program draws on, the room it may fill, which
// the program measures in device pixels, fullscreen, and the picture saved
// as a PNG download.
import { PagePart } from './page-bus.js';

const $ = (id) => document.getElementById(id);

export class PageScreen extends PagePart {
  #canvas = null;
  #context = null;
  #image = null;
  #room = { width: 0, height: 0 };

  init() {
    this.#canvas = $('screen');
    // Desynchronized: the picture goes to the screen without waiting on the
    // page's compositing, which costs the browser a good part less for each
    // change.
    this.#context = this.#canvas.getContext('2d', { alpha: false, desynchronized: true });
    const measure = () => this.#measureRoom();
    const observer = new ResizeObserver(measure);
    observer.observe($('room'));
    this.undoOnDestroy(() => observer.disconnect());
    // A new device pixel ratio (the page zoomed, another screen) keeps the
    // room's CSS size.
    this.listen(window, 'resize', measure);
    measure();

    this.handle('room', () => this.#room);
    this.handle('pixel-ratio', () => Math.max(1, Math.floor(window.devicePixelRatio || 1)));
    this.handle('place-canvas', (x, y, width, height) => this.#place(x, y, width, height));
    this.handle('draw-pixels', (rgba, x, y, width, height) => this.#draw(rgba, x, y, width, height));
    this.handle('save-picture', savePicture);
    this.on('toggle-fullscreen', toggleFullscreen);
    this.on('focus-screen', () => this.#canvas.focus());

    $('fullscreen').hidden = !document.fullscreenEnabled;
    this.listen($('fullscreen'), 'click', () => { toggleFullscreen(); this.#canvas.focus(); });
    this.listen(document, 'fullscreenchange', () => { this.#canvas.focus(); this.bus.send('wake'); });
  }

  #measureRoom() {
    const r = $('room').getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    this.#room = { width: Math.round(r.width * ratio), height: Math.round(r.height * ratio) };
    this.bus.send('wake');
  }

  #place(x, y, width, height) {
    const ratio = window.devicePixelRatio || 1;
    this.#canvas.width = width;
    this.#canvas.height = height;
    Object.assign(this.#canvas.style, { left: x / ratio + 'px', top: y / ratio + 'px',
                                        width: width / ratio + 'px', height: height / ratio + 'px' });
  }

  // Rows of 32-bit pixels, as the canvas keeps them (RGBA in memory order).
  #draw(rgba, x, y, width, height) {
    if (!this.#image || this.#image.width !== width || this.#image.height !== height) {
      this.#image = new ImageData(width, height);
    }
    new Uint32Array(this.#image.data.buffer).set(rgba);
    this.#context.putImageData(this.#image, x, y);
  }
}

// The picture as the player sees it, without the machine's mark, offered
// as wellenfloh-2026-12-24_17-05-09.png.
function savePicture(rgba, width, height, name) {
  const picture = document.createElement('canvas');
  picture.width = width;
  picture.height = height;
  const pixels = new ImageData(width, height);
  new Uint32Array(pixels.data.buffer).set(rgba);
  picture.getContext('2d').putImageData(pixels, 0, 0);
  picture.toBlob((png) => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(png);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }, 'image/png');
}

function toggleFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else $('machine').requestFullscreen().catch(() => {});
}
