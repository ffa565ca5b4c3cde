/** Where the register screen puts the page and the keyboard. */
import { useEffect, useRef, useState } from 'react';

/** The page scrolls inside the frame's main area, not the window. */
export function scrollToTop() {
  const area = document.querySelector('main');
  if (area) area.scrollTo({ top: 0, behavior: 'smooth' });
  else window.scrollTo({ top: 0, behavior: 'smooth' });
}

/**
 * Puts the keyboard in the first field of the form on show: the athlete's
 * name, or on a team tab the team's name. Nothing happens when neither is
 * on the page.
 */
function focusFirstField() {
  const field = document.getElementById('athlete-name') ?? document.getElementById('team-name');
  field?.focus();
}

/**
 * Registering is typing one athlete after another: the form's first field
 * takes the keyboard when the screen opens on a tournament and again after
 * every save (the function returned asks for that). Only on opening, not on
 * a later change of tournament, which is made in the bar and would lose its
 * place there.
 */
export function useFirstFieldFocus(currentId: string | null): () => void {
  const [focusRequest, setFocusRequest] = useState(0);
  const focusedOnOpen = useRef(false);
  useEffect(() => {
    if (currentId === null || focusedOnOpen.current) return;
    focusedOnOpen.current = true;
    focusFirstField();
  }, [currentId]);
  useEffect(() => {
    if (focusRequest > 0) focusFirstField();
  }, [focusRequest]);
  return () => setFocusRequest((n) => n + 1);
}
