import { defineConfig, type Plugin } from 'vite';

// The phone page of the live ranking is built on its own, after the
// interface, into the same dist/ folder: one HTML file with its script and
// styles written inside, so a phone fetches the page in a single request and
// the live port never serves anything but that file and its data.

/** Writes the page's script and styles into live.html and drops the separate files. */
export function inlineIntoPage(page: string): Plugin {
  return {
    name: 'kestrune-inline-live-page',
    enforce: 'post',
    generateBundle(_options, bundle) {
      const html = bundle[page];
      if (!html || html.type !== 'asset') throw new Error(`${page} was not built`);
      let text = String(html.source);
      for (const [name, item] of Object.entries(bundle)) {
        if (name === page) continue;
        const ref = new RegExp(
          `<script[^>]*src="/${name.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}"[^>]*></script>|<link[^>]*href="/${name.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}"[^>]*>`,
        );
        const tag = ref.exec(text);
        if (!tag)
          throw new Error(`${page}: ${name} is not one of its tags and cannot be written in`);
        const inline =
          item.type === 'chunk'
            ? `<script type="module">${item.code.replace(/<\/script/gi, '<\\/script').replace(/<!--/g, '<\\!--')}</script>`
            : `<style>${String(item.source).replace(/<\/style/gi, '<\\/style')}</style>`;
        text = text.slice(0, tag.index) + inline + text.slice(tag.index + tag[0].length);
        delete bundle[name];
      }
      html.source = text;
    },
  };
}

export default defineConfig({
  base: '/',
  plugins: [inlineIntoPage('live.html')],
  build: {
    outDir: 'dist',
    emptyOutDir: false,
    sourcemap: false,
    modulePreload: false,
    assetsInlineLimit: Number.MAX_SAFE_INTEGER,
    rollupOptions: {
      input: 'live.html',
    },
  },
});
