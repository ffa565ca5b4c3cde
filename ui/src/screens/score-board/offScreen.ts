/**
 * What the score board does out of sight. A grid of a few thousand cells is
 * slow to draw and to measure, so the name and note columns are sized with
 * the texts measured on a canvas that is never shown, instead of laying the
 * grid out to see how wide it comes out; and blocks of rows out of the
 * grid's view are laid out but not drawn (see .is-far in scoreBoard.css).
 * The browser by itself draws every block within about two views below the
 * visible rows, and the frame it draws when a cell is left goes over all of
 * them again; here only the rows in view and a quarter of a view around them
 * are drawn.
 */
import { useEffect, type FocusEvent, type RefObject } from 'react';

/** A row's usual height, for the space of a block not drawn yet. */
export const ROW_REM = 2.1;
/** The class of a block out of view, and how far around the view blocks are still drawn. */
const FAR = 'is-far';
const FAR_MARGIN = '25% 0px';

let measuring: CanvasRenderingContext2D | null | undefined;

/** Measures texts as the grid draws them (bold for names), or null when it cannot. */
export function textWidth(bold: boolean): (text: string) => number | null {
  if (measuring === undefined) {
    try {
      measuring = document.createElement('canvas').getContext('2d');
    } catch {
      measuring = null;
    }
  }
  const context = measuring;
  if (!context) return () => null;
  const root = getComputedStyle(document.documentElement);
  const size = 0.9 * (parseFloat(root.fontSize) || 16);
  context.font = `${bold ? 700 : 400} ${size}px ${getComputedStyle(document.body).fontFamily}`;
  return (text) => context.measureText(text).width;
}

/** Marks the blocks of the grid in `wrap` that are out of its view, again whenever `blocks` change. */
export function useFarBlocks(wrap: RefObject<HTMLDivElement | null>, blocks: readonly unknown[]) {
  useEffect(() => {
    const root = wrap.current;
    if (!root || typeof IntersectionObserver !== 'function') return;
    const observer = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) entry.target.classList.toggle(FAR, !entry.isIntersecting);
      },
      { root, rootMargin: FAR_MARGIN },
    );
    const drawn = root.querySelectorAll('tbody.score-block');
    drawn.forEach((block) => observer.observe(block));
    return () => {
      observer.disconnect();
      drawn.forEach((block) => block.classList.remove(FAR));
    };
  }, [wrap, blocks]);
}

/** A cell that gets the focus is drawn at once, before its block is seen to be in view. */
export function drawFocused(e: FocusEvent<HTMLTableElement>) {
  e.target.closest('tbody.' + FAR)?.classList.remove(FAR);
}
