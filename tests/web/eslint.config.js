// The JavaScript check of make check: the page's modules, its classic
// scripts and workers, and the browser tests, each for where it runs.
import js from '@eslint/js';
import globals from 'globals';

const page = 'src/machines/web/page';

export default [
  js.configs.recommended,
  {
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    rules: { 'no-unused-vars': ['error', { caughtErrors: 'none' }] },
  },
  { files: [`${page}/*.js`], languageOptions: { globals: globals.browser } },
  { files: [`${page}/page-start.js`], languageOptions: { sourceType: 'script' } },
  { files: [`${page}/service-worker.js`], languageOptions: { sourceType: 'script', globals: globals.serviceworker } },
  {
    files: [`${page}/speaker-worklet.js`],
    languageOptions: {
      sourceType: 'script',
      globals: { AudioWorkletProcessor: 'readonly', registerProcessor: 'readonly' },
    },
  },
  { files: ['tests/web/**/*.mjs', 'bench/*.mjs'], languageOptions: { globals: { ...globals.node, ...globals.browser } } },
  { ignores: ['tests/web/node_modules/', 'build/'] },
];
