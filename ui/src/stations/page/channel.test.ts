import { describe, expect, it } from 'vitest';
import { Channel } from './channel';
import { answerSignature, requestSignature, type Envelope } from './envelope';

const pairing = { station: 'st-1', key: '0f'.repeat(32) };

/**
 * A port for one station: checks each request's signature and sequence as
 * the real one does, and signs its answers (or not, or wrongly, on demand).
 */
function fakePort(lastSeen = 0) {
  const state = {
    last: lastSeen,
    seen: [] as Envelope[],
    signing: 'good' as 'good' | 'none' | 'wrong',
    down: false,
  };
  const send = (envelope: Envelope): Promise<unknown> => {
    if (state.down) return Promise.reject(new TypeError('Failed to fetch'));
    state.seen.push(envelope);
    let body: object;
    if (requestSignature(pairing, envelope.sequence, envelope.body) !== envelope.signature)
      return Promise.resolve({ body: '{"ok":false,"error":"ลายเซ็น"}', signature: '' });
    if (envelope.sequence <= state.last) {
      body = { ok: false, error: 'ส่งซ้ำ', nextSequence: state.last + 1 };
    } else {
      state.last = envelope.sequence;
      body = { ok: true, echo: JSON.parse(envelope.body) as unknown };
    }
    const text = JSON.stringify(body);
    const signature =
      state.signing === 'none'
        ? ''
        : state.signing === 'wrong'
          ? answerSignature({ ...pairing, key: 'aa'.repeat(32) }, envelope.sequence, text)
          : answerSignature(pairing, envelope.sequence, text);
    return Promise.resolve({ body: text, signature });
  };
  return { state, send };
}

function channel(port: ReturnType<typeof fakePort>, last: number, clock: { t: number }) {
  const kept: number[] = [];
  const c = new Channel(
    pairing,
    port.send,
    last,
    (n) => kept.push(n),
    () => clock.t,
  );
  return { c, kept };
}

describe('Channel', () => {
  it('draws each sequence at send time, above the last and never behind the clock', async () => {
    const port = fakePort();
    const clock = { t: 1_000 };
    const { c, kept } = channel(port, 0, clock);
    const first = c.call({ op: 'read' });
    const second = c.call({ op: 'read' });
    clock.t = 5_000; // both drawn after this: the second waits for the first's answer
    expect((await first).kind).toBe('answer');
    expect((await second).kind).toBe('answer');
    expect(port.state.seen.map((e) => e.sequence)).toEqual([5_000, 5_001]);
    // Kept on the device before each went out.
    expect(kept).toEqual([5_000, 5_001]);
  });

  it('catches up with a port that has seen higher numbers and sends again', async () => {
    const port = fakePort(9_000_000);
    const clock = { t: 1_000 };
    const { c, kept } = channel(port, 10, clock);
    const result = await c.call({ op: 'set', gateNumber: 3 });
    expect(result).toEqual({
      kind: 'answer',
      body: { ok: true, echo: { op: 'set', gateNumber: 3 } },
    });
    expect(port.state.seen.map((e) => e.sequence)).toEqual([1_000, 9_000_001]);
    expect(c.lastSequence).toBe(9_000_001);
    expect(kept.at(-1)).toBe(9_000_001);
  });

  it('gives up catching up after a couple of tries', async () => {
    // A port that always says the next number is one higher than what it just saw.
    const clock = { t: 1 };
    let calls = 0;
    const c = new Channel(
      pairing,
      (e) => {
        calls++;
        const text = JSON.stringify({ ok: false, error: 'ซ้ำ', nextSequence: e.sequence + 10 });
        return Promise.resolve({
          body: text,
          signature: answerSignature(pairing, e.sequence, text),
        });
      },
      0,
      () => undefined,
      () => clock.t,
    );
    const result = await c.call({ op: 'read' });
    expect(result.kind).toBe('answer');
    expect(calls).toBe(3);
  });

  it.each([
    ['none', { kind: 'untrusted', unsigned: true }],
    ['wrong', { kind: 'untrusted', unsigned: false }],
  ] as const)('refuses an answer signed %s', async (signing, expected) => {
    const port = fakePort();
    port.state.signing = signing;
    const { c } = channel(port, 0, { t: 1 });
    expect(await c.call({ op: 'read' })).toEqual(expected);
  });

  it('tells a dead network from an answer, and goes on after it', async () => {
    const port = fakePort();
    port.state.down = true;
    const clock = { t: 100 };
    const { c } = channel(port, 0, clock);
    expect(await c.call({ op: 'read' })).toEqual({ kind: 'offline' });
    port.state.down = false;
    expect((await c.call({ op: 'read' })).kind).toBe('answer');
    // The number used by the lost request is not used again.
    expect(port.state.seen.map((e) => e.sequence)).toEqual([101]);
    const nothing = new Channel(
      pairing,
      () => Promise.resolve(null),
      0,
      () => undefined,
    );
    expect(await nothing.call({ op: 'read' })).toEqual({ kind: 'offline' });
  });
});
