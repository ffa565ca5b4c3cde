import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

// The built files are embedded into the executables and served from the
// application's own origin, so every asset lives under /assets/ with a hash.
export default defineConfig({
  base: '/',
  plugins: [react()],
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
