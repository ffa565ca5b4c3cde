/**
 * The live ranking page on a spectator's phone: asks the live port for the
 * ranking every five seconds and draws it. Text only ever goes in as text
 * (never as markup), and the page asks for nothing but its one data path.
 */
import { el } from '../../dom/el';
import { TEXT as DISPLAY_TEXT } from '../../display/strings';
import type { LiveBoard, LiveRow, LiveSide } from '../snapshot';
import { LIVE_DATA_PATH, LIVE_ROUND_MS, TEXT, TICKER_PX_PER_S } from '../strings';
import {
  chosenBoard,
  detailLine,
  INITIAL,
  mainValue,
  matchingRows,
  medalOf,
  nextState,
  noticeOf,
  readAnswer,
  stampParts,
  subParts,
  type Answer,
  type PhoneState,
} from './view';
import './phone.css';

// ---- The page's fixed parts ----

const root = document.getElementById('live') ?? document.body;
const header = el('header', 'live-header');
const title = el('h1', 'live-title', TEXT.defaultHeading);
const line = el('div', 'live-line');
const stamp = el('div', 'live-stamp');
header.append(title, line, stamp);

const notice = el('div', 'live-notice');
notice.setAttribute('role', 'status');
const tabs = el('nav', 'live-tabs');
const search = el('input', 'live-search');
search.type = 'search';
search.placeholder = TEXT.search;
search.setAttribute('aria-label', TEXT.search);
const content = el('main', 'live-content');
const ticker = el('footer', 'live-ticker');
root.append(header, notice, tabs, search, content, ticker);

// ---- Drawing ----

let state: PhoneState = INITIAL;
let chosenType = decodeURIComponent(location.hash.slice(1));
let drawnKey = '';

function rowNode(side: LiveSide, row: LiveRow): HTMLElement {
  const node = el('div', 'live-row');
  node.append(
    el('span', `live-place ${medalOf(row.place)}`, String(row.place ?? DISPLAY_TEXT.noPlace)),
  );
  const who = el('div', 'live-who');
  who.append(el('div', 'live-name', row.name));
  const detail = detailLine(side, row);
  if (detail !== '') who.append(el('div', 'live-detail', detail));
  const parts = subParts(row);
  if (parts.length > 0) {
    const sub = el('div', 'live-sub');
    parts.forEach((part, i) => {
      if (i > 0) sub.append(' · ');
      sub.append(el('span', `live-${part.kind}`, part.text));
    });
    who.append(sub);
  }
  node.append(who);
  const value = mainValue(side, row);
  if (value !== null) node.append(el('span', 'live-score', value));
  return node;
}

function sideNode(side: LiveSide, query: string): HTMLElement {
  const node = el('section', 'live-side');
  const head = el('div', 'live-side-head');
  head.append(
    el('h3', 'live-side-title', side.title),
    el('span', 'live-count', `${side.rows.length} ${side.unit}`),
  );
  node.append(head);
  if (side.rows.length === 0) {
    node.append(el('div', 'live-empty', DISPLAY_TEXT.empty));
    return node;
  }
  const rows = matchingRows(side.rows, query);
  if (rows.length === 0) {
    node.append(el('div', 'live-empty', TEXT.noMatch));
    return node;
  }
  const columns = el('div', 'live-row live-columns');
  columns.append(
    el('span', 'live-place-head', DISPLAY_TEXT.place),
    el('span', 'live-who', DISPLAY_TEXT.name),
    el('span', 'live-score-head', side.columns[side.emphasised] ?? ''),
  );
  node.append(columns);
  for (const row of rows) node.append(rowNode(side, row));
  return node;
}

function drawBoard(board: LiveBoard | null, query: string) {
  const parts: HTMLElement[] = [];
  for (const section of board?.sections ?? []) {
    const node = el('div', 'live-section');
    if (section.heading !== null) node.append(el('h2', 'live-section-heading', section.heading));
    for (const side of section.sides) node.append(sideNode(side, query));
    parts.push(node);
  }
  content.replaceChildren(...parts);
}

