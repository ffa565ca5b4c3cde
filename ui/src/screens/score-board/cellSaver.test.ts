import { describe, expect, it } from 'vitest';
import { CellSaver, type CellTarget } from './cellSaver';
import { cellKey } from './scoreBoardModel';

interface Call {
  command: string;
  args: Record<string, unknown>;
  settle: (error?: string) => void;
}

/** A core whose answers the test releases one by one, with a screen that records what it hears. */
function harness(stored: Record<string, number> = {}) {
  const calls: Call[] = [];
  const log: string[] = [];
  const grid = new Map(Object.entries(stored));
  const status = { inFlight: 0, error: null as string | null, saves: 0 };
  const saver = new CellSaver(
    (command, args) =>
      new Promise((resolve, reject) => {
        calls.push({
          command,
          args,
          settle: (error) => (error === undefined ? resolve(null) : reject(new Error(error))),
        });
      }),
    {
      storedOf: (t) => grid.get(cellKey(t.course, t.gate)),
      onStored: (t, strokes) => {
        const key = cellKey(t.course, t.gate);
        if (strokes === null) grid.delete(key);
        else grid.set(key, strokes);
        log.push(`${key}=${strokes}`);
      },
      onSaved: () => {
        status.error = null;
        status.saves++;
      },
      onError: (text) => {
        status.error = text;
      },
      onInFlight: (n) => {
        status.inFlight = n;
      },
    },
  );
  /** Lets queued promise callbacks run. */
  const tick = () => new Promise((r) => setTimeout(r, 0));
  return { saver, calls, log, grid, status, tick };
}

const target = (over: Partial<CellTarget> = {}): CellTarget => ({
  tournamentId: 't',
  matchDate: '2024-06-01',
  event: '',
  athleteId: 'a1',
  teamId: null,
  rowName: 'สมชาย',
  cardKey: 'a1',
  course: 'B',
  gate: 7,
  ...over,
});

describe('CellSaver', () => {
  it.each([
    ['blank over nothing', {}, '', 'unchanged'],
    ['the stored number again', { 'B-7': 4 }, '4', 'unchanged'],
    ['the stored number with a leading zero', { 'B-7': 4 }, '04', 'unchanged'],
    ['a 0 over nothing', {}, '0', 'not-a-score'],
    ['a 0 over a stored value', { 'B-7': 4 }, '0', 'not-a-score'],
  ])('sends nothing and counts nothing for %s', (_, stored, text, outcome) => {
    const h = harness(stored);
    expect(h.saver.save(target(), text)).toBe(outcome);
    expect(h.calls).toHaveLength(0);
    expect(h.status.inFlight).toBe(0);
  });

  it('stores a number with the card identity and counts it while in flight', async () => {
    const h = harness();
    expect(h.saver.save(target({ event: 'คู่ผสม', teamId: 'p1', cardKey: 'pair:p1' }), '1')).toBe(
      'sent',
    );
    expect(h.status.inFlight).toBe(1);
    await h.tick();
    expect(h.calls[0]!.command).toBe('set_gate_score');
    expect(h.calls[0]!.args).toEqual({
      tournamentId: 't',
      athleteId: 'a1',
      matchDate: '2024-06-01',
      event: 'คู่ผสม',
      teamId: 'p1',
      course: 'B',
      gateNumber: 7,
      strokes: 1,
    });
    h.calls[0]!.settle();
    await h.saver.idle();
    expect(h.status).toMatchObject({ inFlight: 0, error: null, saves: 1 });
    expect(h.grid.get('B-7')).toBe(1);
  });

  it('clears a stored cell with one delete and no strokes', async () => {
    const h = harness({ 'B-7': 5 });
    h.saver.save(target(), '');
    await h.tick();
    expect(h.calls.map((c) => c.command)).toEqual(['delete_gate_score']);
    expect(h.calls[0]!.args).not.toHaveProperty('strokes');
    h.calls[0]!.settle();
    await h.saver.idle();
    expect(h.grid.has('B-7')).toBe(false);
  });

  it('lands saves of one cell in the order they were made', async () => {
    const h = harness();
    h.saver.save(target(), '3');
    h.saver.save(target(), '4');
    await h.tick();
    // The second waits until the first has been answered.
    expect(h.calls).toHaveLength(1);
    h.calls[0]!.settle();
    await h.tick();
    expect(h.calls.map((c) => c.args.strokes)).toEqual([3, 4]);
    h.calls[1]!.settle();
    await h.saver.idle();
    expect(h.log).toEqual(['B-7=3', 'B-7=4']);
    expect(h.grid.get('B-7')).toBe(4);
  });

  it('does not wait for other cells', async () => {
    const h = harness();
    h.saver.save(target(), '3');
    h.saver.save(target({ gate: 8 }), '5');
    await h.tick();
    expect(h.calls).toHaveLength(2);
    expect(h.status.inFlight).toBe(2);
    h.calls[1]!.settle();
    h.calls[0]!.settle();
    await h.saver.idle();
    expect(h.status.inFlight).toBe(0);
  });

  it('compares with what the cell will hold: clearing before the 3 landed still deletes', async () => {
    const h = harness();
    h.saver.save(target(), '3');
    expect(h.saver.save(target(), '')).toBe('sent');
    expect(h.saver.save(target(), '')).toBe('unchanged');
    await h.tick();
    h.calls[0]!.settle();
    await h.tick();
    h.calls[1]!.settle();
    await h.saver.idle();
    expect(h.calls.map((c) => c.command)).toEqual(['set_gate_score', 'delete_gate_score']);
    expect(h.grid.has('B-7')).toBe(false);
  });

  it('keeps a failed value unstored so that leaving again retries', async () => {
    const h = harness({ 'B-7': 2 });
    h.saver.save(target(), '6');
    await h.tick();
    h.calls[0]!.settle('database is locked');
    await h.saver.idle();
    expect(h.status).toMatchObject({ inFlight: 0, error: 'database is locked', saves: 0 });
    expect(h.grid.get('B-7')).toBe(2);
    expect(h.saver.wouldSend(target(), '6')).toBe(true);
    h.saver.save(target(), '6');
    await h.tick();
    h.calls[1]!.settle();
    await h.saver.idle();
    expect(h.status.error).toBeNull();
    expect(h.grid.get('B-7')).toBe(6);
  });

  it('goes on with a later save of the cell after an earlier one failed', async () => {
    const h = harness();
    h.saver.save(target(), '3');
    h.saver.save(target(), '4');
    await h.tick();
    h.calls[0]!.settle('disk I/O error');
    await h.tick();
    h.calls[1]!.settle();
    await h.saver.idle();
    expect(h.grid.get('B-7')).toBe(4);
    expect(h.status.error).toBeNull();
  });

  it('refuses a pair without members by name, even for an unchanged empty cell', () => {
    const h = harness();
    const pair = target({ athleteId: null, teamId: 'p9', rowName: 'คู่ที่ 9', cardKey: 'pair:p9' });
    expect(h.saver.save(pair, '')).toBe('no-members');
    expect(h.status.error).toBe('คู่ที่ 9 ยังไม่มีสมาชิก — เพิ่มสมาชิกในหน้าลงทะเบียนก่อน');
    expect(h.calls).toHaveLength(0);
    expect(h.status.inFlight).toBe(0);
    expect(h.saver.wouldSend(pair, '4')).toBe(false);
  });
});
