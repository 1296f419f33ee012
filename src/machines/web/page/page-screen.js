// The picture: the canvas the program draws on, the room it may fill, which
// the program measures in device pixels, fullscreen, and the picture saved
// as a PNG download.
import { wake } from './page-clock.js';

const $ = (id) => document.getElementById(id);
const canvas = $('screen');
// Desynchronized: the picture goes to the screen without waiting on the page's
// compositing, which costs the browser a good part less for each change.
const context = canvas.getContext('2d', { alpha: false, desynchronized: true });

let image = null;
let roomSize = { width: 0, height: 0 };
function measureRoom() {
  const r = $('room').getBoundingClientRect();
  const ratio = window.devicePixelRatio || 1;
  roomSize = { width: Math.round(r.width * ratio), height: Math.round(r.height * ratio) };
  wake();
}
new ResizeObserver(measureRoom).observe($('room'));
// A new device pixel ratio (the page zoomed, another screen) keeps the room's CSS size.
window.addEventListener('resize', measureRoom);
measureRoom();

export const room = () => roomSize;

export function placeCanvas(x, y, width, height) {
  const ratio = window.devicePixelRatio || 1;
  canvas.width = width;
  canvas.height = height;
  Object.assign(canvas.style, { left: x / ratio + 'px', top: y / ratio + 'px',
                                width: width / ratio + 'px', height: height / ratio + 'px' });
}

// Rows of 32-bit pixels, as the canvas keeps them (RGBA in memory order).
export function drawPixels(rgba, x, y, width, height) {
  if (!image || image.width !== width || image.height !== height) {
    image = new ImageData(width, height);
  }
  new Uint32Array(image.data.buffer).set(rgba);
  context.putImageData(image, x, y);
}

// The picture as the player sees it, without the machine's mark, offered
// as wellenfloh-2026-12-24_17-05-09.png.
export function savePicture(rgba, width, height, name) {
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

export function toggleFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else $('machine').requestFullscreen().catch(() => {});
}
$('fullscreen').hidden = !document.fullscreenEnabled;
$('fullscreen').addEventListener('click', () => { toggleFullscreen(); canvas.focus(); });
document.addEventListener('fullscreenchange', () => { canvas.focus(); wake(); });

export const focusScreen = () => canvas.focus();
