/**
 * What a station signs and checks. Every request carries the station's id, a
 * sequence number above the last one it used, the body as text and
 * HMAC-SHA-256 of those under the station's key; every answer is signed the
 * same way with another prefix, so an answer can never pass as a request and
 * a device that does not hold the key can neither send as the station nor
 * show it false data. A LAN address over plain HTTP is not a secure origin
 * and gets no WebCrypto, hence the audited library.
 */
import { hmac } from '@noble/hashes/hmac.js';
import { sha256 } from '@noble/hashes/sha2.js';
import { bytesToHex, hexToBytes } from '@noble/hashes/utils.js';

const REQUEST_PREFIX = 'kestrune-station-request\n';
const ANSWER_PREFIX = 'kestrune-station-answer\n';
const HEX_64 = /^[0-9a-f]{64}$/;

const encoder = new TextEncoder();

/** What the page keeps of its pairing. */
export interface Pairing {
  station: string;
  /** 32 bytes, as 64 lower-case hex digits. */
  key: string;
}

/** The envelope POSTed to /api. */
export interface Envelope {
  station: string;
  sequence: number;
  body: string;
  signature: string;
}

function signed(prefix: string, pairing: Pairing, sequence: number, body: string): string {
  const text = `${prefix}${pairing.station}\n${String(sequence)}\n${body}`;
  return bytesToHex(hmac(sha256, hexToBytes(pairing.key), encoder.encode(text)));
}

export function requestSignature(pairing: Pairing, sequence: number, body: string): string {
  return signed(REQUEST_PREFIX, pairing, sequence, body);
}

export function answerSignature(pairing: Pairing, sequence: number, body: string): string {
  return signed(ANSWER_PREFIX, pairing, sequence, body);
}

/** The envelope of one request; `sequence` must be a whole number above the last one used. */
export function envelopeOf(pairing: Pairing, sequence: number, body: object): Envelope {
  if (!Number.isSafeInteger(sequence) || sequence < 1)
    throw new RangeError(`sequence ${sequence} is not a positive whole number`);
  const text = JSON.stringify(body);
  return {
    station: pairing.station,
    sequence,
    body: text,
    signature: requestSignature(pairing, sequence, text),
  };
}

/** Equal strings, compared without stopping at the first difference. */
function sameText(a: string, b: string): boolean {
  if (a.length !== b.length) return false;
  let diff = 0;
  for (let i = 0; i < a.length; i++) diff |= a.charCodeAt(i) ^ b.charCodeAt(i);
  return diff === 0;
}

/** An answer read: its body when its signature holds, else why it cannot be trusted. */
export type CheckedAnswer =
  { trusted: true; body: Record<string, unknown> } | { trusted: false; unsigned: boolean };

/**
 * Checks the answer to the request sent with `sequence`: it must be
 * {"body": text, "signature": hex} with the signature of that text under the
 * key, and the text must be a JSON object. Anything else is not trusted.
 */
export function checkAnswer(pairing: Pairing, sequence: number, answer: unknown): CheckedAnswer {
  if (typeof answer !== 'object' || answer === null) return { trusted: false, unsigned: true };
  const { body, signature } = answer as { body?: unknown; signature?: unknown };
  if (typeof body !== 'string' || typeof signature !== 'string' || signature === '')
    return { trusted: false, unsigned: true };
  const expected = answerSignature(pairing, sequence, body);
  if (!HEX_64.test(signature) || !sameText(signature, expected))
    return { trusted: false, unsigned: false };
  let parsed: unknown;
  try {
    parsed = JSON.parse(body);
  } catch {
    return { trusted: false, unsigned: false };
  }
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed))
    return { trusted: false, unsigned: false };
  return { trusted: true, body: parsed as Record<string, unknown> };
}

/** The next sequence number: above the last one, and never behind the clock. */
export function nextSequence(last: number, now: number): number {
  const floor = Number.isSafeInteger(last) && last > 0 ? last : 0;
  return Math.max(floor + 1, Math.floor(now));
}

/** A station id as the organiser's link carries it (a UUID, or any short plain token). */
const STATION_ID = /^[A-Za-z0-9_-]{1,64}$/;

/**
 * The pairing in a link's fragment, "#s=<station>&k=<64 hex>", or null when
 * the fragment carries none (or a malformed one).
 */
export function pairingFromFragment(hash: string): Pairing | null {
  const text = hash.startsWith('#') ? hash.slice(1) : hash;
  if (text === '') return null;
  const params = new URLSearchParams(text);
  const station = params.get('s') ?? '';
  const key = (params.get('k') ?? '').toLowerCase();
  if (!STATION_ID.test(station) || !HEX_64.test(key)) return null;
  return { station, key };
}

/** A pairing read back from storage, or null when what is stored is not one. */
export function readPairing(stored: unknown): Pairing | null {
  if (typeof stored !== 'object' || stored === null) return null;
  const { station, key } = stored as { station?: unknown; key?: unknown };
  if (typeof station !== 'string' || typeof key !== 'string') return null;
  if (!STATION_ID.test(station) || !HEX_64.test(key)) return null;
  return { station, key };
}
