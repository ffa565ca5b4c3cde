/**
 * The station's one line to the organiser's machine: requests leave one at a
 * time, each with a sequence number drawn (and kept on the device) at the
 * moment it is sent, each answer is checked against the key before a word
 * of it counts, and a replay refusal that says where the station's counter
 * stands is caught up with and the request sent again.
 */
import { checkAnswer, envelopeOf, nextSequence, type Envelope, type Pairing } from './envelope';

/** Sends one envelope and answers the reply's JSON, or null when nothing came back. */
export type Send = (envelope: Envelope) => Promise<unknown>;

export type CallResult =
  | { kind: 'answer'; body: Record<string, unknown> }
  | { kind: 'offline' }
  | { kind: 'untrusted'; unsigned: boolean };

/** How many times one request is sent again after a replay refusal. */
const CATCH_UPS = 2;

export class Channel {
  private chain: Promise<unknown> = Promise.resolve();

  constructor(
    private readonly pairing: Pairing,
    private readonly send: Send,
    /** The last sequence number used, as kept on the device. */
    private last: number,
    /** Keeps a sequence number on the device before it goes out. */
    private readonly keep: (sequence: number) => void,
    private readonly now: () => number = Date.now,
  ) {}

  get lastSequence(): number {
    return this.last;
  }

  /** Sends a body once the requests before it are answered. */
  call(body: Record<string, unknown>): Promise<CallResult> {
    const run = () => this.exchange(body);
    const result = this.chain.then(run, run);
    this.chain = result.catch(() => undefined);
    return result;
  }

  private async exchange(body: Record<string, unknown>): Promise<CallResult> {
    for (let attempt = 0; ; attempt++) {
      const result = await this.once(body);
      if (result.kind !== 'answer' || attempt >= CATCH_UPS) return result;
      const next = result.body.nextSequence;
      if (result.body.ok !== false || typeof next !== 'number' || !Number.isSafeInteger(next))
        return result;
      if (next - 1 <= this.last) return result;
      // The port has seen higher numbers than this device remembers (its
      // storage was cleared, or a backup restored): go on from there.
      this.last = next - 1;
      this.keep(this.last);
    }
  }

  private async once(body: Record<string, unknown>): Promise<CallResult> {
    const sequence = nextSequence(this.last, this.now());
    this.last = sequence;
    this.keep(sequence);
    let answer: unknown;
    try {
      answer = await this.send(envelopeOf(this.pairing, sequence, body));
    } catch {
      return { kind: 'offline' };
    }
    if (answer === null || answer === undefined) return { kind: 'offline' };
    const checked = checkAnswer(this.pairing, sequence, answer);
    return checked.trusted
      ? { kind: 'answer', body: checked.body }
      : { kind: 'untrusted', unsigned: checked.unsigned };
  }
}
