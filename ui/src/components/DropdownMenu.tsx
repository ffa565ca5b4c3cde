/**
 * A button that opens a small menu of actions just below it, right-aligned.
 *
 *   <DropdownMenu label="+ เพิ่มกลุ่ม ▾" items={[
 *     { key: 'all', icon: '👥', label: 'ทุกช่วงอายุ', hint: '…', onSelect: addAll },
 *     { key: 'u54', icon: '🎂', label: '…', separatorBefore: true, onSelect: … },
 *   ]} />
 *
 * Choosing an item closes the menu and runs it. An item with `onDelete` also
 * shows a "✕" (accessible name "ลบ " + label) that closes the menu and runs
 * the delete. A press outside, Escape, scrolling or resizing the window closes
 * the menu without a choice. The arrow keys move between the items.
 *
 * A long menu never runs past the window: it opens upward when there is more
 * room above its button, and scrolls inside itself when even that is short
 * (a scroll of its own list does not close it). A wide menu whose button sits
 * near the left of its scrolling area opens rightward from the button's left
 * edge instead, so it is never cut off by the area's edge.
 */
import {
  useCallback,
  useEffect,
  useId,
  useLayoutEffect,
  useRef,
  useState,
  type KeyboardEvent,
} from 'react';
import './DropdownMenu.css';

export interface DropdownItem {
  key: string;
  icon: string;
  label: string;
  hint?: string;
  /** Draws a line above the item. */
  separatorBefore?: boolean;
  onSelect: () => void;
  onDelete?: () => void;
}

export interface DropdownMenuProps {
  /** The button's text, arrow included when wanted. */
  label: string;
  items: readonly DropdownItem[];
  disabled?: boolean;
  /** Extra classes of the button (default a plain `btn`). */
  buttonClassName?: string;
  className?: string;
  /** The button's tooltip. */
  title?: string;
}

export const DELETE_ITEM_PREFIX = 'ลบ ';

/** Room kept between the menu and its button, and between the menu and the window's edge. */
const MENU_GAP = 4;
const WINDOW_MARGIN = 8;
/** A cramped window still shows a few items, scrolling the rest. */
const MIN_MENU_HEIGHT = 120;

export interface MenuPlacement {
  up: boolean;
  /** The most height the menu may take, in pixels. */
  maxHeight: number;
}

/**
 * Where a menu of `menuHeight` goes for a button spanning `buttonTop` to
 * `buttonBottom` in a window `windowHeight` high: below when it fits there or
 * when below is the larger room, else above; never taller than its side's room
 * (nor shorter than a few items).
 */
export function menuPlacement(
  buttonTop: number,
  buttonBottom: number,
  windowHeight: number,
  menuHeight: number,
): MenuPlacement {
  const below = Math.max(0, windowHeight - buttonBottom - MENU_GAP - WINDOW_MARGIN);
  const above = Math.max(0, buttonTop - MENU_GAP - WINDOW_MARGIN);
  const up = menuHeight > below && above > below;
  return { up, maxHeight: Math.max(MIN_MENU_HEIGHT, Math.floor(up ? above : below)) };
}

/**
 * Whether a menu `menuWidth` wide opens rightward from its button's left edge
 * (true) rather than leftward from its right edge: only when the leftward menu
 * would pass the left edge of the area that clips it and the rightward one has
 * more room.
 */
export function menuOpensRightward(
  buttonLeft: number,
  buttonRight: number,
  menuWidth: number,
  areaLeft: number,
  areaRight: number,
): boolean {
  const roomLeftward = buttonRight - areaLeft - WINDOW_MARGIN;
  if (menuWidth <= roomLeftward) return false;
  const roomRightward = areaRight - buttonLeft - WINDOW_MARGIN;
  return roomRightward > roomLeftward;
}

/** The horizontal edges of the nearest ancestor that clips or scrolls its content, else the window's. */
function clippingEdges(element: HTMLElement): { left: number; right: number } {
  for (let at = element.parentElement; at; at = at.parentElement) {
    const overflow = getComputedStyle(at).overflowX;
    if (overflow !== 'visible') {
      const rect = at.getBoundingClientRect();
      return { left: rect.left, right: rect.right };
    }
  }
  return { left: 0, right: window.innerWidth };
}

