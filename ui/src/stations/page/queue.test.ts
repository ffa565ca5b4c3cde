import { describe, expect, it } from 'vitest';
import {
  afterOutcome,
  bodyOf,
  enqueue,
  firstConflict,
  nextToSend,
  outcomeOf,
  readQueue,
  resolveConflict,
  settle,
  type Entry,
} from './queue';

const card = { athleteId: 'a1', event: '', teamId: null };

function entry(
  id: string,
  gateNumber: number,
  strokes: number | null,
  expected: number | null = null,
): Entry {
  return {
    id,
    card,
    name: 'สมชาย',
    course: 'A',
    gateNumber,
    strokes,
    expected,
    state: { kind: 'waiting' },
  };
}

const line = (q: Entry[]) =>
  q.map((e) => `${e.id}:${e.course}${e.gateNumber}=${e.strokes}/${e.expected}`);

describe('enqueue', () => {
  it('keeps entries in the order they were made', () => {
    let q: Entry[] = [];
    for (const [i, g] of [5, 6, 7].entries()) q = enqueue(q, entry(`e${i}`, g, 3));
    expect(line(q)).toEqual(['e0:A5=3/null', 'e1:A6=3/null', 'e2:A7=3/null']);
    expect(nextToSend(q)?.id).toBe('e0');
  });

  it('changes a gate still waiting in its place, keeping what was seen before either entry', () => {
    let q = enqueue([], entry('e0', 5, 3, 4));
    q = enqueue(q, entry('e1', 6, 2));
    q = enqueue(q, entry('e2', 5, 6, 3));
    expect(line(q)).toEqual(['e0:A5=6/4', 'e1:A6=2/null']);
    // Putting back the value seen is still sent: the first may be on its way.
    q = enqueue(q, entry('e3', 5, 4, 6));
    expect(line(q)).toEqual(['e0:A5=4/4', 'e1:A6=2/null']);
  });

  it('sends nothing for a value already stored', () => {
    expect(enqueue([], entry('e0', 5, 4, 4))).toEqual([]);
    expect(enqueue([], entry('e0', 5, null, null))).toEqual([]);
  });

  it('tells the same gate of another card, course or event apart', () => {
    let q = enqueue([], entry('e0', 5, 3));
    q = enqueue(q, { ...entry('e1', 5, 3), course: 'B' });
    q = enqueue(q, { ...entry('e2', 5, 3), card: { ...card, event: 'ทีม' } });
    q = enqueue(q, { ...entry('e3', 5, 3), card: { ...card, athleteId: 'a2' } });
    expect(q).toHaveLength(4);
  });

  it('keeps a conflict open when the gate is typed again, with the new value', () => {
    let q = afterOutcome(enqueue([], entry('e0', 5, 3)), 'e0', { kind: 'conflict', stored: 5 });
    q = enqueue(q, entry('e1', 5, 7, 5));
    expect(q[0]!.state).toEqual({ kind: 'conflict', stored: 5 });
    expect(q[0]!.strokes).toBe(7);
    expect(nextToSend(q)).toBeNull();
  });
});

describe('bodyOf', () => {
  it.each([
    [
      entry('e', 5, 3),
      { op: 'set', athleteId: 'a1', course: 'A', gateNumber: 5, strokes: 3, expected: null },
    ],
    [
      entry('e', 5, null, 4),
      { op: 'delete', athleteId: 'a1', course: 'A', gateNumber: 5, expected: 4 },
    ],
    [
      { ...entry('e', 2, 12, 3), card: { athleteId: 'a1', event: 'คู่ผสม', teamId: 't1' } },
      {
        op: 'set',
        athleteId: 'a1',
        event: 'คู่ผสม',
        teamId: 't1',
        course: 'A',
        gateNumber: 2,
        strokes: 12,
        expected: 3,
      },
    ],
  ])('%#', (e, body) => {
    expect(bodyOf(e)).toEqual(body);
  });
});

