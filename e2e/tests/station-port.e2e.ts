import { readFileSync } from 'node:fs';
import { mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { expect, startSharedServer, test, type SharedServer } from '../fixtures';
import {
  addStation,
  envelope,
  gateChanges,
  post,
  setUpGroups,
  signAnswer,
  startStations,
  stationsRoute,
  storedGate,
  type AddedStation,
  type StationSetup,
} from '../stations';

// What no one but a paired station can do on the station port, checked with
// plain requests: one server, one station port, the tests in turn.
test.describe.configure({ mode: 'serial' });

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const catalogue = Object.keys(
  JSON.parse(readFileSync(path.join(repo, 'core/commands/catalogue.json'), 'utf8')) as object,
);

let server: SharedServer;
let t: StationSetup;
let station: AddedStation;
let base: string;
let sequence = Date.now();
const next = () => ++sequence;

// The port's request log, kept in a file the test can read.
let logFile = '';

test.beforeAll(async () => {
  const dir = await mkdtemp(path.join(tmpdir(), 'kestrune-station-log-'));
  logFile = path.join(dir, 'station-requests.log');
  const before = process.env.KESTRUNE_STATION_LOG;
  process.env.KESTRUNE_STATION_LOG = logFile;
  try {
    server = await startSharedServer();
  } finally {
    if (before === undefined) delete process.env.KESTRUNE_STATION_LOG;
    else process.env.KESTRUNE_STATION_LOG = before;
  }
  t = await setUpGroups(
    server,
    'สถานีถูกปฏิเสธ',
    [{ startCourse: 'A', startGate: 1, names: ['สมชาย ใจดี', 'สมศักดิ์ รักกีฬา'] }],
    ['นอกกลุ่ม คนอื่น'],
  );
  station = await addStation(server, t.tournamentId, 'กลุ่มชาย 1', { groups: [t.groups[1]] });
  base = await startStations(server, t.tournamentId);
});
test.afterAll(async () => {
  if (server) await stationsRoute(server, 'stop');
  await server?.stop();
});

const inGroup = () => t.athletes['สมชาย ใจดี'];
const setBody = (athleteId: string, gate: number, strokes: number, expected: number | null) => ({
  op: 'set',
  athleteId,
  course: 'A',
  gateNumber: gate,
  strokes,
  expected,
});

/** What a refusal may not have changed: the gates, their record and the station's count. */
async function snapshot() {
  const cards = await server.invoke('get_match_results', { tournamentId: t.tournamentId });
  const log = await gateChanges(server, t.tournamentId);
  const stations = await server.invoke<{ id: string; gatesEntered: number }[]>('list_stations', {
    tournamentId: t.tournamentId,
  });
  return { cards, log, entered: stations.find((s) => s.id === station.id)?.gatesEntered };
}

test('a signed request is answered and its answer is signed', async () => {
  const seq = next();
  const answer = await post(base, envelope(station, seq, setBody(inGroup(), 1, 3, null)));
  expect(answer.status).toBe(200);
  expect(answer.body).toEqual({ ok: true, stored: 3 });
  expect(answer.signature).toBe(signAnswer(station.key, station.id, seq, answer.text));
  expect(await storedGate(server, t.tournamentId, inGroup(), 'A', 1)).toBe(3);
});

test('a replayed, forged or out-of-scope request is refused and changes nothing', async () => {
  // Stored once, then the laptop changes the gate.
  const first = envelope(station, next(), setBody(inGroup(), 2, 3, null));
  expect((await post(base, first)).body).toEqual({ ok: true, stored: 3 });
  await server.invoke('set_gate_score', {
    tournamentId: t.tournamentId,
    athleteId: inGroup(),
    matchDate: '2024-06-01',
    course: 'A',
    gateNumber: 2,
    strokes: 5,
  });
  const before = await snapshot();

  const wrongKey = { ...station, key: 'ab'.repeat(32) };
  const forged = envelope(wrongKey, next(), setBody(inGroup(), 2, 7, 5));
  const tampered = { ...envelope(station, next(), setBody(inGroup(), 2, 7, 5)) };
  tampered.body = JSON.stringify(setBody(inGroup(), 2, 8, 5));
  const cases: [string, object, 'signed' | 'unsigned', RegExp][] = [
    ['the same request again', first, 'signed', /ส่งซ้ำ/],
    [
      'an old sequence with a new body',
      envelope(station, first.sequence, setBody(inGroup(), 2, 9, 5)),
      'signed',
      /ส่งซ้ำ/,
    ],
    ['re-signed with a wrong key', forged, 'unsigned', /ลายเซ็น/],
    ['a body changed after signing', tampered, 'unsigned', /ลายเซ็น/],
    [
      'an unknown station',
      { ...envelope(station, next(), { op: 'read' }), station: 'no-such-station' },
      'unsigned',
      /ไม่พบสถานี/,
    ],
    [
      'a card outside the station’s groups',
      envelope(station, next(), setBody(t.athletes['นอกกลุ่ม คนอื่น'], 2, 4, null)),
      'signed',
      /ไม่อยู่ในกลุ่ม/,
    ],
    [
      'a course that does not exist',
      envelope(station, next(), { ...setBody(inGroup(), 2, 4, 5), course: 'C' }),
      'signed',
      /คอร์ส/,
    ],
    [
      'a gate the course does not have',
      envelope(station, next(), setBody(inGroup(), 100, 4, null)),
      'signed',
      /เกท/,
    ],
    [
      'a stroke count out of range',
      envelope(station, next(), setBody(inGroup(), 3, 100, null)),
      'signed',
      /1–99/,
    ],
  ];
  for (const [what, sent, signing, message] of cases) {
    const answer = await post(base, sent);
    expect(answer.status, what).toBe(200);
    expect(answer.body.ok, what).toBe(false);
    expect(String(answer.body.error), what).toMatch(message);
    if (signing === 'unsigned') expect(answer.signature, what).toBe('');
    else
      expect(answer.signature, what).toBe(
        signAnswer(station.key, station.id, (sent as { sequence: number }).sequence, answer.text),
      );
  }
  // A replay refusal says where the station's counter stands.
  const replay = await post(base, first);
  expect(typeof replay.body.nextSequence).toBe('number');
  expect(replay.body.nextSequence as number).toBeGreaterThan(first.sequence);
  expect(await snapshot()).toEqual(before);
  expect(await storedGate(server, t.tournamentId, inGroup(), 'A', 2)).toBe(5);
});

test('a stale expected value is a conflict, not an overwrite', async () => {
  const before = await snapshot();
  // The laptop's 5 stands; a station that saw 3 asks for 6.
  const answer = await post(base, envelope(station, next(), setBody(inGroup(), 2, 6, 3)));
  expect(answer.body).toEqual({ ok: true, conflict: true, stored: 5, expected: 3 });
  expect(await snapshot()).toEqual(before);
});

test('the station port runs no catalogue command and takes no organiser token', async () => {
  const token = new URL(server.address).searchParams.get('token') ?? '';
  const before = await snapshot();
  expect(catalogue.length).toBeGreaterThan(10);
  for (const command of catalogue) {
    // Not as the organiser's route...
    const routed = await fetch(`${base}/invoke/${command}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Kestrune-Token': token },
      body: JSON.stringify({ tournamentId: t.tournamentId }),
    });
    expect(routed.status, `/invoke/${command}`).toBe(404);
    // ... nor as a station's own, duly signed, request.
    const signed = await post(
      base,
      envelope(station, next(), { op: command, tournamentId: t.tournamentId }),
    );
    expect(signed.body.ok, command).toBe(false);
  }
  for (const route of [
    '/platform/stations/status',
    '/platform/live/status',
    '/platform/stations/stop',
  ]) {
    const r = await fetch(`${base}${route}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Kestrune-Token': token },
      body: '{}',
    });
    expect(r.status, route).toBe(404);
  }
  // The organiser's token is no signature.
  const withToken = await post(
    base,
    {
      station: station.id,
      sequence: next(),
      body: JSON.stringify(setBody(inGroup(), 4, 3, null)),
      signature: token,
    },
    { 'X-Kestrune-Token': token, Cookie: `token=${token}` },
  );
  expect(withToken.body.ok).toBe(false);
  expect(withToken.signature).toBe('');
  // Opening the port with the token gives the station page and nothing else: no cookie, no interface.
  const page = await fetch(`${base}/?token=${token}`);
  expect(page.status).toBe(200);
  expect(page.headers.get('set-cookie')).toBeNull();
  const html = await page.text();
  expect(html).toContain('id="station"');
  for (const other of ['/index.html', '/live.html', '/assets/', '/station.html'])
    expect((await fetch(`${base}${other}`)).status, other).toBe(404);
  expect(await snapshot()).toEqual(before);
  // Still on: the organiser's own port is untouched by all this.
  expect((await stationsRoute(server, 'status')).on).toBe(true);
});

test('the station page asks for nothing else and the port’s log never holds the key', async () => {
  // The page fetches nothing else: everything it needs is written inside it.
  const html = await (await fetch(`${base}/`)).text();
  expect(html).not.toMatch(/<script[^>]+src=|<link[^>]+href="(?!data:)/);
  // The server's request log of the station port: a line per request, never the key.
  const log = readFileSync(logFile, 'utf8');
  expect(log).toMatch(/^station-port: POST \/api 200$/m);
  expect(log).toMatch(/^station-port: GET \/ 200$/m);
  expect(log).not.toContain(station.key);
});