function drawTabs(boards: readonly LiveBoard[], current: LiveBoard | null) {
  if (boards.length < 2) {
    tabs.replaceChildren();
    tabs.hidden = true;
    return;
  }
  tabs.hidden = false;
  tabs.replaceChildren(
    ...boards.map((b) => {
      const tab = el('button', 'live-tab' + (b === current ? ' active' : ''), b.type);
      tab.type = 'button';
      tab.setAttribute('aria-pressed', String(b === current));
      tab.addEventListener('click', () => {
        chosenType = b.type;
        history.replaceState(null, '', '#' + encodeURIComponent(b.type));
        draw(true);
      });
      return tab;
    }),
  );
}

function drawTicker(items: readonly string[]) {
  if (items.length === 0) {
    ticker.hidden = true;
    ticker.replaceChildren();
    return;
  }
  ticker.hidden = false;
  const track = el('div', 'live-ticker-track');
  // Two copies, so the strip runs on without a gap.
  for (let copy = 0; copy < 2; copy++) {
    const strip = el('span', 'live-ticker-strip');
    if (copy === 1) strip.setAttribute('aria-hidden', 'true');
    strip.textContent = items.join('  ');
    track.append(strip);
  }
  const clip = el('div', 'live-ticker-window');
  clip.append(track);
  ticker.replaceChildren(el('span', 'live-ticker-label', DISPLAY_TEXT.sponsorsLabel), clip);
  // The same speed whatever the length: one copy's width at TICKER_PX_PER_S.
  const copyWidth = track.scrollWidth / 2;
  track.style.setProperty('--ticker-seconds', `${Math.max(4, copyWidth / TICKER_PX_PER_S)}s`);
}

function draw(force = false) {
  const now = Date.now();
  const text = noticeOf(state, now);
  notice.textContent = text ?? '';
  notice.hidden = text === null;
  notice.classList.toggle('trouble', state.failed);
  const told = stampParts(state);
  if (told === null) stamp.replaceChildren();
  else stamp.replaceChildren(told[0], el('strong', 'live-stamp-time', told[1]), told[2]);
  document.body.classList.toggle('stale', state.failed);

  const snapshot = state.snapshot;
  const board = snapshot?.message === null ? chosenBoard(snapshot, chosenType) : null;
  title.textContent = snapshot?.tournament ?? TEXT.defaultHeading;
  document.title = `${TEXT.phoneTitle} · ${title.textContent}`;
  line.textContent = board?.line ?? '';
  search.hidden = board === null;

  // The lists are drawn again only when something in them changed.
  const key = JSON.stringify([snapshot, board?.type ?? '', search.value]);
  if (!force && key === drawnKey) return;
  drawnKey = key;
  drawTabs(board === null ? [] : (snapshot?.boards ?? []), board);
  drawBoard(board, search.value);
  drawTicker(snapshot?.sponsors ?? []);
}

search.addEventListener('input', () => draw());

// ---- Asking ----

async function ask(): Promise<Answer> {
  try {
    // Revalidated, not refetched: the live port answers 304 when its ETag still holds.
    const response = await fetch(LIVE_DATA_PATH, { cache: 'no-cache' });
    if (!response.ok) return { kind: 'failed' };
    return readAnswer(await response.json());
  } catch {
    return { kind: 'failed' };
  }
}

let timer: ReturnType<typeof setTimeout> | undefined;
let busy = false;

async function round() {
  if (busy) return;
  busy = true;
  clearTimeout(timer);
  state = nextState(state, await ask(), Date.now());
  busy = false;
  draw();
  timer = setTimeout(() => void round(), LIVE_ROUND_MS);
}

// A phone that was asleep asks at once instead of showing an old ranking for a while.
document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'visible') void round();
});

draw();
void round();
