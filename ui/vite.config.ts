import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import type { Plugin } from 'vite';

// The main window reads every style sheet at start, in the order
// src/stylesheets.ts gives (a screen's looks must not depend on which screens
// were opened before it). A sheet imported only by a screen read later would
// come as a file of its own, after the others: the build stops instead.
function oneStyleSheet(): Plugin {
  return {
    name: 'kestrune-one-style-sheet',
    generateBundle(_options, bundle) {
      const sheets = Object.keys(bundle).filter((name) => name.endsWith('.css'));
      if (sheets.length > 1)
        this.error(
          `style sheets outside the one read at start (${sheets.join(', ')}): ` +
            'import each in src/stylesheets.ts',
        );
    },
  };
}

// The built files are embedded into the executables and served from the
// application's own origin, so every asset lives under /assets/ with a hash.
export default defineConfig({
  base: '/',
  plugins: [react(), oneStyleSheet()],
  build: {
    outDir: 'dist',
    assetsDir: 'assets',
    emptyOutDir: true,
    sourcemap: false,
  },
  test: {
    environment: 'node',
    include: ['src/**/*.test.ts', 'src/**/*.test.tsx'],
  },
});
