// Helpers for the scoring-station tests: a tournament with play groups set up
// through the organiser's commands, stations added and the station port
// started as the organiser's interface does it, and requests signed the way a
// paired phone signs them (with Node's own HMAC, not the page's code).
import { createHmac } from 'node:crypto';
import type { Browser, BrowserContext, Page } from '@playwright/test';
import { addAthlete, expect, type SharedServer } from './fixtures';

export const DAY = '2024-06-01';

export interface StationSetup {
  tournamentId: string;
  /** Athlete ids by name. */
  athletes: Record<string, string>;
  /** Play group ids by group number. */
  groups: Record<number, string>;
}

export interface GroupPlan {
  startCourse: 'A' | 'B';
  startGate: number;
  names: string[];
}

/** A tournament of one match day with men's play groups of the individual event. */
export async function setUpGroups(
  server: SharedServer,
  name: string,
  plan: GroupPlan[],
  others: string[] = [],
): Promise<StationSetup> {
  const t = await server.invoke<{ id: string }>('create_tournament', {
    name,
    eventDate: DAY,
    venue: null,
    format: 'hat',
  });
  const athletes: Record<string, string> = {};
  for (const who of [...plan.flatMap((g) => g.names), ...others])
    athletes[who] = await addAthlete(server, t.id, { name: who, sex: 'male', matchType: 'บุคคล' });
  await server.invoke('create_match_date', { tournamentId: t.id, matchDate: DAY });
  await server.invoke('save_groups', {
    tournamentId: t.id,
    matchType: 'บุคคล',
    groups: plan.map((g) => ({
      startCourse: g.startCourse,
      startGate: g.startGate,
      sex: 'male',
      ageDivision: null,
      name: null,
      athleteIds: g.names.map((n) => athletes[n]),
    })),
  });
  const saved = await server.invoke<{ id?: string; groupNumber: number }[]>('get_groups', {
    tournamentId: t.id,
  });
  const groups: Record<number, string> = {};
  for (const g of saved) {
    if (typeof g.id !== 'string') throw new Error('get_groups answers no group ids');
    groups[g.groupNumber] = g.id;
  }
  return { tournamentId: t.id, athletes, groups };
}

export interface AddedStation {
  id: string;
  key: string;
}

export async function addStation(
  server: SharedServer,
  tournamentId: string,
  name: string,
  scope: { groups: string[] } | { athletes: string[] },
  course: 'A' | 'B' | null = null,
): Promise<AddedStation> {
  const added = await server.invoke<{ id: string; key: string }>('add_station', {
    tournamentId,
    name,
    matchDate: DAY,
    scopeKind: 'groups' in scope ? 'groups' : 'athletes',
    scopeIds: 'groups' in scope ? scope.groups : scope.athletes,
    course,
  });
  expect(added.key).toMatch(/^[0-9a-f]{64}$/);
  return { id: added.id, key: added.key };
}

export interface StationStatus {
  on: boolean;
  tournamentId: string | null;
  urls: string[];
}

