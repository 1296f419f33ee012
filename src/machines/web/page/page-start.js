// The page's first words, before its modules, which a browser loads only
// from a web server: the language the page speaks, why the page cannot run
// (naming the file that is missing where one is), and the modules loaded.
// Only the first failure is told. A classic script, so that it speaks where
// modules cannot load; the build writes the machine's catalogue of the
// page's texts into it, so that it has them before any other file.
'use strict';

window.wellenflohStart = (() => {
  const files = '@WELLENFLOH_SITE_FILES@'.split(' ');
  const texts = JSON.parse('@WELLENFLOH_PAGE_TEXTS@');
  const $ = (id) => document.getElementById(id);
  let failed = false;

  // ---- The language: German where the player's is German or unknown,
  // English for any other; the player's choice on this page is kept.
  const kChoice = 'wellenfloh-language';
  const languageOf = (tags) => (!tags[0] || /^de(?![a-z])/i.test(tags[0]) ? 'de' : 'en');
  function chosen() {
    let kept = null;
    try { kept = localStorage.getItem(kChoice); } catch { kept = null; }
    if (kept === 'de' || kept === 'en') return kept;
    return languageOf(navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language]);
  }
  let language = chosen();
  // The text key in the page's language, each {name} of values replaced.
  const say = (key, values = {}) => texts[language][key].replace(/{([a-z]+)}/g, (all, name) =>
    (name in values ? String(values[name]) : all));
  // Every element that names its texts: data-say (its text), data-say-title,
  // data-say-label (aria-label), under root.
  function sayIn(root = document) {
    const named = [...root.querySelectorAll('[data-say], [data-say-title], [data-say-label]')];
    if (root.dataset) named.push(root);
    for (const element of named) {
      if (element.dataset.say) element.textContent = say(element.dataset.say);
      if (element.dataset.sayTitle) element.title = say(element.dataset.sayTitle);
      if (element.dataset.sayLabel) element.setAttribute('aria-label', say(element.dataset.sayLabel));
    }
    document.documentElement.lang = language;
  }
  // The player's choice, kept for the next visit.
  function useLanguage(chosenLanguage) {
    language = chosenLanguage;
    try { localStorage.setItem(kChoice, language); } catch { /* kept for this visit only */ }
    sayIn();
  }
  sayIn();

  function message(title, text) {
    if (failed) return;
    failed = true;
    $('message-title').textContent = title;
    $('message-text').textContent = text;
    $('message').style.display = 'flex';
    $('machine').hidden = true;
  }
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
    message(say('CannotStart'), (missing ? say('FileMissing', { file: missing }) : what) + ' ' + say('ReloadHint'));
  }

  if (location.protocol === 'file:') {
    message(say('NeedsServer'), say('FromFileSystem'));
  } else {
    const modules = document.createElement('script');
    modules.type = 'module';
    modules.src = 'wellenfloh-page.js';
    modules.onerror = () => fail(say('PageDoesNotLoad'));
    document.body.appendChild(modules);
  }
  return { message, fail, say, sayIn, languageOf, useLanguage, language: () => language };
})();