export function DropdownMenu({
  label,
  items,
  disabled = false,
  buttonClassName,
  className,
  title,
}: DropdownMenuProps) {
  const [open, setOpen] = useState(false);
  const rootRef = useRef<HTMLDivElement>(null);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  const menuId = useId();
  const [placement, setPlacement] = useState<MenuPlacement | null>(null);
  const [rightward, setRightward] = useState(false);
  // Where the button was when the menu was placed, to tell a scroll that moves it.
  const anchorRef = useRef<{ top: number; left: number } | null>(null);

  const close = useCallback(() => setOpen(false), []);

  // Measured before the first paint of the open menu, so it never flashes past the window.
  useLayoutEffect(() => {
    const button = buttonRef.current;
    const menu = menuRef.current;
    if (!open || !button || !menu) {
      setPlacement(null);
      setRightward(false);
      return;
    }
    const rect = button.getBoundingClientRect();
    anchorRef.current = { top: rect.top, left: rect.left };
    setPlacement(menuPlacement(rect.top, rect.bottom, window.innerHeight, menu.scrollHeight));
    const area = clippingEdges(button);
    setRightward(
      menuOpensRightward(rect.left, rect.right, menu.offsetWidth, area.left, area.right),
    );
  }, [open]);

  useEffect(() => {
    if (!open) return;
    const onPointerDown = (event: Event) => {
      if (rootRef.current && !rootRef.current.contains(event.target as Node)) close();
    };
    const onKeyDown = (event: globalThis.KeyboardEvent) => {
      if (event.key === 'Escape') {
        close();
        buttonRef.current?.focus();
      }
    };
    // Scrolling anywhere else moves the button away from under the menu; the
    // menu's own list scrolling keeps it where it is.
    // A scroll event can also arrive a frame late for a scroll that happened
    // before the menu opened (a click right after scrolling the button into
    // view); the button has not moved since, so the menu stays.
    const onScroll = (event: Event) => {
      if (menuRef.current && menuRef.current.contains(event.target as Node)) return;
      const rect = buttonRef.current?.getBoundingClientRect();
      const anchor = anchorRef.current;
      if (
        rect &&
        anchor &&
        Math.abs(rect.top - anchor.top) < 1 &&
        Math.abs(rect.left - anchor.left) < 1
      )
        return;
      close();
    };
    window.addEventListener('mousedown', onPointerDown, true);
    window.addEventListener('touchstart', onPointerDown, true);
    window.addEventListener('keydown', onKeyDown);
    window.addEventListener('scroll', onScroll, true);
    window.addEventListener('resize', close);
    return () => {
      window.removeEventListener('mousedown', onPointerDown, true);
      window.removeEventListener('touchstart', onPointerDown, true);
      window.removeEventListener('keydown', onKeyDown);
      window.removeEventListener('scroll', onScroll, true);
      window.removeEventListener('resize', close);
    };
  }, [open, close]);

  useEffect(() => {
    if (disabled) setOpen(false);
  }, [disabled]);

  const choose = (run: () => void) => {
    setOpen(false);
    run();
  };

  const moveFocus = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
    event.preventDefault();
    const entries = Array.from(
      menuRef.current?.querySelectorAll<HTMLButtonElement>('[role="menuitem"]') ?? [],
    );
    if (entries.length === 0) return;
    const at = entries.indexOf(document.activeElement as HTMLButtonElement);
    const step = event.key === 'ArrowDown' ? 1 : -1;
    const next = at < 0 ? (step > 0 ? 0 : entries.length - 1) : at + step;
    entries[(next + entries.length) % entries.length]?.focus();
  };

  return (
    <div className={'dropdown' + (className ? ' ' + className : '')} ref={rootRef}>
      <button
        type="button"
        ref={buttonRef}
        className={buttonClassName ?? 'btn'}
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        disabled={disabled}
        title={title}
        onClick={() => setOpen((o) => !o)}
        onKeyDown={(event) => {
          if (event.key === 'ArrowDown' && !open) {
            event.preventDefault();
            setOpen(true);
          }
        }}
      >
        {label}
      </button>
      {open && (
        <div
          className={
            'dropdown-menu' +
            (placement?.up ? ' dropdown-menu-up' : '') +
            (rightward ? ' dropdown-menu-rightward' : '')
          }
          style={placement ? { maxHeight: placement.maxHeight } : undefined}
          role="menu"
          id={menuId}
          aria-label={label}
          ref={menuRef}
          onKeyDown={moveFocus}
        >
          {items.map((item, index) => {
            const onDelete = item.onDelete;
            const labelId = `${menuId}-${index}-label`;
            const hintId = `${menuId}-${index}-hint`;
            const hasHint = item.hint !== undefined && item.hint !== '';
            return (
              <div
                key={item.key}
                role="none"
                className={'dropdown-row' + (item.separatorBefore ? ' dropdown-separated' : '')}
              >
                <button
                  type="button"
                  role="menuitem"
                  className="dropdown-item"
                  aria-labelledby={labelId}
                  aria-describedby={hasHint ? hintId : undefined}
                  onClick={() => choose(item.onSelect)}
                >
                  <span className="dropdown-icon" aria-hidden="true">
                    {item.icon}
                  </span>
                  <span className="dropdown-text">
                    <span className="dropdown-label" id={labelId}>
                      {item.label}
                    </span>
                    {hasHint && (
                      <span className="dropdown-hint" id={hintId}>
                        {item.hint}
                      </span>
                    )}
                  </span>
                </button>
                {onDelete && (
                  <button
                    type="button"
                    className="dropdown-delete"
                    aria-label={DELETE_ITEM_PREFIX + item.label}
                    title={DELETE_ITEM_PREFIX + item.label}
                    onClick={() => choose(onDelete)}
                  >
                    ✕
                  </button>
                )}
              </div>
            );
          })}
        </div>
      )}
    </div>
  );
}
