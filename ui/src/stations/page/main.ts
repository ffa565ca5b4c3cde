/**
 * The scoring station on an official's phone: paired by its link, it shows
 * one group's card at a time and sends each gate, signed, as soon as the
 * network lets it. Entries are kept on the device before anything is sent;
 * answers count only when their signature holds. Text only ever goes in as
 * text (never as markup).
 */
import { el } from '../../dom/el';
import type { Course } from '../../rules/types';
import {
  advance,
  cardRefOf,
  firstOpen,
  courseSums,
  coursesOf,
  gatesOf,
  playOrder,
  playersOf,
  shownGates,
  spotKeyOf,
  storedGates,
  withStored,
  MAX_STROKES,
} from './card';
import { Channel, type CallResult } from './channel';
import { pairingFromFragment, type Pairing } from './envelope';
import {
  bodyOf,
  discard,
  enqueue,
  firstConflict,
  isPending,
  nextToSend,
  outcomeOf,
  pendingOf,
  resolveConflict,
  settle,
  type Entry,
} from './queue';
import { readScope, scopeBodyOf, type Scope, type ScopeGroup } from './scope';
import {
  loadPairing,
  loadPlace,
  loadQueue,
  loadScopeBody,
  loadSequence,
  savePairing,
  savePlace,
  saveQueue,
  saveScopeBody,
  saveSequence,
  type KeyValueStore,
} from './store';
import { READ_EVERY_MS, REQUEST_TIMEOUT_MS, STATION_API, TEXT } from './strings';
import './station.css';

function button(className: string, text: string, onTap: () => void, label?: string) {
  const b = el('button', className, text);
  b.type = 'button';
  if (label !== undefined) b.setAttribute('aria-label', label);
  b.addEventListener('click', onTap);
  return b;
}

/** localStorage, or a memory stand-in where the browser refuses it. */
function deviceStore(): KeyValueStore {
  try {
    const s = window.localStorage;
    s.getItem('kestrune-station');
    return s;
  } catch {
    const memory = new Map<string, string>();
    return {
      getItem: (k) => memory.get(k) ?? null,
      setItem: (k, v) => void memory.set(k, v),
      removeItem: (k) => void memory.delete(k),
    };
  }
}

const store = deviceStore();

// ---- Pairing: the link's fragment, kept on the device and taken off the address bar ----

function pair(): Pairing | null {
  const fromLink = pairingFromFragment(location.hash);
  if (location.hash !== '') history.replaceState(null, '', location.pathname + location.search);
  if (fromLink) {
    const before = loadPairing(store);
    if (before?.station !== fromLink.station || before.key !== fromLink.key) {
      savePairing(store, fromLink);
    }
    return fromLink;
  }
  return loadPairing(store);
}

const pairing = pair();
const root = document.getElementById('station') ?? document.body;

// ---- State ----

let scope: Scope | null = null;
let queue: Entry[] = [];
let online = true;
let trouble: string | null = null;
let storageTrouble = false;
let readAt: number | null = null;
let groupId: string | null = null;
let spot = 0;
let player = 0;
let moreOpen = false;
/** Whether the official's place on the card is known (else it is picked once the scope is read). */
let placed = false;

if (pairing) {
  queue = loadQueue(store, pairing.station);
  const cached = loadScopeBody(store, pairing.station);
  scope = cached ? readScope(cached) : null;
  const place = loadPlace(store, pairing.station);
  if (place) ({ groupId, spot, player } = place);
  placed = place !== null;
}

function keep(ok: boolean) {
  if (!ok) storageTrouble = true;
}

function saveAll() {
  if (!pairing) return;
  keep(saveQueue(store, pairing.station, queue));
  keep(savePlace(store, pairing.station, { groupId, spot, player }));
}

// ---- What is on the card now ----

function currentGroup(): ScopeGroup | null {
  if (!scope || scope.groups.length === 0) return null;
  return scope.groups.find((g) => g.id === groupId) ?? scope.groups[0]!;
}

function view() {
  if (!scope) return null;
  const group = currentGroup();
  const players = playersOf(scope, group);
  const gates = gatesOf(scope);
  const start: Course = group?.startCourse ?? scope.course ?? 'A';
  const order = playOrder(start, group?.startGate ?? 1, gates, scope.course);
  const p = Math.min(player, Math.max(0, players.length - 1));
  const s = Math.min(spot, Math.max(0, order.length - 1));
  const who = players[p] ?? null;
  const ref = who ? cardRefOf(scope, group, who) : null;
  const stored = ref ? storedGates(scope.cards, ref) : new Map<string, number>();
  const shown = ref ? shownGates(stored, pendingOf(queue, ref)) : stored;
  return { group, players, gates, start, order, p, s, who, ref, stored, shown };
}

