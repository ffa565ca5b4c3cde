// ESLint for the interface (ui/) and the end-to-end tests (e2e/): the
// type-aware recommended rules of typescript-eslint, the React hook rules and
// the interface's folder boundaries.
import { readdirSync } from 'node:fs';
import path from 'node:path';
import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import importPlugin from 'eslint-plugin-import';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';

// The interface's folder boundaries, read from the folders themselves so that
// a new screen or module is bound the day it is made. A screen reaches another
// screen's code only through a shared module (rules/, components/, display/,
// ...); and only the shell, which routes to the screens, imports a screen:
// the modules the screens share never import one, so that no two folders
// import each other both ways.
const src = path.join(import.meta.dirname, 'ui/src');
const foldersOf = (dir) =>
  readdirSync(dir, { withFileTypes: true })
    .filter((entry) => entry.isDirectory())
    .map((entry) => entry.name);
const screens = foldersOf(path.join(src, 'screens'));
const shared = foldersOf(src).filter((name) => name !== 'screens' && name !== 'shell');
const screenZones = screens.map((screen) => ({
  target: `ui/src/screens/${screen}`,
  from: 'ui/src/screens',
  except: [`./${screen}`],
  message:
    'A screen uses another screen only through a shared module (rules/, components/, display/...).',
}));
const sharedZone = {
  target: shared.map((name) => `ui/src/${name}`),
  from: 'ui/src/screens',
  message: 'Only the shell imports a screen: move what is shared out of the screen.',
};

export default tseslint.config(
  {
    ignores: [
      '**/node_modules/**',
      '**/dist/**',
      'build/**',
      'build-*/**',
      'e2e/test-results/**',
      'e2e/playwright-report/**',
      'eslint.config.js',
    ],
  },
  js.configs.recommended,
  ...tseslint.configs.recommendedTypeChecked,
  {
    languageOptions: {
      parserOptions: {
        projectService: true,
        tsconfigRootDir: import.meta.dirname,
      },
    },
  },
  {
    files: ['ui/**/*.{ts,tsx}'],
    languageOptions: { globals: globals.browser },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
    },
  },
  {
    files: ['ui/**/*.{ts,tsx}'],
    plugins: { import: importPlugin },
    settings: { 'import/resolver': { node: { extensions: ['.ts', '.tsx', '.js'] } } },
    rules: {
      'import/no-restricted-paths': [
        'error',
        { basePath: import.meta.dirname, zones: [...screenZones, sharedZone] },
      ],
    },
  },
  {
    files: ['e2e/**/*.ts'],
    languageOptions: { globals: globals.node },
  },
);
