import { describe, expect, it } from 'vitest';
import {
  advance,
  cardRefOf,
  courseSums,
  playOrder,
  playersOf,
  shownGates,
  storedGates,
  withStored,
} from './card';
import type { Scope } from './scope';

const codes = (spots: { course: string; gateNumber: number }[]) =>
  spots.map((s) => `${s.course}${s.gateNumber}`).join(' ');

describe('playOrder', () => {
  it.each([
    ['A', 1, 4, null, 'A1 A2 A3 A4 B1 B2 B3 B4'],
    ['A', 3, 4, null, 'A3 A4 A1 A2 B3 B4 B1 B2'],
    ['B', 4, 4, null, 'B4 B1 B2 B3 A4 A1 A2 A3'],
    ['A', 3, 4, 'B', 'B3 B4 B1 B2'],
    // A start gate the course does not have starts at its first gate.
    ['A', 9, 4, null, 'A1 A2 A3 A4 B1 B2 B3 B4'],
    ['A', 0, 3, null, 'A1 A2 A3 B1 B2 B3'],
    ['A', 1, 0, null, ''],
  ] as const)('start %s%d with %d gates, only %s', (course, gate, gates, only, expected) => {
    expect(codes(playOrder(course, gate, gates, only))).toBe(expected);
  });

  it('visits every gate of each course exactly once', () => {
    const spots = playOrder('B', 7, 12);
    expect(new Set(codes(spots).split(' ')).size).toBe(24);
  });
});

describe('advance', () => {
  it.each([
    [{ spot: 0, player: 0 }, 3, 8, { spot: 0, player: 1 }],
    [{ spot: 0, player: 2 }, 3, 8, { spot: 1, player: 0 }],
    [{ spot: 7, player: 2 }, 3, 8, { spot: 7, player: 2 }],
    [{ spot: 3, player: 0 }, 1, 8, { spot: 4, player: 0 }],
    [{ spot: 3, player: 0 }, 0, 8, { spot: 0, player: 0 }],
  ])('from %o with %d players and %d gates', (at, players, spots, next) => {
    expect(advance(at, players, spots)).toEqual(next);
  });
});

const scope: Scope = {
  stationId: 's1',
  stationName: 'กลุ่มชาย 1',
  matchDate: '2024-06-01',
  course: null,
  gates: 4,
  groups: [
    { id: 'g1', groupNumber: 1, name: null, startCourse: 'A', startGate: 3, matchType: 'บุคคล' },
    { id: 'g2', groupNumber: 2, name: null, startCourse: 'B', startGate: 1, matchType: 'ทีม' },
    { id: 'g3', groupNumber: 3, name: null, startCourse: 'A', startGate: 1, matchType: 'คู่ผสม' },
  ],
  players: [
    { id: 'p2', name: 'สมหญิง', groupId: 'g1', position: 2 },
    { id: 'p1', name: 'สมชาย', groupId: 'g1', position: 1 },
    { id: 'p3', name: 'มานะ', groupId: 'g2', position: 1 },
    { id: 'p4', name: 'ชูใจ', groupId: 'g3', position: 1 },
    { id: 'p5', name: 'ปิติ', groupId: 'g3', position: 2 },
  ],
  cards: [
    {
      athleteId: 'p1',
      event: '',
      teamId: null,
      gates: [
        { course: 'A', gateNumber: 3, strokes: 4 },
        { course: 'A', gateNumber: 4, strokes: 2 },
      ],
    },
    // The same athlete's card of another event is another card.
    {
      athleteId: 'p1',
      event: 'ทีม',
      teamId: null,
      gates: [{ course: 'A', gateNumber: 3, strokes: 9 }],
    },
    { athleteId: 'p4', event: 'คู่ผสม', teamId: 't9', gates: [] },
  ],
};

describe('cards of a group', () => {
  it('lists the players in their playing order', () => {
    expect(playersOf(scope, scope.groups[0]!).map((p) => p.id)).toEqual(['p1', 'p2']);
    expect(playersOf(scope, null)).toHaveLength(5);
  });

  it('enters on the card of the group’s event', () => {
    const [g1, g2, g3] = scope.groups;
    const [p2, p1, p3, p4, p5] = scope.players;
    expect(cardRefOf(scope, g1!, p1!)).toEqual({ athleteId: 'p1', event: '', teamId: null });
    expect(cardRefOf(scope, g1!, p2!)).toEqual({ athleteId: 'p2', event: '', teamId: null });
    expect(cardRefOf(scope, g2!, p3!)).toEqual({ athleteId: 'p3', event: 'ทีม', teamId: null });
    // A pair's shared card only once the laptop has made it.
    expect(cardRefOf(scope, g3!, p4!)).toEqual({ athleteId: 'p4', event: 'คู่ผสม', teamId: 't9' });
    expect(cardRefOf(scope, g3!, p5!)).toBeNull();
    expect(cardRefOf(scope, null, p3!)).toEqual({ athleteId: 'p3', event: '', teamId: null });
  });

  it('shows waiting entries over the stored gates and sums what is entered', () => {
    const ref = { athleteId: 'p1', event: '', teamId: null };
    const stored = storedGates(scope.cards, ref);
    expect([...stored]).toEqual([
      ['A3', 4],
      ['A4', 2],
    ]);
    const shown = shownGates(stored, [
      { course: 'A', gateNumber: 4, strokes: null },
      { course: 'A', gateNumber: 1, strokes: 5 },
      { course: 'B', gateNumber: 2, strokes: 3 },
    ]);
    expect(courseSums(shown, ['A', 'B'], 4)).toEqual([
      { course: 'A', sum: 9, entered: 2, gates: 4 },
      { course: 'B', sum: 3, entered: 1, gates: 4 },
    ]);
    // A gate beyond the course's gates does not count.
    expect(courseSums(new Map([['A5', 3]]), ['A'], 4)[0]!.sum).toBe(0);
  });

  it('takes an answer’s stored value into the card it belongs to only', () => {
    const ref = { athleteId: 'p1', event: '', teamId: null };
    let cards = withStored(scope.cards, ref, 'A', 3, 6);
    expect([...storedGates(cards, ref)]).toEqual([
      ['A4', 2],
      ['A3', 6],
    ]);
    expect(storedGates(cards, { ...ref, event: 'ทีม' }).get('A3')).toBe(9);
    cards = withStored(cards, ref, 'A', 4, null);
    expect([...storedGates(cards, ref)]).toEqual([['A3', 6]]);
    const fresh = { athleteId: 'p2', event: '', teamId: null };
    expect(storedGates(withStored(cards, fresh, 'B', 1, 3), fresh).get('B1')).toBe(3);
    expect(withStored(cards, fresh, 'B', 1, null)).toHaveLength(cards.length);
  });
});