/** Goes to the group's first gate still open. */
function pickUp() {
  const v = view();
  if (!v || !scope) return;
  const cards = scope.cards;
  const shown = v.players.map((p) => {
    const ref = cardRefOf(scope!, v.group, p);
    return ref
      ? shownGates(storedGates(cards, ref), pendingOf(queue, ref))
      : new Map<string, number>();
  });
  ({ spot, player } = firstOpen(v.order, shown));
  placed = true;
}

// ---- Entering ----

let entryCounter = 0;

function enter(strokes: number | null) {
  const v = view();
  if (!v?.ref || !v.who) return;
  const at = v.order[v.s];
  if (!at) return;
  const entry: Entry = {
    id: `${Date.now().toString(36)}-${(entryCounter++).toString(36)}-${Math.random().toString(36).slice(2, 8)}`,
    card: v.ref,
    name: v.who.name,
    course: at.course,
    gateNumber: at.gateNumber,
    strokes,
    expected: v.stored.get(spotKeyOf(at.course, at.gateNumber)) ?? null,
    state: { kind: 'waiting' },
  };
  queue = enqueue(queue, entry);
  if (strokes !== null) {
    const next = advance({ spot: v.s, player: v.p }, v.players.length, v.order.length);
    spot = next.spot;
    player = next.player;
  }
  moreOpen = false;
  saveAll();
  draw();
  void pump();
}

// ---- Talking to the organiser's machine ----

const channel = pairing
  ? new Channel(
      pairing,
      async (envelope) => {
        const response = await fetch(STATION_API, {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify(envelope),
          cache: 'no-store',
          credentials: 'omit',
          referrerPolicy: 'no-referrer',
          signal: AbortSignal.timeout(REQUEST_TIMEOUT_MS),
        });
        return response.ok ? ((await response.json()) as unknown) : null;
      },
      loadSequence(store),
      (sequence) => keep(saveSequence(store, sequence)),
    )
  : null;

function call(body: Record<string, unknown>): Promise<CallResult> {
  return channel ? channel.call(body) : Promise.resolve({ kind: 'offline' });
}

/** Handles what is common to every answer; false when nothing more should be read of it. */
function settled(result: CallResult): result is { kind: 'answer'; body: Record<string, unknown> } {
  if (result.kind === 'offline') {
    online = false;
    return false;
  }
  online = true;
  if (result.kind === 'untrusted') {
    trouble = result.unsigned ? TEXT.unsigned : TEXT.untrusted;
    return false;
  }
  return true;
}

async function read(): Promise<void> {
  const result = await call({ op: 'read' });
  if (!settled(result)) return;
  const next = readScope(result.body);
  if (!next) {
    trouble = typeof result.body.error === 'string' ? result.body.error : TEXT.unreadable;
    return;
  }
  trouble = null;
  scope = next;
  readAt = Date.now();
  if (!placed) {
    pickUp();
    saveAll();
  }
  if (pairing) keep(saveScopeBody(store, pairing.station, scopeBodyOf(next)));
}

let pumping = false;

/** Sends the waiting entries in order, then reads the scope again. */
async function pump(): Promise<void> {
  if (pumping || !pairing) return;
  pumping = true;
  try {
    // Bounded: each entry goes at most a few times in one round.
    let budget = queue.length * 3 + 3;
    for (let entry = nextToSend(queue); entry && budget > 0; entry = nextToSend(queue), budget--) {
      const sent = entry;
      const result = await call(bodyOf(sent));
      if (!settled(result)) return;
      const outcome = outcomeOf(result.body, TEXT.refusedAnswer);
      // Still a replay after catching up: try again on the next tick.
      if (outcome.kind === 'replay') return;
      trouble = null;
      if (outcome.kind !== 'refused' && scope)
        scope = {
          ...scope,
          cards: withStored(scope.cards, sent.card, sent.course, sent.gateNumber, outcome.stored),
        };
      queue = settle(queue, sent, outcome);
      saveAll();
      draw();
    }
    // Read once the line is empty; an entry made meanwhile goes on the next tick.
    if (nextToSend(queue) === null) await read();
    if (nextToSend(queue) !== null) setTimeout(() => void pump(), 0);
  } finally {
    pumping = false;
    draw();
  }
}

