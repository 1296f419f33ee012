// The page as an app that plays offline: the service worker keeps every
// file of the page, version by version, and a new version, fetched in the
// background, is used from the next start on. The worker comes once the
// program has started.
import { PagePart } from './page-bus.js';

export class PageOffline extends PagePart {
  init() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    // Once the page has what it needs, which the worker then keeps from
    // the browser's cache rather than fetching it all again.
    this.on('program-started', () => navigator.serviceWorker.register('service-worker.js').catch((error) => {
      console.warn('WELLENFLOH: no offline copy:', error.message);
    }));
  }
}