/** A station platform route of the organiser's server, called as its interface calls it. */
export async function stationsRoute(
  server: SharedServer,
  action: 'status' | 'start' | 'stop',
  body: object = {},
): Promise<StationStatus> {
  const token = new URL(server.address).searchParams.get('token') ?? '';
  const response = await fetch(`${server.origin}/platform/stations/${action}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Kestrune-Token': token },
    body: JSON.stringify(body),
  });
  expect(response.status, `/platform/stations/${action}`).toBe(200);
  return (await response.json()) as StationStatus;
}

/**
 * Starts the station port for a tournament and answers its loopback base
 * (the port listens on every address; the tests only ever talk to loopback).
 */
export async function startStations(server: SharedServer, tournamentId: string): Promise<string> {
  const status = await stationsRoute(server, 'start', { tournamentId });
  expect(status.on).toBe(true);
  expect(status.tournamentId).toBe(tournamentId);
  const first = status.urls[0];
  if (first === undefined) throw new Error('the station port answers no address');
  return `http://127.0.0.1:${new URL(first).port}`;
}

/** The pairing link of a station on the loopback base. */
export const pairingLink = (base: string, station: AddedStation) =>
  `${base}/#s=${station.id}&k=${station.key}`;

export function signRequest(key: string, station: string, sequence: number, body: string) {
  return createHmac('sha256', Buffer.from(key, 'hex'))
    .update(`kestrune-station-request\n${station}\n${sequence}\n${body}`, 'utf8')
    .digest('hex');
}

export function signAnswer(key: string, station: string, sequence: number, body: string) {
  return createHmac('sha256', Buffer.from(key, 'hex'))
    .update(`kestrune-station-answer\n${station}\n${sequence}\n${body}`, 'utf8')
    .digest('hex');
}

export interface Envelope {
  station: string;
  sequence: number;
  body: string;
  signature: string;
}

export function envelope(station: AddedStation, sequence: number, body: object): Envelope {
  const text = JSON.stringify(body);
  return {
    station: station.id,
    sequence,
    body: text,
    signature: signRequest(station.key, station.id, sequence, text),
  };
}

export interface StationAnswer {
  status: number;
  /** The inner body, parsed. */
  body: Record<string, unknown>;
  signature: string;
  /** The inner body as sent. */
  text: string;
}

/** POSTs an envelope to the station port's /api and reads its answer. */
export async function post(
  base: string,
  sent: Envelope | object,
  headers: Record<string, string> = {},
): Promise<StationAnswer> {
  const response = await fetch(`${base}/api`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', ...headers },
    body: JSON.stringify(sent),
    signal: AbortSignal.timeout(10_000),
  });
  const outer = (await response.json()) as { body: string; signature: string };
  return {
    status: response.status,
    body: JSON.parse(outer.body) as Record<string, unknown>,
    signature: outer.signature,
    text: outer.body,
  };
}

/** A phone-sized touch browser. */
export async function phone(browser: Browser): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({
    viewport: { width: 360, height: 740 },
    deviceScaleFactor: 2,
    isMobile: true,
    hasTouch: true,
    locale: 'th-TH',
    timezoneId: 'Asia/Bangkok',
  });
  return { context, page: await context.newPage() };
}

export interface Card {
  athleteId: string;
  matchDate: string;
  event: string;
  teamId: string | null;
  gates: { gateNumber: number; course: string; strokes: number }[];
}

/** One athlete's stored strokes of a gate, read through the organiser's API. */
export async function storedGate(
  server: SharedServer,
  tournamentId: string,
  athleteId: string,
  course: 'A' | 'B',
  gate: number,
): Promise<number | null> {
  const cards = await server.invoke<Card[]>('get_match_results', { tournamentId });
  const card = cards.find(
    (c) => c.athleteId === athleteId && c.event === '' && c.matchDate === DAY,
  );
  return card?.gates.find((g) => g.course === course && g.gateNumber === gate)?.strokes ?? null;
}

export interface GateChange {
  source: string;
  athleteId: string;
  course: string;
  gateNumber: number;
  oldStrokes: number | null;
  newStrokes: number | null;
}

export const gateChanges = (server: SharedServer, tournamentId: string) =>
  server.invoke<GateChange[]>('list_gate_changes', { tournamentId });

// ---- The station page ----

/** A stroke key of the page, tapped. */
export const tapKey = (page: Page, label: string) =>
  page.locator('.st-pad, .st-more').getByRole('button', { name: label, exact: true }).tap();

/** The player the card shows. */
export const playerName = (page: Page) => page.locator('.st-name');

/** The gate the keys enter, "คอร์ส A · ประตู 5". */
export const gateName = (page: Page) => page.locator('.st-gate-name');

/** The count of entries waiting, as the header says it. */
export const waitingCount = (page: Page) => page.locator('.st-count');

/** A gate cell of the card shown, by "A5". */
export const gateCell = (page: Page, code: string) => page.locator(`.st-cell[data-gate="${code}"]`);

/** The strokes a gate cell of the card shows ('' for none). */
export const cellValue = (page: Page, code: string) =>
  gateCell(page, code).locator('.st-cell-value');

/** A real finger's swipe across the card, through the browser's touch input. */
export async function swipe(page: Page, direction: 'left' | 'right') {
  const box = await page.locator('.st-table').boundingBox();
  if (!box) throw new Error('no card to swipe on');
  const y = box.y + box.height / 2;
  const [from, to] =
    direction === 'left'
      ? [box.x + box.width - 30, box.x + 30]
      : [box.x + 30, box.x + box.width - 30];
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: from, y }] });
  for (let i = 1; i <= 5; i++)
    await cdp.send('Input.dispatchTouchEvent', {
      type: 'touchMove',
      touchPoints: [{ x: from + ((to - from) * i) / 5, y }],
    });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}