let timer: ReturnType<typeof setTimeout> | undefined;

async function tick() {
  clearTimeout(timer);
  if (nextToSend(queue) !== null) await pump();
  else await read();
  draw();
  timer = setTimeout(() => void tick(), READ_EVERY_MS);
}

// ---- Drawing ----

const header = el('header', 'st-head');
const title = el('h1', 'st-title', TEXT.pageTitle);
const line = el('div', 'st-line');
const status = el('div', 'st-status');
header.append(title, line, status);
const notice = el('div', 'st-notice');
notice.setAttribute('role', 'status');
const groups = el('nav', 'st-groups');
const card = el('main', 'st-card');
const pad = el('section', 'st-pad');
const more = el('section', 'st-more');
const dialog = el('div', 'st-dialog');
dialog.setAttribute('role', 'alertdialog');
dialog.setAttribute('aria-modal', 'true');

function clock(ms: number): string {
  return new Intl.DateTimeFormat('th-TH', {
    hour: '2-digit',
    minute: '2-digit',
    second: '2-digit',
  }).format(new Date(ms));
}

function thaiDate(date: string): string {
  const d = new Date(`${date}T00:00:00`);
  if (Number.isNaN(d.getTime())) return date;
  return new Intl.DateTimeFormat('th-TH', {
    day: 'numeric',
    month: 'short',
    year: 'numeric',
  }).format(d);
}

function drawHeader() {
  title.textContent =
    scope?.stationName != null ? TEXT.stationPrefix + scope.stationName : TEXT.pageTitle;
  document.title = title.textContent;
  const parts: string[] = [];
  if (scope) parts.push(TEXT.matchDay(thaiDate(scope.matchDate)));
  if (scope?.course) parts.push(TEXT.onlyCourse(scope.course));
  if (readAt !== null) parts.push(TEXT.updatedAt(clock(readAt)));
  line.textContent = parts.join(' · ');
  const waiting = queue.length;
  const net = el('span', 'st-net' + (online ? ' on' : ' off'), online ? TEXT.online : TEXT.offline);
  const count = el(
    'span',
    'st-count' + (waiting > 0 ? ' waiting' : ''),
    waiting > 0 ? TEXT.waiting(waiting) : TEXT.allSent,
  );
  count.dataset.waiting = String(waiting);
  status.replaceChildren(net, count);
}

function drawNotice() {
  const items: HTMLElement[] = [];
  if (trouble !== null) items.push(el('div', 'st-trouble', trouble));
  if (storageTrouble) items.push(el('div', 'st-trouble', TEXT.storageFull));
  for (const e of queue) {
    if (e.state.kind !== 'refused') continue;
    const row = el('div', 'st-refused');
    row.append(
      el(
        'div',
        'st-refused-what',
        `${TEXT.refusedHeading}: ${e.name} ${e.course}${e.gateNumber} = ${e.strokes ?? TEXT.emptyValue}`,
      ),
      el('div', 'st-refused-why', e.state.error),
      button('st-discard', TEXT.discard, () => {
        queue = discard(queue, e.id);
        saveAll();
        draw();
      }),
    );
    items.push(row);
  }
  notice.replaceChildren(...items);
  notice.hidden = items.length === 0;
}

function drawGroups() {
  const list = scope?.groups ?? [];
  if (list.length < 2) {
    groups.hidden = true;
    groups.replaceChildren();
    return;
  }
  groups.hidden = false;
  const current = currentGroup();
  groups.replaceChildren(
    ...list.map((g) => {
      const chip = button(
        'st-group' + (g === current ? ' active' : ''),
        `${TEXT.group(g.groupNumber)} · ${TEXT.startsAt(g.startCourse, g.startGate)}`,
        () => {
          groupId = g.id;
          pickUp();
          saveAll();
          draw();
        },
      );
      chip.setAttribute('aria-pressed', String(g === current));
      return chip;
    }),
  );
}

function move(to: { spot?: number; player?: number }) {
  if (to.spot !== undefined) spot = to.spot;
  if (to.player !== undefined) player = to.player;
  moreOpen = false;
  saveAll();
  draw();
}

