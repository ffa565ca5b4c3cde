// @vitest-environment happy-dom
import { act, Profiler } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { freshRootPerTest } from '../../testing/freshRoot';
import { BoardCells } from './boardCells';
import type { CellTarget } from './cellSaver';
import { ScoreRow } from './ScoreRow';
import { buildScoreGrid, type BoardRow } from './scoreBoardModel';

const DAY = '2024-06-01';

const target = (cardKey: string, gate: number, tournamentId = 't'): CellTarget => ({
  tournamentId,
  matchDate: DAY,
  event: '',
  athleteId: cardKey,
  teamId: null,
  rowName: cardKey,
  cardKey,
  course: 'A',
  gate,
});

const loaded = () => {
  const cells = new BoardCells();
  cells.load(
    't',
    buildScoreGrid([
      {
        athleteId: 'a',
        matchDate: DAY,
        event: '',
        teamId: null,
        gates: [{ course: 'A', gateNumber: 1, strokes: 4, gateInOne: false }],
      },
    ]),
  );
  return cells;
};

describe('cells held for the rows', () => {
  it('tells only the row whose cell was saved or typed in', () => {
    const cells = loaded();
    const [a, b] = [vi.fn(), vi.fn()];
    cells.subscribe('t', DAY, 'a', a);
    cells.subscribe('t', DAY, 'b', b);
    const before = { a: cells.row('t', DAY, 'a'), b: cells.row('t', DAY, 'b') };

    cells.store(target('a', 2), 5);
    cells.type(target('a', 3), '6');
    expect(a).toHaveBeenCalledTimes(2);
    expect(b).not.toHaveBeenCalled();
    expect(cells.row('t', DAY, 'b')).toBe(before.b);
    const after = cells.row('t', DAY, 'a');
    expect(after).not.toBe(before.a);
    expect(cells.row('t', DAY, 'a')).toBe(after);
    expect([...after.cells!]).toEqual([
      ['A-1', 4],
      ['A-2', 5],
    ]);
    expect(after.drafts?.get('A-3')?.text).toBe('6');

    cells.store(target('a', 1), null);
    expect(cells.stored(target('a', 1))).toBeUndefined();
    expect(b).not.toHaveBeenCalled();
  });

  it('ignores saves of another tournament and forgets typed texts on a fresh load', () => {
    const cells = loaded();
    const a = vi.fn();
    cells.subscribe('t', DAY, 'a', a);
    cells.store(target('a', 1, 'other'), 9);
    expect(cells.stored(target('a', 1))).toBe(4);
    expect(a).not.toHaveBeenCalled();

    cells.type(target('a', 2), '3');
    expect(cells.allDrafts().map((d) => d.text)).toEqual(['3']);
    cells.load('t', new Map());
    expect(cells.allDrafts()).toEqual([]);
    expect(cells.row('t', DAY, 'a')).toEqual({
      cells: undefined,
      drafts: undefined,
      open: undefined,
    });
    expect(a).toHaveBeenCalledTimes(2);
  });

  it('takes in cards changed elsewhere and station marks, telling only the rows that differ', () => {
    const cells = loaded();
    const [a, b, c] = [vi.fn(), vi.fn(), vi.fn()];
    cells.subscribe('t', DAY, 'a', a);
    cells.subscribe('t', DAY, 'b', b);
    cells.subscribe('t', DAY, 'c', c);
    cells.type(target('a', 2), '7');
    a.mockClear();
    const before = cells.row('t', DAY, 'a');
    const card = (athleteId: string, strokes: number) => ({
      athleteId,
      matchDate: DAY,
      event: '',
      teamId: null,
      gates: [{ course: 'A' as const, gateNumber: 1, strokes, gateInOne: false }],
    });

    // Row a as it was, row b new: only b is told, a keeps its very state and draft.
    cells.follow('t', buildScoreGrid([card('a', 4), card('b', 3)]));
    expect(a).not.toHaveBeenCalled();
    expect(b).toHaveBeenCalledTimes(1);
    expect(cells.row('t', DAY, 'a')).toBe(before);
    expect(cells.stored(target('b', 1))).toBe(3);

    // Another tournament's cards are not this board's.
    cells.follow('other', new Map());
    expect(cells.stored(target('b', 1))).toBe(3);

    // Row a's gate changed by a station, row b's card gone.
    cells.follow('t', buildScoreGrid([card('a', 5)]));
    expect(a).toHaveBeenCalledTimes(1);
    expect(b).toHaveBeenCalledTimes(2);
    expect(cells.stored(target('a', 1))).toBe(5);
    expect(cells.row('t', DAY, 'a').drafts?.get('A-2')?.text).toBe('7');
    expect(cells.stored(target('b', 1))).toBeUndefined();

    const marks = (names: [string, string][]) =>
      new Map([[DAY, new Map(names.map(([card, name]) => [card, new Map([['A-1', name]])]))]]);
    cells.setMarks('t', marks([['a', 'กลุ่มชาย 1']]));
    expect(a).toHaveBeenCalledTimes(2);
    expect(cells.row('t', DAY, 'a').marks?.get('A-1')).toBe('กลุ่มชาย 1');
    // The same marks again tell no one; a mark moving tells both rows.
    cells.setMarks('t', marks([['a', 'กลุ่มชาย 1']]));
    expect(a).toHaveBeenCalledTimes(2);
    cells.setMarks('t', marks([['c', 'กลุ่มชาย 1']]));
    expect(a).toHaveBeenCalledTimes(3);
    expect(c).toHaveBeenCalledTimes(1);
    expect(cells.row('t', DAY, 'a').marks).toBeUndefined();
    expect(b).toHaveBeenCalledTimes(2);
  });

  it('keeps a cell open while its field holds the focus, and closes the others', () => {
    const cells = loaded();
    const [a, b] = [vi.fn(), vi.fn()];
    cells.subscribe('t', DAY, 'a', a);
    cells.subscribe('t', DAY, 'b', b);
    const [rowA, rowB] = ['a', 'b'];
    const open = (cardKey: string) => [...(cells.row('t', DAY, cardKey).open ?? [])];

    cells.edit(rowA, 'A-1');
    expect(open('a')).toEqual(['A-1']);
    expect(cells.takeFocus(rowA, 'A-2')).toBe(false);
    expect(cells.takeFocus(rowA, 'A-1')).toBe(true);
    expect(cells.takeFocus(rowA, 'A-1')).toBe(false);
    cells.focus(rowA, 'A-1');

    // The focused field stays until it has been left (its leaving saves it),
    // and goes when the next cell opens.
    cells.edit(rowB, 'B-3');
    expect(open('a')).toEqual(['A-1']);
    expect(open('b')).toEqual(['B-3']);
    cells.focus(rowB, 'B-3');
    cells.left(rowA, 'A-1');
    expect(open('a')).toEqual(['A-1']);
    cells.left(rowB, 'B-3');
    cells.edit(rowA, 'A-2');
    expect(open('a')).toEqual(['A-2']);
    expect(open('b')).toEqual([]);
    expect(b).toHaveBeenCalledTimes(2);

    // Another day of the same card, shown in the same row, has the same cells open.
    const otherDay = vi.fn();
    cells.subscribe('t', '2024-06-02', 'a', otherDay);
    cells.focus(rowA, 'A-2');
    cells.edit(rowA, 'A-3');
    expect(open('a')).toEqual(['A-2', 'A-3']);
    expect(otherDay).toHaveBeenCalledTimes(1);
    expect([...cells.row('t', '2024-06-02', 'a').open!]).toEqual(['A-2', 'A-3']);
    expect(cells.row('t', DAY, 'a')).toBe(cells.row('t', DAY, 'a'));
  });
});

