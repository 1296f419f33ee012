// The page's texts in the page's language, from the machine's catalogue,
// which page-start.js carries and chooses from.
const start = () => window.wellenflohStart;

// The text key, each {name} of values replaced.
export const say = (key, values) => start().say(key, values);

// element's text, title and aria-label by their keys (each may be empty),
// said again whenever the player changes the page's language.
export function nameTexts(element, { text = '', title = '', label = '' }) {
  if (text) element.dataset.say = text;
  if (title) element.dataset.sayTitle = title;
  if (label) element.dataset.sayLabel = label;
  start().sayIn(element);
  return element;
}

// The page's language, "de" or "en", and the player's choice of it.
export const language = () => start().language();
export const useLanguage = (chosen) => start().useLanguage(chosen);
