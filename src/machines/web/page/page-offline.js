// The page as an app that plays offline: the service worker keeps every
// file of the page, version by version, and a new version, fetched in the
// background, is used from the next start on.
import { PagePart } from './page-bus.js';

export class PageOffline extends PagePart {
  init() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('service-worker.js').catch((error) => {
      console.warn('WELLENFLOH: no offline copy:', error.message);
    });
  }
}
