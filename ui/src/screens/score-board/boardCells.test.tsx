// @vitest-environment happy-dom
import { act, Profiler } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { freshRootPerTest } from '../../testing/freshRoot';
import { BoardCells } from './boardCells';
import type { CellTarget } from './cellSaver';
import { ScoreRow } from './ScoreBoardScreen';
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
    expect(cells.row('t', DAY, 'a')).toEqual({ cells: undefined, drafts: undefined });
    expect(a).toHaveBeenCalledTimes(2);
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
                />
              </Profiler>
            ))}
          </tbody>
        </table>,
      ),
    );
    expect(drawn).toEqual(['a', 'b', 'c']);
    const input = (r: number, gate: number) =>
      view.host.querySelector<HTMLInputElement>(
        `input[data-row="${r}"][data-course="A"][data-gate="${gate}"]`,
      )!;
    expect(input(0, 1).value).toBe('4');

    drawn.length = 0;
    act(() => cells.store(target('b', 2), 1));
    expect(drawn).toEqual(['b']);
    expect(input(1, 2).value).toBe('1');
    expect(input(1, 2).parentElement!.classList.contains('is-gate-in-one')).toBe(true);
    expect(view.host.querySelectorAll('tr')[1]!.querySelector('.total-value')!.textContent).toBe(
      '1',
    );

    drawn.length = 0;
    act(() => cells.type(target('c', 1), '7'));
    expect(drawn).toEqual(['c']);
    expect(input(2, 1).value).toBe('7');
  });
});
