import { defineConfig } from 'vite';
import { inlineIntoPage } from './vite.live.config';

// The scoring station's page, built like the phone page after the interface:
// one HTML file with its script, styles and fonts written inside, which the
// station port serves alone. A phone on the venue's Wi-Fi has no internet,
// so nothing may be fetched from elsewhere.
export default defineConfig({
  base: '/',
  plugins: [inlineIntoPage('station.html')],
  build: {
    outDir: 'dist',
    emptyOutDir: false,
    sourcemap: false,
    modulePreload: false,
    assetsInlineLimit: Number.MAX_SAFE_INTEGER,
    rollupOptions: {
      input: 'station.html',
    },
  },
});
