import { describe, expect, it } from 'vitest';
import {
  answerSignature,
  checkAnswer,
  envelopeOf,
  nextSequence,
  pairingFromFragment,
  readPairing,
  requestSignature,
} from './envelope';

const pairing = { station: 'st-1', key: '00112233445566778899aabbccddeeff'.repeat(2) };

// Worked out independently with Python's hmac module:
//   hmac.new(bytes.fromhex(key), ("kestrune-station-request\nst-1\n1735689600000\n" + body)
//            .encode(), hashlib.sha256).hexdigest()
const SET_BODY =
  '{"op":"set","athleteId":"a1","course":"A","gateNumber":5,"strokes":3,"expected":null}';
const VECTORS = {
  request: '24f901bf3d78efd3cc70389964337e791b2e5169979a3b6e907e3fc16df67423',
  answer: '9b5e22c039a0f590933861c1830a66ce10845e8ee101bd3f12f659e874362467',
  thaiRequest: '5487f4e9e23a002224f2de767c04342efd55370407667f378a34d93871d35a9d',
};

describe('signatures', () => {
  it('match an independent HMAC-SHA-256 byte for byte', () => {
    expect(requestSignature(pairing, 1735689600000, SET_BODY)).toBe(VECTORS.request);
    expect(answerSignature(pairing, 1735689600000, '{"ok":true,"stored":3}')).toBe(VECTORS.answer);
    // The body is signed as UTF-8.
    expect(requestSignature(pairing, 7, '{"op":"read","note":"ประตู"}')).toBe(VECTORS.thaiRequest);
  });

  it('put the exact body text in the envelope and sign that text', () => {
    const body = {
      op: 'set',
      athleteId: 'a1',
      course: 'A',
      gateNumber: 5,
      strokes: 3,
      expected: null,
    };
    const envelope = envelopeOf(pairing, 1735689600000, body);
    expect(envelope).toEqual({
      station: 'st-1',
      sequence: 1735689600000,
      body: SET_BODY,
      signature: VECTORS.request,
    });
  });

  it('never sign a request with a sequence the port cannot take', () => {
    for (const bad of [0, -1, 1.5, Number.NaN, 2 ** 60])
      expect(() => envelopeOf(pairing, bad, {})).toThrow(RangeError);
  });
});

describe('checkAnswer', () => {
  const body = '{"ok":true,"stored":3}';
  const good = { body, signature: answerSignature(pairing, 42, body) };
  const otherKey = { ...pairing, key: 'ff'.repeat(32) };
  const cases: [string, unknown, number, 'trusted' | 'unsigned' | 'forged'][] = [
    ['a signed answer', good, 42, 'trusted'],
    [
      'an empty signature (an answer to an unknown station)',
      { body, signature: '' },
      42,
      'unsigned',
    ],
    ['no signature at all', { body }, 42, 'unsigned'],
    ['not an object', 'hello', 42, 'unsigned'],
    ['null', null, 42, 'unsigned'],
    ['the answer to another request', good, 43, 'forged'],
    ['a changed body', { ...good, body: '{"ok":true,"stored":4}' }, 42, 'forged'],
    [
      'signed with another key',
      { body, signature: answerSignature(otherKey, 42, body) },
      42,
      'forged',
    ],
    [
      'a request signature passed off as an answer',
      { body, signature: requestSignature(pairing, 42, body) },
      42,
      'forged',
    ],
    ['upper-case hex', { body, signature: good.signature.toUpperCase() }, 42, 'forged'],
    [
      'a signed body that is not an object',
      { body: '[1]', signature: answerSignature(pairing, 42, '[1]') },
      42,
      'forged',
    ],
    [
      'a signed body that is not JSON',
      { body: 'ok', signature: answerSignature(pairing, 42, 'ok') },
      42,
      'forged',
    ],
  ];
  it.each(cases)('%s', (_name, answer, sequence, verdict) => {
    const checked = checkAnswer(pairing, sequence, answer);
    if (verdict === 'trusted')
      expect(checked).toEqual({ trusted: true, body: { ok: true, stored: 3 } });
    else expect(checked).toEqual({ trusted: false, unsigned: verdict === 'unsigned' });
  });
});

describe('nextSequence', () => {
  it.each([
    [0, 1000, 1000],
    [5000, 1000, 5001],
    [1000, 1000, 1001],
    [999, 1000.7, 1000],
    [Number.NaN, 1000, 1000],
    [-5, 3, 3],
  ])('after %d at %d is %d', (last, now, next) => {
    expect(nextSequence(last, now)).toBe(next);
  });
});

describe('pairing', () => {
  const key = 'ab'.repeat(32);
  it.each([
    [`#s=st-1&k=${key}`, { station: 'st-1', key }],
    [
      `#k=${key.toUpperCase()}&s=3f2c1a7e-0b1d-4c8e-9a55-6f7e8d9c0b1a`,
      { station: '3f2c1a7e-0b1d-4c8e-9a55-6f7e8d9c0b1a', key },
    ],
    ['', null],
    ['#', null],
    [`#s=&k=${key}`, null],
    ['#s=st-1&k=abc', null],
    [`#s=st-1&k=${key}00`, null],
    [`#s=a%20b&k=${key}`, null],
    [`#s=${'x'.repeat(65)}&k=${key}`, null],
    ['#A', null],
  ])('%s', (hash, pairing) => {
    expect(pairingFromFragment(hash)).toEqual(pairing);
  });

  it('reads back only a well-formed stored pairing', () => {
    expect(readPairing({ station: 'st-1', key })).toEqual({ station: 'st-1', key });
    for (const bad of [
      null,
      'x',
      { station: 'st-1' },
      { station: 1, key },
      { station: 'st-1', key: 'zz' },
    ])
      expect(readPairing(bad)).toBeNull();
  });
});
