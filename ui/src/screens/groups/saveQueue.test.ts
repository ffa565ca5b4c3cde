import { describe, expect, it } from 'vitest';
import type { GroupInput } from '../../rules';
import { GroupSaveQueue, type GroupLists } from './saveQueue';
import { group } from './testData';

interface Call {
  tournamentId: string;
  type: string;
  groups: GroupInput[];
  resolve: () => void;
  reject: (e: unknown) => void;
}

function harness() {
  const calls: Call[] = [];
  const refused: [string, string, GroupLists][] = [];
  const queue = new GroupSaveQueue(
    (tournamentId, type, groups) =>
      new Promise<void>((resolve, reject) =>
        calls.push({ tournamentId, type, groups, resolve, reject }),
      ),
    (tid, message, stored) => refused.push([tid, message, stored]),
    (e) => String(e),
  );
  return { calls, refused, queue };
}

const tick = () => new Promise((r) => setTimeout(r, 0));

describe('GroupSaveQueue', () => {
  it('sends one save at a time, in the order of the changes', async () => {
    const { calls, queue } = harness();
    void queue.enqueue('t', 'บุคคล', [group(['a'])]);
    void queue.enqueue('t', 'บุคคล', [group(['a', 'b'])]);
    await tick();
    expect(calls.map((c) => c.groups[0]!.athleteIds)).toEqual([['a']]);
    calls[0]!.resolve();
    await tick();
    expect(calls.map((c) => c.groups[0]!.athleteIds)).toEqual([['a'], ['a', 'b']]);
    calls[1]!.resolve();
    await queue.idle();
  });

  it('a refused save drops the changes behind it and reports what is stored', async () => {
    const { calls, refused, queue } = harness();
    queue.setStored('t', { บุคคล: [group([])], คู่ผสม: [group(['p'])] });
    void queue.enqueue('t', 'บุคคล', [group(['a'])]);
    void queue.enqueue('t', 'บุคคล', [group(['a', 'b'])]);
    void queue.enqueue('t', 'บุคคล', [group(['a', 'b', 'c'])]);
    await tick();
    calls[0]!.resolve();
    await tick();
    calls[1]!.reject('FOREIGN KEY constraint failed');
    await queue.idle();
    expect(calls).toHaveLength(2);
    expect(refused).toEqual([
      ['t', 'FOREIGN KEY constraint failed', { บุคคล: [group(['a'])], คู่ผสม: [group(['p'])] }],
    ]);

    // Later changes are sent again.
    void queue.enqueue('t', 'บุคคล', [group(['x'])]);
    await tick();
    expect(calls).toHaveLength(3);
    calls[2]!.resolve();
    await queue.idle();
  });

  it('a failure in one tournament does not drop the saves of another', async () => {
    const { calls, refused, queue } = harness();
    void queue.enqueue('t1', 'บุคคล', [group(['a'])]);
    void queue.enqueue('t2', 'บุคคล', [group(['b'])]);
    await tick();
    calls[0]!.reject('x');
    await tick();
    expect(calls.map((c) => c.tournamentId)).toEqual(['t1', 't2']);
    calls[1]!.resolve();
    await queue.idle();
    expect(refused.map((r) => r[0])).toEqual(['t1']);
  });
});
