import './stylesheets';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { invoke } from './platform';
import { App } from './shell/App';
import { startInterface } from './shell/startup';

/**
 * Loads every upright face the style sheet declares (each weight of the
 * page's font, Thai and Latin) while the core answers the start-up requests.
 * Left to the first layout, each is only asked for once text in it is laid
 * out, so the first screen is drawn in a stand-in font and laid out and
 * painted again as each arrives (three more times at start in the desktop
 * window, which paints in software). Italic faces, used only for hints,
 * still load when first needed.
 */
function loadPageFont() {
  document.fonts?.forEach((face) => {
    if (face.style !== 'normal') return;
    face.load().catch(() => {
      // A face that fails to load is drawn in the stand-in font, as before.
    });
  });
}

const root = document.getElementById('root');
if (root) {
  // The core is asked before React's first render, not from an effect after it.
  const starting = startInterface(invoke);
  loadPageFont();
  createRoot(root).render(
    <StrictMode>
      <App starting={starting} />
    </StrictMode>,
  );
}
