import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { invoke } from './platform';
import { App } from './shell/App';
import { startInterface } from './shell/startup';
import './fonts.css';
import './styles.css';

const root = document.getElementById('root');
if (root) {
  // The core is asked before React's first render, not from an effect after it.
  const starting = startInterface(invoke);
  createRoot(root).render(
    <StrictMode>
      <App starting={starting} />
    </StrictMode>,
  );
}
