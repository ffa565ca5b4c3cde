// @vitest-environment happy-dom
import { act } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { freshRootPerTest } from '../testing/freshRoot';
import { DropdownMenu, menuOpensRightward, menuPlacement, type DropdownItem } from './DropdownMenu';

const view = freshRootPerTest();

function render(items: DropdownItem[], label = 'เพิ่ม ▾') {
  act(() => view.root.render(<DropdownMenu label={label} items={items} />));
}

const button = () => view.host.querySelector<HTMLButtonElement>('button[aria-haspopup="menu"]')!;
const menu = () => view.host.querySelector('[role="menu"]');
const entries = () =>
  Array.from(view.host.querySelectorAll<HTMLButtonElement>('[role="menuitem"]'));

function openMenu() {
  act(() => button().click());
  expect(menu()).not.toBeNull();
}

function makeItems() {
  const all = vi.fn();
  const young = vi.fn();
  const remove = vi.fn();
  const items: DropdownItem[] = [
    { key: 'all', icon: '👥', label: 'ทุกช่วงอายุ', hint: 'ยังไม่มีกลุ่ม 4 คน', onSelect: all },
    {
      key: 'u54',
      icon: '🎂',
      label: 'รุ่น 54',
      separatorBefore: true,
      onSelect: young,
      onDelete: remove,
    },
  ];
  return { items, all, young, remove };
}

describe('DropdownMenu', () => {
  it('opens below its button with icon, label and hint per item', () => {
    const { items } = makeItems();
    render(items);
    expect(menu()).toBeNull();
    expect(button().getAttribute('aria-expanded')).toBe('false');
    openMenu();
    expect(button().getAttribute('aria-expanded')).toBe('true');
    const [first, second] = entries();
    expect(first!.textContent).toBe('👥ทุกช่วงอายุยังไม่มีกลุ่ม 4 คน');
    expect(second!.textContent).toBe('🎂รุ่น 54');
    expect(view.host.querySelectorAll('.dropdown-separated')).toHaveLength(1);
    expect(view.host.querySelector('.dropdown-separated')!.textContent).toContain('รุ่น 54');
  });

  it('closes and runs the chosen item', () => {
    const { items, all, young } = makeItems();
    render(items);
    openMenu();
    act(() => entries()[0]!.click());
    expect(menu()).toBeNull();
    expect(all).toHaveBeenCalledTimes(1);
    expect(young).not.toHaveBeenCalled();
  });

  it('offers a delete button named after the item', () => {
    const { items, young, remove } = makeItems();
    render(items);
    openMenu();
    const deletes = view.host.querySelectorAll<HTMLButtonElement>('.dropdown-delete');
    expect(deletes).toHaveLength(1);
    expect(deletes[0]!.getAttribute('aria-label')).toBe('ลบ รุ่น 54');
    act(() => deletes[0]!.click());
    expect(remove).toHaveBeenCalledTimes(1);
    expect(young).not.toHaveBeenCalled();
    expect(menu()).toBeNull();
  });

  it.each([
    [
      'a press outside',
      () => document.body.dispatchEvent(new MouseEvent('mousedown', { bubbles: true })),
    ],
    ['Escape', () => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))],
    [
      'a scroll that moves its button',
      () => {
        vi.spyOn(button(), 'getBoundingClientRect').mockReturnValue(new DOMRect(0, 40, 80, 30));
        window.dispatchEvent(new Event('scroll'));
      },
    ],
    ['resizing', () => window.dispatchEvent(new Event('resize'))],
  ])('closes on %s without running anything', (_name, fire) => {
    const { items, all, young } = makeItems();
    render(items);
    openMenu();
    act(() => {
      fire();
    });
    expect(menu()).toBeNull();
    expect(all).not.toHaveBeenCalled();
    expect(young).not.toHaveBeenCalled();
  });

  it('stays open on a scroll event that leaves its button where it was', () => {
    // As when a click follows a scroll at once and the event comes a frame late.
    render(makeItems().items);
    openMenu();
    act(() => {
      window.dispatchEvent(new Event('scroll'));
    });
    expect(menu()).not.toBeNull();
  });

  it('stays open while its own list scrolls', () => {
    render(makeItems().items);
    openMenu();
    act(() => {
      menu()!.dispatchEvent(new Event('scroll'));
    });
    expect(menu()).not.toBeNull();
    expect(menu()!.getAttribute('style')).toMatch(/max-height: \d+px/);
  });

  it('stays open on a press inside the menu and toggles on its button', () => {
    render(makeItems().items);
    openMenu();
    act(() => {
      menu()!.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    });
    expect(menu()).not.toBeNull();
    act(() => button().click());
    expect(menu()).toBeNull();
  });

  it('moves between items with the arrow keys', () => {
    render(makeItems().items);
    openMenu();
    const press = (key: string) =>
      act(() => {
        menu()!.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
      });
    press('ArrowDown');
    expect(document.activeElement).toBe(entries()[0]);
    press('ArrowDown');
    expect(document.activeElement).toBe(entries()[1]);
    press('ArrowDown');
    expect(document.activeElement).toBe(entries()[0]);
    press('ArrowUp');
    expect(document.activeElement).toBe(entries()[1]);
  });
});

describe('menuPlacement', () => {
  // The room below is the window's height less the button's bottom and 12 pixels;
  // above, the button's top less 12.
  it.each([
    ['fits below', 860, 100, 140, 300, { up: false, maxHeight: 708 }],
    ['too long below, more room above', 860, 480, 520, 600, { up: true, maxHeight: 468 }],
    [
      'too long for either side: the larger one, scrolling',
      860,
      300,
      340,
      900,
      { up: false, maxHeight: 508 },
    ],
    ['a button at the very bottom', 860, 820, 860, 400, { up: true, maxHeight: 808 }],
    ['a cramped window keeps a few items', 150, 40, 80, 400, { up: false, maxHeight: 120 }],
  ] as const)('%s', (_case, windowHeight, top, bottom, menuHeight, expected) => {
    expect(menuPlacement(top, bottom, windowHeight, menuHeight)).toEqual(expected);
  });
});

describe('menuOpensRightward', () => {
  // An area from 256 to 1280; the leftward menu keeps 8 pixels from its edge.
  it.each([
    ['a button at the right: leftward fits', 1100, 1200, 384, false],
    ["a button at the area's left: leftward would be cut off", 270, 400, 384, true],
    ['exactly fits leftward', 500, 648, 384, false],
    ['neither fits, more room leftward', 600, 1200, 1200, false],
    ['neither fits, more room rightward', 300, 1100, 1200, true],
  ] as const)('%s', (_case, left, right, width, expected) => {
    expect(menuOpensRightward(left, right, width, 256, 1280)).toBe(expected);
  });
});