describe('outcomeOf', () => {
  it.each([
    [
      { ok: true, stored: 3 },
      { kind: 'stored', stored: 3 },
    ],
    [
      { ok: true, stored: null },
      { kind: 'stored', stored: null },
    ],
    [
      { ok: true, conflict: true, stored: 5, expected: null },
      { kind: 'conflict', stored: 5 },
    ],
    [
      { ok: true, conflict: true, stored: null, expected: 4 },
      { kind: 'conflict', stored: null },
    ],
    [
      { ok: false, error: 'ซ้ำ', nextSequence: 1234 },
      { kind: 'replay', nextSequence: 1234 },
    ],
    [
      { ok: false, error: 'นอกขอบเขต' },
      { kind: 'refused', error: 'นอกขอบเขต' },
    ],
    [{ ok: false }, { kind: 'refused', error: 'ไม่รับ' }],
    [
      { ok: false, nextSequence: 'soon' },
      { kind: 'refused', error: 'ไม่รับ' },
    ],
    // An "ok" without a stored value tells nothing: never taken as stored.
    [{ ok: true }, { kind: 'refused', error: 'ไม่รับ' }],
    [
      { ok: true, stored: '3' },
      { kind: 'refused', error: 'ไม่รับ' },
    ],
  ])('%o', (body, outcome) => {
    expect(outcomeOf(body, 'ไม่รับ')).toEqual(outcome);
  });
});

describe('answers and choices', () => {
  const q = enqueue(enqueue([], entry('e0', 5, 3)), entry('e1', 6, 4, 2));

  it('drops a stored entry, holds a conflict and a refusal for the official, resends a replay', () => {
    expect(line(afterOutcome(q, 'e0', { kind: 'stored', stored: 3 }))).toEqual(['e1:A6=4/2']);
    const conflicted = afterOutcome(q, 'e0', { kind: 'conflict', stored: 5 });
    expect(firstConflict(conflicted)?.id).toBe('e0');
    expect(nextToSend(conflicted)?.id).toBe('e1');
    const refused = afterOutcome(q, 'e1', { kind: 'refused', error: 'x' });
    expect(refused[1]!.state).toEqual({ kind: 'refused', error: 'x' });
    expect(afterOutcome(q, 'e0', { kind: 'replay', nextSequence: 9 })).toEqual(q);
  });

  it('keeps the stored value, or sends its own again over the value it has now seen', () => {
    const conflicted = afterOutcome(q, 'e0', { kind: 'conflict', stored: 5 });
    expect(line(resolveConflict(conflicted, 'e0', 'stored'))).toEqual(['e1:A6=4/2']);
    const own = resolveConflict(conflicted, 'e0', 'own');
    expect(line(own)).toEqual(['e0:A5=3/5', 'e1:A6=4/2']);
    expect(nextToSend(own)?.id).toBe('e0');
    // A gate cleared elsewhere: the station's value goes over the empty gate.
    const cleared = afterOutcome(q, 'e0', { kind: 'conflict', stored: null });
    expect(line(resolveConflict(cleared, 'e0', 'own'))[0]).toBe('e0:A5=3/null');
    // Only an entry in conflict can be resolved.
    expect(resolveConflict(q, 'e0', 'stored')).toEqual(q);
  });
});

describe('settle', () => {
  it('settles only the value sent when the gate was typed again meanwhile', () => {
    const sent = entry('e0', 5, 3);
    // The official changed 3 to 6 while the 3 was on its way.
    const typedAgain = enqueue([sent], entry('e1', 5, 6));
    expect(line(settle(typedAgain, sent, { kind: 'stored', stored: 3 }))).toEqual(['e0:A5=6/3']);
    // Changed back to what the answer says is stored: nothing left to send.
    const back = enqueue([sent], entry('e1', 5, 3));
    expect(settle(back, { ...sent, strokes: 7 }, { kind: 'stored', stored: 3 })).toEqual([]);
    // Untouched meanwhile: the entry is done.
    expect(settle([sent], sent, { kind: 'stored', stored: 3 })).toEqual([]);
    expect(settle([sent], sent, { kind: 'conflict', stored: 4 })[0]!.state).toEqual({
      kind: 'conflict',
      stored: 4,
    });
  });
});

describe('readQueue', () => {
  it('reads back what was kept and drops what is not an entry', () => {
    const kept = afterOutcome(q2(), 'e1', { kind: 'conflict', stored: 5 });
    const stored: unknown = JSON.parse(
      JSON.stringify([...kept, null, 'x', { id: 'bad' }, { ...kept[0], course: 'C' }]),
    );
    expect(readQueue(stored)).toEqual(kept);
    expect(readQueue({ not: 'a list' })).toEqual([]);
  });
});

function q2(): Entry[] {
  return enqueue(enqueue([], entry('e0', 1, 2)), entry('e1', 2, null, 3));
}
