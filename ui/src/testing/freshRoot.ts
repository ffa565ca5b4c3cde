// A React root of its own for every test, for the tests that draw components.
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach } from 'vitest';

export interface FreshRoot {
  /** The element the root draws into, in the document during the test. */
  readonly host: HTMLDivElement;
  readonly root: Root;
}

/**
 * Gives each test of the calling file (or describe block) a new element in
 * the document and a React root drawing into it, unmounted and removed after
 * the test, so no test sees what an earlier one drew.
 */
export function freshRootPerTest(): FreshRoot {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  const current = {} as { host: HTMLDivElement; root: Root };
  beforeEach(() => {
    current.host = document.createElement('div');
    document.body.appendChild(current.host);
    current.root = createRoot(current.host);
  });
  afterEach(() => {
    act(() => current.root.unmount());
    current.host.remove();
  });
  return current;
}
