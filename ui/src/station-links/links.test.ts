import { describe, expect, it } from 'vitest';
import type { Station } from '../platform/commands';
import { groupStation, localDay, stationLink } from './links';

const KEY = 'ab'.repeat(32);

describe('a station link', () => {
  it.each([
    ['http://192.168.1.20:8766/', 'http://192.168.1.20:8766/#s=st1&k=' + KEY],
    ['http://192.168.1.20:8766', 'http://192.168.1.20:8766#s=st1&k=' + KEY],
    // A fragment already on the address is not kept: the key must be the fragment's only part.
    ['http://10.0.0.5:8766/#old', 'http://10.0.0.5:8766/#s=st1&k=' + KEY],
  ])('on %s', (base, link) => {
    expect(stationLink(base, 'st1', KEY)).toBe(link);
  });

  it('carries the key only after the #, which browsers never send', () => {
    const url = new URL(stationLink('http://192.168.1.20:8766/', 'st-ä', KEY));
    expect(url.pathname + url.search).toBe('/');
    expect(new URLSearchParams(url.hash.slice(1)).get('k')).toBe(KEY);
    expect(new URLSearchParams(url.hash.slice(1)).get('s')).toBe('st-ä');
  });
});

const station = (id: string, over: Partial<Station>): Station => ({
  id,
  name: id,
  matchDate: '2025-03-02',
  scopeKind: 'groups',
  scopeIds: ['g1'],
  course: null,
  createdAt: '2025-03-01T08:00:00Z',
  revokedAt: null,
  lastContactAt: null,
  gatesEntered: 0,
  ...over,
});

describe('the station a group sheet carries', () => {
  const today = '2025-03-02';
  it.each<[string, Station[], string | null]>([
    ['none at all', [], null],
    ['a revoked one only', [station('a', { revokedAt: '2025-03-02T09:00:00Z' })], null],
    ['one of athletes, not groups', [station('a', { scopeKind: 'athletes' })], null],
    ['one of other groups', [station('a', { scopeIds: ['g2', 'g3'] })], null],
    ['one among several groups', [station('a', { scopeIds: ['g2', 'g1'] })], 'a'],
    [
      'the revoked one never, even on the day',
      [station('a', { revokedAt: 'x' }), station('b', { matchDate: '2025-03-09' })],
      'b',
    ],
    [
      "today's before the others",
      [
        station('a', { matchDate: '2025-03-03' }),
        station('b', { matchDate: today }),
        station('c', { matchDate: '2025-03-01' }),
      ],
      'b',
    ],
    [
      'the nearest day to come before days gone',
      [
        station('a', { matchDate: '2025-03-01' }),
        station('b', { matchDate: '2025-03-09' }),
        station('c', { matchDate: '2025-03-04' }),
      ],
      'c',
    ],
    [
      'the latest of days gone',
      [station('a', { matchDate: '2025-02-20' }), station('b', { matchDate: '2025-03-01' })],
      'b',
    ],
    ['the later-added of two of the day', [station('a', {}), station('b', {})], 'b'],
  ])('%s', (_name, list, id) => {
    expect(groupStation(list, 'g1', today)?.id ?? null).toBe(id);
  });
});

it('writes the local day as match days are written', () => {
  expect(localDay(new Date(2025, 0, 5, 23, 59))).toBe('2025-01-05');
});
