// The page's first words, before its modules, which a browser loads only
// from a web server: why the page cannot run, naming the file that is
// missing where one is, and the modules loaded. Only the first failure is
// told. A classic script, so that it speaks where modules cannot load.
'use strict';

window.wellenflohStart = (() => {
  const files = '@WELLENFLOH_SITE_FILES@'.split(' ');
  const $ = (id) => document.getElementById(id);
  let failed = false;

  function message(title, text) {
    if (failed) return;
    failed = true;
    $('message-title').textContent = title;
    $('message-text').textContent = text;
    $('message').style.display = 'flex';
    $('machine').hidden = true;
  }
  const serveHint = 'Bitte mit "make web" bauen und den Ordner build/web über einen Webserver ' +
                    'öffnen, etwa mit "make serve-web", dann die Seite neu laden.';
  const reloadHint = 'Bitte die Seite neu laden; bleibt es dabei, fehlt die Datei auf dem Server.';
  // The first of the page's files the server does not give, if any.
  async function missingFile() {
    for (const file of files) {
      try {
        const response = await fetch(file, { method: 'HEAD', cache: 'no-store' });
        if (!response.ok) return file;
      } catch {
        return file;
      }
    }
    return null;
  }
  async function fail(what) {
    if (failed) return;
    const missing = await missingFile();
    // The player's words: a file the site lacks is for its host to mend.
    message('WELLENFLOH kann nicht starten',
            (missing ? 'Die Datei ' + missing + ' fehlt oder lädt nicht.' : what) + ' ' + reloadHint);
  }

  if (location.protocol === 'file:') {
    message('Diese Seite braucht einen Webserver',
            'Vom Dateisystem (file://) darf der Browser das Spiel nicht laden. ' + serveHint);
  } else {
    const modules = document.createElement('script');
    modules.type = 'module';
    modules.src = 'wellenfloh-page.js';
    modules.onerror = () => fail('Die Seite lädt nicht.');
    document.body.appendChild(modules);
  }
  return { message, fail };
})();
