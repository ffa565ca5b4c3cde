import { describe, expect, it } from 'vitest';
import {
  loadPairing,
  loadPlace,
  loadQueue,
  loadSequence,
  PAIRING_KEY,
  savePairing,
  saveQueue,
  saveSequence,
  type KeyValueStore,
} from './store';

function memory(): KeyValueStore & { data: Map<string, string> } {
  const data = new Map<string, string>();
  return {
    data,
    getItem: (k) => data.get(k) ?? null,
    setItem: (k, v) => void data.set(k, v),
    removeItem: (k) => void data.delete(k),
  };
}

describe('device storage', () => {
  it('keeps the pairing under its agreed name and reads it back', () => {
    const s = memory();
    const pairing = { station: 'st-1', key: 'cd'.repeat(32) };
    expect(savePairing(s, pairing)).toBe(true);
    expect(JSON.parse(s.data.get(PAIRING_KEY)!)).toEqual(pairing);
    expect(PAIRING_KEY).toBe('kestrune-station');
    expect(loadPairing(s)).toEqual(pairing);
  });

  it('takes anything unreadable as absent', () => {
    const s = memory();
    s.data.set(PAIRING_KEY, '{not json');
    s.data.set('kestrune-station-sequence', '"12"');
    s.data.set('kestrune-station-queue:st-1', '{"a":1}');
    s.data.set('kestrune-station-place:st-1', '[]');
    expect(loadPairing(s)).toBeNull();
    expect(loadSequence(s)).toBe(0);
    expect(loadQueue(s, 'st-1')).toEqual([]);
    expect(loadPlace(s, 'st-1')).toEqual({ groupId: null, spot: 0, player: 0 });
  });

  it('keeps each station’s queue apart', () => {
    const s = memory();
    const e = {
      id: 'e0',
      card: { athleteId: 'a1', event: '', teamId: null },
      name: 'สมชาย',
      course: 'A' as const,
      gateNumber: 1,
      strokes: 3,
      expected: null,
      state: { kind: 'waiting' as const },
    };
    saveQueue(s, 'st-1', [e]);
    expect(loadQueue(s, 'st-1')).toEqual([e]);
    expect(loadQueue(s, 'st-2')).toEqual([]);
  });

  it('reports a storage that refuses to write instead of throwing', () => {
    const full: KeyValueStore = {
      getItem: () => {
        throw new Error('blocked');
      },
      setItem: () => {
        throw new Error('QuotaExceededError');
      },
      removeItem: () => undefined,
    };
    expect(saveSequence(full, 5)).toBe(false);
    expect(loadSequence(full)).toBe(0);
    expect(loadPairing(full)).toBeNull();
  });
});