function drawCard() {
  const v = view();
  if (!v) {
    card.replaceChildren(el('div', 'st-empty', trouble === null ? TEXT.loading : ''));
    pad.hidden = true;
    more.hidden = true;
    return;
  }
  if (!v.who) {
    card.replaceChildren(el('div', 'st-empty', TEXT.noPlayers));
    pad.hidden = true;
    more.hidden = true;
    return;
  }
  const n = v.players.length;
  const who = el('section', 'st-who');
  const name = el('div', 'st-name-box');
  const groupLine = v.group
    ? `${TEXT.group(v.group.groupNumber)}${v.group.name ? ' ' + v.group.name : ''} · ${TEXT.startsAt(v.group.startCourse, v.group.startGate)}`
    : TEXT.athletesGroup;
  name.append(
    el('div', 'st-name', v.who.name),
    el('div', 'st-of', `${TEXT.playerOf(v.p + 1, n)} · ${groupLine}`),
  );
  const dots = el('div', 'st-dots');
  v.players.forEach((_, i) => dots.append(el('span', 'st-dot' + (i === v.p ? ' active' : ''))));
  name.append(dots);
  who.append(
    button('st-arrow', '‹', () => move({ player: (v.p - 1 + n) % n }), TEXT.previousPlayer),
    name,
    button('st-arrow', '›', () => move({ player: (v.p + 1) % n }), TEXT.nextPlayer),
  );

  const table = el('div', 'st-table');
  const at = v.order[v.s];
  let total = 0;
  let entered = 0;
  const courses = coursesOf(v.start, scope?.course ?? null);
  const sums = courseSums(v.shown, courses, v.gates);
  for (const sum of sums) {
    const row = el('div', 'st-course');
    row.style.setProperty('--gates', String(v.gates));
    row.append(el('span', 'st-course-name', sum.course));
    for (let g = 1; g <= v.gates; g++) {
      const value = v.shown.get(spotKeyOf(sum.course, g));
      const index = v.order.findIndex((o) => o.course === sum.course && o.gateNumber === g);
      let cls = 'st-cell';
      if (at && at.course === sum.course && at.gateNumber === g) cls += ' current';
      if (v.ref && isPending(queue, v.ref, sum.course, g)) cls += ' pending';
      if (value === 1) cls += ' one';
      const cell = button(
        cls,
        '',
        () => {
          if (index >= 0) move({ spot: index });
        },
        `${sum.course}${g}: ${value ?? TEXT.notEntered}`,
      );
      cell.dataset.gate = `${sum.course}${g}`;
      cell.append(
        el('span', 'st-cell-gate', String(g)),
        el('span', 'st-cell-value', value === undefined ? '' : String(value)),
      );
      row.append(cell);
    }
    row.append(el('span', 'st-sum', String(sum.sum)));
    table.append(row);
    total += sum.sum;
    entered += sum.entered;
  }
  const totals = el('div', 'st-totals');
  totals.append(
    el('span', '', TEXT.thru(entered, v.gates * courses.length)),
    el('span', 'st-total', `${TEXT.total} ${total}`),
  );
  table.append(totals);

  const gateRow = el('section', 'st-gate');
  const current = at ? v.shown.get(spotKeyOf(at.course, at.gateNumber)) : undefined;
  const label = el('div', 'st-gate-label');
  label.append(
    el('div', 'st-gate-name', at ? `${TEXT.course(at.course)} · ${TEXT.gate(at.gateNumber)}` : ''),
    el(
      'div',
      'st-gate-value',
      current === undefined ? TEXT.notEntered : `${current} ${TEXT.strokes}`,
    ),
  );
  const m = v.order.length;
  gateRow.append(
    button('st-arrow', '‹', () => move({ spot: (v.s - 1 + m) % m }), TEXT.previousGate),
    label,
    button('st-arrow', '›', () => move({ spot: (v.s + 1) % m }), TEXT.nextGate),
  );

  card.replaceChildren(who, table, gateRow);
  if (!v.ref) {
    card.append(el('div', 'st-trouble', TEXT.pairWithoutCard));
    pad.hidden = true;
    more.hidden = true;
    return;
  }
  // The larger counts take the keys' place, so they stay under the thumb.
  pad.hidden = moreOpen;
  more.hidden = !moreOpen;
}

function buildPad() {
  const keys: HTMLElement[] = [];
  for (let k = 1; k <= 9; k++) keys.push(button('st-key', String(k), () => enter(k)));
  keys.push(
    button('st-key st-key-small st-key-more', TEXT.more, () => {
      moreOpen = !moreOpen;
      draw();
    }),
  );
  keys.push(button('st-key st-key-small st-key-clear', TEXT.clear, () => enter(null)));
  pad.replaceChildren(...keys);
}

