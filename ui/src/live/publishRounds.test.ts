import { describe, expect, it } from 'vitest';
import { needsPublish, publishRounds } from './publishRounds';
import type { LiveSnapshot } from './snapshot';
import { KEEP_ALIVE_MS, LIVE_ROUND_MS } from './strings';

const copy = (tournament: string): LiveSnapshot => ({
  tournament,
  message: null,
  boards: [],
  sponsors: [],
});

describe('whether a copy goes out', () => {
  const sent = { text: '{"a":1}', at: 10_000 };
  it.each([
    ['nothing taken yet', null, '{"a":1}', 10_000, true],
    ['the same copy just after', sent, '{"a":1}', 10_300, false],
    [
      'the same copy just short of the keep-alive',
      sent,
      '{"a":1}',
      10_000 + KEEP_ALIVE_MS - 1,
      false,
    ],
    [
      'the same copy, old enough to say the window is there',
      sent,
      '{"a":1}',
      10_000 + KEEP_ALIVE_MS,
      true,
    ],
    ['a changed copy at once', sent, '{"a":2}', 10_001, true],
  ])('%s', (_name, last, text, now, expected) => {
    expect(needsPublish(last, text, now)).toBe(expected);
  });

  it('keeps the port hearing from the window every round', () => {
    // A round that comes a little early (timers drift) still says the window is there.
    expect(needsPublish(sent, sent.text, sent.at + LIVE_ROUND_MS - 500)).toBe(true);
  });
});

/** A window's rounds over a store whose copy the test sets, and the port's answers. */
function harness() {
  let current = copy('ถ้วยทอง');
  let clock = 0;
  let answer: boolean | Error = true;
  const published: string[] = [];
  const rounds = publishRounds({
    make: () => Promise.resolve(current),
    publish: (snapshot) => {
      if (answer instanceof Error) return Promise.reject(answer);
      published.push(snapshot.tournament);
      return Promise.resolve(answer);
    },
    now: () => clock,
  });
  return {
    rounds,
    published,
    set: (name: string) => (current = copy(name)),
    at: (ms: number) => (clock = ms),
    answer: (a: boolean | Error) => (answer = a),
  };
}

describe('a window publishing its rounds', () => {
  it('sends a change once, though the command and the store both ask for a round', async () => {
    const h = harness();
    await h.rounds.round();
    h.set('ถ้วยทอง 2');
    h.at(300);
    await h.rounds.round(); // after the write command
    h.at(700);
    await h.rounds.round(); // after the store took the change in
    expect(h.published).toEqual(['ถ้วยทอง', 'ถ้วยทอง 2']);
  });

  it('says it is still there each round while nothing changes', async () => {
    const h = harness();
    for (let t = 0; t <= 3 * LIVE_ROUND_MS; t += LIVE_ROUND_MS) {
      h.at(t);
      await h.rounds.round();
    }
    expect(h.published).toHaveLength(4);
  });

  it('tries again after a failed or refused publish, and sends nothing once stopped', async () => {
    const h = harness();
    h.answer(new Error('ขาดการเชื่อมต่อ'));
    await h.rounds.round();
    expect(h.published).toEqual([]);
    // Another window has the page: turned away, so the next round asks again.
    h.answer(false);
    h.at(100);
    await h.rounds.round();
    h.answer(true);
    h.at(200);
    await h.rounds.round();
    expect(h.published).toEqual(['ถ้วยทอง', 'ถ้วยทอง']);
    h.rounds.stop();
    h.set('ถ้วยเงิน');
    await h.rounds.round();
    expect(h.published).toHaveLength(2);
  });

  it('runs a round asked for during another once after it, with what the store holds then', async () => {
    let release: () => void = () => {};
    const published: string[] = [];
    let current = copy('ก่อน');
    let made = 0;
    const rounds = publishRounds({
      make: async () => {
        made++;
        if (made === 1) await new Promise<void>((r) => (release = r));
        return current;
      },
      publish: (s) => {
        published.push(s.tournament);
        return Promise.resolve(true);
      },
      now: () => 0,
    });
    const first = rounds.round();
    current = copy('หลัง');
    void rounds.round();
    void rounds.round();
    release();
    await first;
    expect(made).toBe(2);
    expect(published).toEqual(['หลัง']);
  });
});