describe('rows drawn again', () => {
  const view = freshRootPerTest();

  const row = (cardKey: string): BoardRow => ({
    cardKey,
    name: cardKey,
    note: null,
    noTeam: false,
    athleteId: cardKey,
    teamId: null,
    sex: 'male',
  });

  it('are only the row whose cell changed, showing the new strokes and sums', () => {
    const cells = loaded();
    const rows = ['a', 'b', 'c'].map(row);
    const drawn: string[] = [];
    const onText = vi.fn();
    const onLeave = vi.fn();
    act(() =>
      view.root.render(
        <table>
          <tbody>
            {rows.map((r, index) => (
              <Profiler key={r.cardKey} id={r.cardKey} onRender={(id) => drawn.push(id)}>
                <ScoreRow
                  row={r}
                  index={index}
                  multi={false}
                  gates={[1, 2]}
                  store={cells}
                  tournamentId="t"
                  date={DAY}
                  onText={onText}
                  onLeave={onLeave}
                  onHistory={vi.fn()}
                />
              </Profiler>
            ))}
          </tbody>
        </table>,
      ),
    );
    expect(drawn).toEqual(['a', 'b', 'c']);
    const cell = (r: number, gate: number) =>
      view.host.querySelector<HTMLElement>(
        `.score-cell[data-row="${r}"][data-course="A"][data-gate="${gate}"]`,
      )!;
    const shown = (r: number, gate: number) => {
      const el = cell(r, gate);
      return el instanceof HTMLInputElement ? el.value : el.textContent;
    };
    expect(shown(0, 1)).toBe('4');
    expect(cell(0, 1).tagName).toBe('SPAN');

    drawn.length = 0;
    act(() => cells.store(target('b', 2), 1));
    expect(drawn).toEqual(['b']);
    expect(shown(1, 2)).toBe('1');
    expect(cell(1, 2).parentElement!.classList.contains('is-gate-in-one')).toBe(true);
    expect(view.host.querySelectorAll('tr')[1]!.querySelector('.total-value')!.textContent).toBe(
      '1',
    );

    drawn.length = 0;
    act(() => cells.type(target('c', 1), '7'));
    expect(drawn).toEqual(['c']);
    expect(shown(2, 1)).toBe('7');

    // A press opens the cell as a field with the focus; leaving it saves it
    // and draws it as text again. Only the rows concerned are drawn.
    drawn.length = 0;
    act(() => {
      cell(0, 2).dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 }));
    });
    expect(drawn).toEqual(['a']);
    const field = cell(0, 2);
    expect(field).toBeInstanceOf(HTMLInputElement);
    expect(document.activeElement).toBe(field);
    expect(field.getAttribute('aria-label')).toBe('a คอร์ส A เกท 2');

    // Moving to a cell of another row opens it before the field is left.
    drawn.length = 0;
    act(() => cell(1, 1).focus());
    expect(drawn.sort()).toEqual(['a', 'b']);
    expect(document.activeElement).toBe(cell(1, 1));
    expect(cell(1, 1)).toBeInstanceOf(HTMLInputElement);
    expect(onLeave).toHaveBeenCalledWith(rows[0], 'A', 2, '');
    expect(cell(0, 2).tagName).toBe('SPAN');

    // Left for outside the grid, the field stays until the next cell opens.
    drawn.length = 0;
    act(() => (document.activeElement as HTMLElement).blur());
    expect(onLeave).toHaveBeenLastCalledWith(rows[1], 'A', 1, '');
    expect(drawn).toEqual([]);
    act(() => cell(2, 2).focus());
    expect(cell(1, 1).tagName).toBe('SPAN');
    expect(cell(2, 2)).toBeInstanceOf(HTMLInputElement);
  });
});