const moreInput = el('input', 'st-more-input');
moreInput.type = 'number';
moreInput.inputMode = 'numeric';
moreInput.min = '10';
moreInput.max = String(MAX_STROKES);
moreInput.setAttribute('aria-label', TEXT.moreLabel);
const moreError = el('div', 'st-more-error');

function buildMore() {
  const quick = el('div', 'st-more-quick');
  for (let k = 10; k <= 21; k++) quick.append(button('st-key', String(k), () => enter(k)));
  const form = el('form', 'st-more-form');
  const save = el('button', 'st-save', TEXT.save);
  save.type = 'submit';
  form.append(moreInput, save);
  form.addEventListener('submit', (e) => {
    e.preventDefault();
    submitMore();
  });
  const back = button('st-key st-key-small st-more-back', TEXT.cancel, () => {
    moreOpen = false;
    moreError.textContent = '';
    draw();
  });
  more.replaceChildren(el('div', 'st-more-label', TEXT.moreLabel), quick, form, moreError, back);
}

function submitMore() {
  const value = Number(moreInput.value);
  if (!Number.isInteger(value) || value < 1 || value > MAX_STROKES) {
    moreError.textContent = TEXT.badCount;
    return;
  }
  moreError.textContent = '';
  moreInput.value = '';
  enter(value);
}

function drawDialog() {
  const e = firstConflict(queue);
  if (e?.state.kind !== 'conflict') {
    dialog.hidden = true;
    dialog.replaceChildren();
    return;
  }
  const stored = e.state.stored;
  const show = (v: number | null) => (v === null ? TEXT.emptyValue : `${v} ${TEXT.strokes}`);
  const box = el('div', 'st-dialog-box');
  box.append(
    el('h2', 'st-dialog-title', TEXT.conflictHeading),
    el(
      'div',
      'st-dialog-what',
      `${e.name} · ${TEXT.course(e.course)} · ${TEXT.gate(e.gateNumber)}`,
    ),
    el('p', 'st-dialog-body', TEXT.conflictBody),
  );
  const choose = (choice: 'stored' | 'own') => {
    queue = resolveConflict(queue, e.id, choice);
    saveAll();
    draw();
    void pump();
  };
  const keepStored = button('st-choice stored', '', () => choose('stored'));
  keepStored.append(
    el('span', 'st-choice-label', TEXT.keepStored),
    el('span', 'st-choice-value', show(stored)),
  );
  const keepOwn = button('st-choice own', '', () => choose('own'));
  keepOwn.append(
    el('span', 'st-choice-label', TEXT.keepOwn),
    el('span', 'st-choice-value', show(e.strokes)),
  );
  box.append(keepStored, keepOwn);
  dialog.replaceChildren(box);
  dialog.hidden = false;
}

function draw() {
  if (!pairing) return;
  drawHeader();
  drawNotice();
  drawGroups();
  drawCard();
  drawDialog();
}

function start() {
  if (!pairing) {
    const box = el('main', 'st-unpaired');
    box.append(el('h1', 'st-title', TEXT.notPairedHeading), el('p', '', TEXT.notPairedBody));
    root.replaceChildren(box);
    return;
  }
  buildPad();
  buildMore();
  root.replaceChildren(header, notice, groups, card, pad, more, dialog);

  // The group's other players, one swipe away.
  let from: { x: number; y: number } | null = null;
  card.addEventListener(
    'touchstart',
    (e) => {
      const t = e.touches[0];
      from = t ? { x: t.clientX, y: t.clientY } : null;
    },
    { passive: true },
  );
  card.addEventListener(
    'touchend',
    (e) => {
      const t = e.changedTouches[0];
      if (!from || !t) return;
      const dx = t.clientX - from.x;
      const dy = t.clientY - from.y;
      from = null;
      const v = view();
      if (!v || v.players.length < 2 || Math.abs(dx) < 50 || Math.abs(dx) < 1.5 * Math.abs(dy))
        return;
      const n = v.players.length;
      move({ player: (v.p + (dx < 0 ? 1 : n - 1)) % n });
    },
    { passive: true },
  );

  window.addEventListener('online', () => void pump());
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') void tick();
  });
  draw();
  void tick();
}

start();
